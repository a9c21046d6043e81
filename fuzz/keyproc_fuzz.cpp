// Feeds arbitrary unit texts, rounding modes, day lengths and key strings
// to the key processor and checks that the displays stay well-formed and
// the tape rows agree with the registers whatever happens.
#include "calc/calculator.h"
#include "calc/stateview.h"
#include "worktime/errors.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// "%4d日%4d時%4d分" followed by the given tail.
bool wellFormedFields(const std::u16string& text, std::size_t& pos) {
    for (const char16_t unit : {u'日', u'時', u'分'}) {
        const std::size_t start = pos;
        while (pos < text.size() && text[pos] == u' ') {
            ++pos;
        }
        if (pos < text.size() && text[pos] == u'-') {
            ++pos;
        }
        const std::size_t digits = pos;
        while (pos < text.size() && isDigit(text[pos])) {
            ++pos;
        }
        if (pos == digits || pos - start < 4 || pos >= text.size() || text[pos] != unit) {
            return false;
        }
        ++pos;
    }
    return true;
}

bool isResultText(const std::u16string& text) {
    std::size_t pos = 0;
    return wellFormedFields(text, pos) && text.size() == pos + 2 && text[pos] == u' ' &&
           (text[pos + 1] == u' ' || text[pos + 1] == u'-');
}

bool isEntryText(const std::u16string& text) {
    std::size_t pos = 0;
    if (!wellFormedFields(text, pos)) {
        return false;
    }
    const std::u16string tail = text.substr(pos);
    if (tail.empty() || tail == u"  " || tail == u" -") {
        return true;
    }
    // The typing form: four blanks and the digits typed so far.
    if (!tail.starts_with(u"    ")) {
        return false;
    }
    for (std::size_t i = 4; i < tail.size(); ++i) {
        if (!isDigit(tail[i]) || (i == 4 && tail[i] == u'0')) {
            return false;
        }
    }
    return true;
}

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// Keeps the last record so that it can be checked against the key.
struct LastRecord final : movrelta::TapeObserver {
    void tapeRow(const movrelta::TapeRow& r) override {
        ++rows;
        row = r;
    }
    void tapeDivider() override { ++dividers; }
    int rows = 0;
    int dividers = 0;
    movrelta::TapeRow row;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Layout: flags byte, a byte of unit length (low four bits) and day
    // length (high four), unit text (UTF-16LE), then keys (UTF-16LE); the
    // key 0xFFFF picks the next unit button in turn.
    if (size < 2) {
        return 0;
    }
    const bool rpn = (data[0] & 1) != 0;
    const int mode = (data[0] >> 1) % 4 - 1;
    std::size_t pos = 2;
    auto next16 = [&]() {
        const auto c = static_cast<char16_t>(data[pos] | (data[pos + 1] << 8));
        pos += 2;
        return c;
    };
    std::u16string unit;
    for (std::size_t n = data[1] % 16; n > 0 && pos + 1 < size; --n) {
        unit.push_back(next16());
    }

    // A few lengths that matter (one minute, the default, a full day) and
    // some in between.
    constexpr std::int32_t days[16] = {465, 1,   2,   45,  59,  60,  61,   420,
                                       450, 464, 466, 480, 510, 720, 1439, 1440};
    const std::int32_t day = days[data[1] >> 4];

    movrelta::StateView view;
    movrelta::TCalculator calc(view, rpn);
    LastRecord tape;
    calc.setTapeObserver(&tape);
    calc.setDayMinutes(day);
    view.unit = unit;
    view.mode = mode;
    std::int32_t button = 0;
    while (pos + 1 < size) {
        const char16_t key = next16();
        const int rows = tape.rows;
        const int dividers = tape.dividers;
        bool failed = false;
        try {
            if (key == 0xFFFF) {
                calc.partkey(button);
                button = (button + 1) % 3;
            } else {
                calc.keyproc(key);
            }
        } catch (const movrelta::Error& e) {
            check(!e.message().empty());
            failed = true;
        }
        const bool operatorKey = key == u'+' || key == u'-' || key == u'=' || key == 13;
        check(tape.rows == rows + (operatorKey && !failed ? 1 : 0));
        check(tape.dividers == dividers + (key == u'a' && !failed ? 1 : 0));
        if (tape.rows != rows) {
            check(tape.row.key == (key == 13 ? u'=' : key));
            check(tape.row.result == calc.cvalue().value);
            check(tape.row.dayMinutes == day);
            check(tape.row.mode >= 0 && tape.row.mode <= 2);
            // Without rounding the entry goes in as typed.
            check(tape.row.mode != 2 || tape.row.rounded == tape.row.entry);
            if (rpn && tape.row.key == u'=') {
                check(tape.row.result == tape.row.rounded);
            }
        }
        check(isResultText(view.result));
        check(isEntryText(view.entry));
        check(view.memory.empty() || view.memory == u"M");
        check(view.op.empty() || view.op == u"+" || view.op == u"-");
        check(calc.sepcounter() >= 0 && calc.sepcounter() <= 2);
        check(view.mode == mode || view.mode == movrelta::rounding::down ||
              view.mode == movrelta::rounding::up);
    }
    return 0;
}
