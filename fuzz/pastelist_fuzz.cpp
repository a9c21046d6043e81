// Feeds arbitrary pasted texts and day lengths to the paste reader: it
// either reads one amount or a list of at most maxListRows rows, or refuses
// with one of its own messages; a list's amounts are what its lines give
// when each is read as a row, and a refused row names a line the text has.
#include "worktime/forms.h"
#include "worktime/pastelist.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

std::vector<std::u16string_view> lines(std::u16string_view text) {
    std::vector<std::u16string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\r' || text[i] == u'\n') {
            out.push_back(text.substr(start, i - start));
            if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Layout: two bytes for the day length, then the text (UTF-16LE).
    if (size < 2) {
        return 0;
    }
    const auto day = static_cast<std::int32_t>((data[0] | (data[1] << 8)) % 1440 + 1);
    std::u16string text;
    for (std::size_t pos = 2; pos + 1 < size; pos += 2) {
        text.push_back(static_cast<char16_t>(data[pos] | (data[pos + 1] << 8)));
    }
    try {
        const movrelta::PastedText pasted = movrelta::readPaste(text, day);
        if (!pasted.list) {
            check(pasted.amounts.size() == 1);
            return 0;
        }
        check(!pasted.amounts.empty() && pasted.amounts.size() <= movrelta::maxListRows);
        std::vector<std::int32_t> again;
        for (const std::u16string_view line : lines(text)) {
            if (const auto amount = movrelta::readListRow(line, day)) {
                again.push_back(*amount);
            }
        }
        check(again == pasted.amounts);
    } catch (const movrelta::ListRowError& e) {
        check(e.line() >= 1 && e.line() <= lines(text).size());
        check(e.message().ends_with(e.cause()));
    } catch (const movrelta::ListError&) {
    } catch (const movrelta::AmountError&) {
    } catch (const movrelta::ClockTimeError&) {
    } catch (const movrelta::ClipboardError&) {
        check(text.empty());
    }
    return 0;
}
