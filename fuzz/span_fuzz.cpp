// Feeds arbitrary pasted texts shaped like clock spans to the paste reader:
// a span reads as the time between its two clock times (at most a day), or
// is refused with the clock time that no day has, or as a text that is not
// an amount; and a span written from two clock times reads back as their
// difference, past midnight too.
#include "worktime/forms.h"
#include "worktime/text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

std::u16string ascii(const std::string& text) {
    return {text.begin(), text.end()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Layout: two clock times of two bytes each (hour, minute), then the
    // text (UTF-16LE).
    if (size < 4) {
        return 0;
    }
    const int h1 = data[0] % 25;
    const int m1 = h1 == 24 ? 0 : data[1] % 60;
    const int h2 = data[2] % 25;
    const int m2 = h2 == 24 ? 0 : data[3] % 60;
    auto clock = [](int h, int m) {
        return std::to_string(h) + (m < 10 ? ":0" : ":") + std::to_string(m);
    };
    const std::u16string span = ascii(clock(h1, m1)) + u" 〜 " + ascii(clock(h2, m2));
    const int from = h1 * 60 + m1;
    const int to = h2 * 60 + m2;
    check(movrelta::readAmount(span, 465) == (to >= from ? to - from : to + 1440 - from));

    std::u16string text;
    for (std::size_t pos = 4; pos + 1 < size; pos += 2) {
        text.push_back(static_cast<char16_t>(data[pos] | (data[pos + 1] << 8)));
    }
    try {
        const std::int32_t v = movrelta::readAmount(text, 465);
        // A text with a wave dash in the middle reads only as a span.
        if (text.find(u'〜') != std::u16string::npos) {
            check(v >= 0 && v <= 1440);
        }
    } catch (const movrelta::ClockTimeError& e) {
        check(e.message().ends_with(u"' は 0:00〜24:00 の時刻ではありません"));
    } catch (const movrelta::AmountError& e) {
        check(e.message() == u"'" + movrelta::quotedText(text) + u"' は時間として読めません");
    }
    return 0;
}
