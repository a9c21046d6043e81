// Feeds arbitrary lines of a tape file to the record decoder: it never
// fails other than by refusing, and a line it accepts is exactly the line
// its record encodes to, so a tape file read and written again is unchanged;
// only a row whose stamp is no time is kept without it.
#include "calc/tape.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto record = movrelta::decodeTapeRecord(line);
    if (!record) {
        return 0;
    }
    const std::string encoded = movrelta::encodeTapeRecord(*record);
    const auto* timed = std::get_if<movrelta::TapeRow>(&*record);
    const bool stampDropped =
        timed != nullptr && !timed->time && line.find(" at=") != std::string_view::npos;
    check(encoded == line || stampDropped);
    check(movrelta::decodeTapeRecord(encoded) == record);
    if (const auto* row = std::get_if<movrelta::TapeRow>(&*record)) {
        for (const std::string& text : {movrelta::tapeCsvRow(*row), movrelta::tapeTsvRow(*row)}) {
            check(text.find_first_of("\r\n") == std::string::npos);
        }
        // No cell a spreadsheet takes for a formula: "-" only before a number.
        const std::string tsv = movrelta::tapeTsvRow(*row, movrelta::TapeColumns::withTime);
        for (std::size_t start = 0; start <= tsv.size();) {
            const std::size_t end = std::min(tsv.find('\t', start), tsv.size());
            const std::string_view cell(tsv.data() + start, end - start);
            check(!cell.starts_with('=') && !cell.starts_with('+') && !cell.starts_with('@'));
            check(!cell.starts_with('-') ||
                  cell.find_first_not_of("-0123456789.", 1) == std::string_view::npos);
            start = end + 1;
        }
    }
    return 0;
}
