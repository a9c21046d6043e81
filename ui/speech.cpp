/*
 * Turns the calculator's registers into spoken sentences and decides when each one goes out. A key
 * passes through SpokenCalculator into the calculator, which writes its displays back through the
 * same object; those writes are forwarded to the window's display, and the sentence is made from
 * the registers afterwards. While steps_ is above zero the display writes stay silent, so a step
 * speaks by its own rule. While holds_ is above zero the latest sentence waits in held_. Scoped
 * objects move both counters, so an exception leaves them balanced.
 */
#include "ui/speech.h"

#include "store/tapetext.h"
#include "ui/texts.h"
#include "worktime/text.h"

#include <utility>

namespace movrelta::ui {

namespace {

// std::to_string gives only ASCII digits and a minus sign, so widening char by char is a correct
// conversion to UTF-16.
std::u16string number(std::int64_t n) {
    const std::string digits = std::to_string(n);
    return {digits.begin(), digits.end()};
}

} // namespace

std::u16string spokenAmount(std::int64_t minutes, std::int32_t dayMinutes) {
    const bool negative = minutes < 0;
    // The sign comes off before dividing because / and % keep it in C++: -125 would otherwise give
    // -2 hours and -5 minutes instead of one minus before 2 and 5.
    const std::int64_t magnitude = negative ? -minutes : minutes;
    // dayMinutes must not be 0. With 480, 3540 minutes give 7 days and a rest of 180, said as 3
    // hours 0 minutes.
    const std::int64_t days = magnitude / dayMinutes;
    const std::int64_t rest = magnitude % dayMinutes;
    std::u16string text = negative ? fromUtf8(texts::spokenMinus) : u"";
    if (days != 0) {
        text += number(days) + fromUtf8(texts::spokenDays) + u" ";
    }
    // Hours and minutes are added even when 0, so an amount of 0 still has something to say.
    return text + number(rest / 60) + fromUtf8(texts::spokenHours) + u" " + number(rest % 60) +
           fromUtf8(texts::spokenMinutes);
}

std::u16string spokenResult(const TCalculator& calculator) {
    return fromUtf8(texts::spokenResultWord) +
           spokenAmount(calculator.cvalue().value, calculator.dayMinutes());
}

std::u16string spokenMemory(const TCalculator& calculator) {
    if (calculator.m() == 0) {
        return fromUtf8(texts::spokenMemoryCleared);
    }
    return fromUtf8(texts::spokenMemoryWord) +
           spokenAmount(calculator.m(), calculator.dayMinutes());
}

std::u16string spokenEntryValue(const TCalculator& calculator) {
    return fromUtf8(texts::spokenEntryWord) +
           spokenAmount(calculator.evalue().value, calculator.dayMinutes());
}

std::u16string spokenEntryParts(const TCalculator& calculator, std::int32_t storedPart) {
    const TWorkTime& entry = calculator.evalue();
    // Reads the entry's separate fields, not its total, so the parts are not carried into each
    // other; unlike in spokenAmount, a day of 0 is said.
    std::u16string text =
        fromUtf8(texts::spokenEntryWord) + number(entry.day) + fromUtf8(texts::spokenDays);
    if (storedPart >= 1) {
        text += u" " + number(entry.hour) + fromUtf8(texts::spokenHours);
    }
    if (storedPart >= 2) {
        text += u" " + number(entry.minute) + fromUtf8(texts::spokenMinutes);
    }
    return text;
}

std::u16string spokenAfterKey(char16_t key, const TCalculator& calculator, const BeforeKey& before,
                              int modeAfter) {
    switch (key) {
    case u'+':
    case u'-':
    case u'=':
    case key::enter:
    case u'a': {
        std::u16string text = spokenResult(calculator);
        if (before.mode == rounding::down && modeAfter == rounding::up) {
            text += fromUtf8(texts::spokenNowRoundingUp);
        }
        return text;
    }
    case u'.':
    // The counter from before the key is used because the calculator has already taken the
    // separator and may have moved on to the next part.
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

SpokenCalculator::SpokenCalculator(CalcView& display, bool rpnmode)
    : display_(display), calculator_(*this, rpnmode) {
    // calculator_ is declared last, so the other members are ready when its constructor calls back
    // into this view. Only from here on can a display write speak.
    steps_ = 0;
}

void SpokenCalculator::keyproc(char16_t key) {
    // Must be read before the key is passed on, since the key can change both values.
    const BeforeKey before{display_.modeIndex(), calculator_.sepcounter()};
    {
        const Step step(*this);
        calculator_.keyproc(key);
    }
    if (speaking()) {
        say(spokenAfterKey(key, calculator_, before, display_.modeIndex()));
    }
}

void SpokenCalculator::partkey(std::int32_t part) {
    {
        const Step step(*this);
        calculator_.partkey(part);
    }
    if (speaking()) {
        say(spokenEntryParts(calculator_, part));
    }
}

void SpokenCalculator::setDayMinutes(std::int32_t minutes) {
    const Step step(*this);
    calculator_.setDayMinutes(minutes);
}

SpokenCalculator::Held::Held(SpokenCalculator& owner) : owner_(owner) {
    ++owner_.holds_;
}

SpokenCalculator::Held::~Held() {
    // With nested holds only the outermost one releases the sentence. The count drops first, or
    // say() would store it again.
    if (--owner_.holds_ == 0 && !owner_.held_.empty()) {
        const std::u16string sentence = std::move(owner_.held_);
        // A moved-from string has no specified content, so it is cleared for the next hold.
        owner_.held_.clear();
        owner_.say(sentence);
    }
}

void SpokenCalculator::addAmounts(const std::vector<std::int32_t>& amounts) {
    const BeforeKey before{display_.modeIndex(), calculator_.sepcounter()};
    {
        const Step step(*this);
        calculator_.addAmounts(amounts);
    }
    if (speaking() && !amounts.empty()) {
        say(spokenAfterKey(u'+', calculator_, before, display_.modeIndex()));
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

void SpokenCalculator::setResultText(const std::u16string& text) {
    display_.setResultText(text);
    // The sentence comes from the register, not from `text`, so the register must hold its new
    // value before this is called.
    if (steps_ == 0 && speaking()) {
        say(spokenResult(calculator_));
    }
}

void SpokenCalculator::setEntryText(const std::u16string& text) {
    display_.setEntryText(text);
    if (steps_ == 0 && speaking()) {
        say(spokenEntryValue(calculator_));
    }
}

void SpokenCalculator::setMemoryMark(const std::u16string& text) {
    display_.setMemoryMark(text);
}

void SpokenCalculator::setOperatorMark(const std::u16string& text) {
    display_.setOperatorMark(text);
}

void SpokenCalculator::setModeIndex(int index) {
    display_.setModeIndex(index);
}

bool SpokenCalculator::readsEntryText() const {
    return display_.readsEntryText();
}

std::u16string SpokenCalculator::unitText() const {
    return display_.unitText();
}

int SpokenCalculator::modeIndex() const {
    return display_.modeIndex();
}

void SpokenCalculator::say(const std::u16string& sentence) {
    // An empty sentence returns before the hold is looked at, so it cannot wipe out one that
    // waits.
    if (sentence.empty() || speaker_ == nullptr) {
        return;
    }
    if (holds_ > 0) {
        held_ = sentence;
        return;
    }
    speaker_->say(sentence);
}

std::u16string spokenNewTapeRow(const TapeRecord& record) {
    return fromUtf8(texts::tapeNewRow) + tapeAccessibleText(record);
}

} // namespace movrelta::ui
