#include "ui/speech.h"


namespace movrelta {

namespace {

std::u16string number(std::int64_t n) {
    const std::string digits = std::to_string(n);
    return {digits.begin(), digits.end()};
}

} // namespace

std::u16string spokenAmount(std::int64_t minutes, std::int32_t dayMinutes) {
    const bool negative = minutes < 0;
    const std::int64_t magnitude = negative ? -minutes : minutes;
    const std::int64_t days = magnitude / dayMinutes;
    const std::int64_t rest = magnitude % dayMinutes;
    std::u16string text = negative ? u"マイナス " : u"";
    if (days != 0) {
        text += number(days) + u"日 ";
    }
    return text + number(rest / 60) + u"時間 " + number(rest % 60) + u"分";
}

std::u16string spokenResult(const TCalculator& calculator) {
    return u"結果 " + spokenAmount(calculator.cvalue().value, calculator.dayMinutes());
}

std::u16string spokenMemory(const TCalculator& calculator) {
    if (calculator.m() == 0) {
        return u"メモリー クリア";
    }
    return u"メモリー " + spokenAmount(calculator.m(), calculator.dayMinutes());
}

std::u16string spokenEntryValue(const TCalculator& calculator) {
    return u"入力 " + spokenAmount(calculator.evalue().value, calculator.dayMinutes());
}

std::u16string spokenEntryParts(const TCalculator& calculator, std::int32_t storedPart) {
    const TWorkTime& entry = calculator.evalue();
    std::u16string text = u"入力 " + number(entry.day) + u"日";
    if (storedPart >= 1) {
        text += u" " + number(entry.hour) + u"時間";
    }
    if (storedPart >= 2) {
        text += u" " + number(entry.minute) + u"分";
    }
    return text;
}

std::u16string spokenAfterKey(char16_t key, const TCalculator& calculator,
                              const BeforeKey& before, int modeAfter) {
    switch (key) {
    case u'+':
    case u'-':
    case u'=':
    case key::enter:
    case u'a': {
        std::u16string text = spokenResult(calculator);
        if (before.mode == rounding::down && modeAfter == rounding::up) {
            text += u"。切り上げに変わりました";
        }
        return text;
    }
    case u'.':
    case u':':
        return spokenEntryParts(calculator, before.sepcounter);
    case u'r':
        return spokenEntryValue(calculator);
    case u'm':
        return spokenMemory(calculator);
    default:
        return {};
    }
}

void SpokenCalculator::keyproc(char16_t key) {
    const BeforeKey before{rounding_.modeIndex(), calculator_.sepcounter()};
    calculator_.keyproc(key);
    if (speaking()) {
        say(spokenAfterKey(key, calculator_, before, rounding_.modeIndex()));
    }
}

void SpokenCalculator::partkey(std::int32_t part) {
    calculator_.partkey(part);
    if (speaking()) {
        say(spokenEntryParts(calculator_, part));
    }
}

void SpokenCalculator::entryRecalled() {
    if (speaking()) {
        say(spokenEntryValue(calculator_));
    }
}

void SpokenCalculator::addAmounts(const std::vector<std::int32_t>& amounts) {
    const BeforeKey before{rounding_.modeIndex(), calculator_.sepcounter()};
    calculator_.addAmounts(amounts);
    if (speaking() && !amounts.empty()) {
        say(spokenAfterKey(u'+', calculator_, before, rounding_.modeIndex()));
    }
}

void SpokenCalculator::memoryAdd() {
    calculator_.memoryAdd();
    if (speaking()) {
        say(spokenMemory(calculator_));
    }
}

void SpokenCalculator::memorySubtract() {
    calculator_.memorySubtract();
    if (speaking()) {
        say(spokenMemory(calculator_));
    }
}

void SpokenCalculator::memoryClear() {
    calculator_.memoryClear();
    if (speaking()) {
        say(spokenMemory(calculator_));
    }
}

void SpokenCalculator::resultReplaced() {
    if (speaking()) {
        say(spokenResult(calculator_));
    }
}

void SpokenCalculator::say(const std::u16string& sentence) {
    if (!sentence.empty()) {
        speaker_->say(sentence);
    }
}

} // namespace movrelta
