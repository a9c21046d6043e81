// Feeds arbitrary bytes to the tape file reader: it must never fail, keep
// at most the rows asked for, never start with or repeat a divider, and
// what it keeps must read back the same once written out again. The last
// calculation it keeps is then corrected: working it out again either
// refuses with the engine's own error or gives each row back but one.
#include "calc/correction.h"
#include "calc/tapefile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t keep = data[0] % 8;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const movrelta::TapeFileContents contents = movrelta::readTapeFile(text, keep);
    if (contents.damaged) {
        return 0;
    }
    std::size_t rows = 0;
    bool divider = true; // none first
    for (const movrelta::TapeRecord& record : contents.records) {
        const bool isDivider = std::holds_alternative<movrelta::TapeDivider>(record);
        if (isDivider && divider) {
            std::abort();
        }
        divider = isDivider;
        rows += isDivider ? 0U : 1U;
    }
    if (rows > keep || rows > contents.rows) {
        std::abort();
    }
    const movrelta::TapeFileContents again =
        movrelta::readTapeFile(movrelta::tapeFileText(contents.records), keep);
    if (again.damaged || again.tornTail || again.records != contents.records) {
        std::abort();
    }

    std::vector<movrelta::TapeRow> last;
    for (const movrelta::TapeRecord& record : contents.records) {
        if (const auto* row = std::get_if<movrelta::TapeRow>(&record)) {
            last.push_back(*row);
        } else {
            last.clear();
        }
    }
    if (!last.empty()) {
        const std::size_t index = data[0] / 8 % last.size();
        const bool remove = data[0] >= 128;
        try {
            const auto worked = movrelta::recomputeCalculation(
                last, index, remove ? std::nullopt : std::optional<std::int32_t>(last[0].result));
            if (worked.size() + (remove ? 1 : 0) != last.size()) {
                std::abort();
            }
            movrelta::reworkCalculation(worked, index);
        } catch (const movrelta::Error&) {
            // an old row, or a unit the rounding cannot use
        }
    }
    return 0;
}
