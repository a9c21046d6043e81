// Feeds arbitrary pasted texts and day lengths to the amount reader, and
// arbitrary amounts to the forms: the reader either reads an amount or
// refuses with its own message, and every form that is meant to be read
// back (compact, hours, hm) reads back to the same amount.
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

void checkRoundTrips(std::int32_t v, std::int32_t day) {
    for (const movrelta::AmountForm form : movrelta::allAmountForms) {
        const std::u16string text = movrelta::formatAmount(v, form, day);
        check(!text.empty());
        if (form == movrelta::AmountForm::compact || form == movrelta::AmountForm::hours ||
            form == movrelta::AmountForm::hm) {
            check(movrelta::readAmount(text, day) == v);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Layout: two bytes for the day length, four for an amount, then the
    // text to read (UTF-16LE).
    if (size < 6) {
        return 0;
    }
    const auto day = static_cast<std::int32_t>((data[0] | (data[1] << 8)) % 1440 + 1);
    const auto v = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(data[2]) | static_cast<std::uint32_t>(data[3]) << 8 |
        static_cast<std::uint32_t>(data[4]) << 16 | static_cast<std::uint32_t>(data[5]) << 24);
    checkRoundTrips(v, day);

    std::u16string text;
    for (std::size_t pos = 6; pos + 1 < size; pos += 2) {
        text.push_back(static_cast<char16_t>(data[pos] | (data[pos + 1] << 8)));
    }
    try {
        checkRoundTrips(movrelta::readAmount(text, day), day);
    } catch (const movrelta::AmountError& e) {
        check(e.message() == u"'" + movrelta::quotedText(text) + u"' は時間として読めません");
    } catch (const movrelta::ClockTimeError&) {
        // a clock span with a time no day has: span_fuzz looks closer
    }
    return 0;
}
