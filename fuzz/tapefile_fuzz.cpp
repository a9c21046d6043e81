// Feeds arbitrary bytes to the tape file reader: it must never fail, keep
// at most the rows asked for, never start with or repeat a divider, and
// what it keeps must read back the same once written out again, with what
// the rows it left out left (the lead word on the first line). The first
// byte's low bits say how many rows to keep; from 0xF0 to 0xF3 the bytes
// are also loaded by the tape store as its file, or the file's path is a
// folder, a pipe with no writer or a link to /dev/zero, which must give an
// empty tape at once, the file set aside. The records kept are grouped by
// calculation (every row kept, grouping them again changes nothing) and
// the last calculation is corrected (from the lead when it is the first):
// working it out again either refuses with the engine's own error or gives
// each row back but one, and the file's records take the new rows in place
// of its rows.
#include "calc/correction.h"
#include "calc/tapefile.h"
#include "store/tapestore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// The rows kept: at most `keep`, no divider first, none twice in a row.
std::size_t checkRecords(const std::vector<movrelta::TapeRecord>& records, std::size_t keep) {
    std::size_t rows = 0;
    bool divider = true; // none first
    for (const movrelta::TapeRecord& record : records) {
        const bool isDivider = std::holds_alternative<movrelta::TapeDivider>(record);
        check(!(isDivider && divider));
        divider = isDivider;
        rows += isDivider ? 0U : 1U;
    }
    check(rows <= keep);
    return rows;
}

// A folder of the store's own, memory-backed where there is one, removed
// when the run ends.
struct Folder {
    Folder()
        : path((std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                    : std::filesystem::temp_directory_path()) /
               ("movrelta-tapefile-fuzz-" + std::to_string(::getpid()))) {}
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    std::filesystem::path path;
};

void loadThroughTheStore(std::uint8_t mode, std::string_view text) {
    static const Folder folder;
    std::error_code ignored;
    std::filesystem::remove_all(folder.path, ignored);
    std::filesystem::create_directories(folder.path);
    movrelta::TapeStore store(folder.path.string());
    const std::string path = store.filePath();
    switch (mode) {
    case 0:
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        break;
    case 1:
        std::filesystem::create_directory(path);
        break;
    case 2:
        ::mkfifo(path.c_str(), 0600);
        break;
    default:
        std::filesystem::create_symlink("/dev/zero", path);
        break;
    }
    const std::optional<std::vector<movrelta::TapeRecord>> records = store.load();
    check(records.has_value());
    checkRecords(*records, movrelta::tapeRowLimit);
    if (mode != 0) {
        check(records->empty() && !store.damagedPath().empty());
    } else {
        const movrelta::TapeFileContents contents = movrelta::readTapeFile(text);
        check(contents.damaged ? records->empty() : *records == contents.records);
        check(contents.damaged || store.lead() == contents.lead);
    }
}

void correctLast(const std::vector<movrelta::TapeRecord>& records,
                 const std::optional<movrelta::TapeLead>& lead, std::uint8_t choice) {
    const std::vector<movrelta::TapeRecord> grouped = movrelta::groupCalculations(records);
    check(movrelta::groupCalculations(grouped) == grouped);
    check(checkRecords(grouped, movrelta::tapeRowLimit) ==
          checkRecords(records, movrelta::tapeRowLimit));
    std::vector<movrelta::TapeRow> last;
    bool first = true;
    for (const movrelta::TapeRecord& record : grouped) {
        if (const auto* row = std::get_if<movrelta::TapeRow>(&record)) {
            last.push_back(*row);
        } else {
            last.clear();
            first = false;
        }
    }
    if (last.empty()) {
        return;
    }
    const movrelta::TapeLead from =
        first ? lead.value_or(movrelta::TapeLead{}) : movrelta::TapeLead{};
    const std::size_t index = choice / 8U % last.size();
    const bool remove = choice >= 128;
    try {
        // A scaling's row gets other factors, any other row another entry.
        const auto worked =
            !remove && last[index].isScaling()
                ? movrelta::rescaleCalculation(
                      last, index,
                      movrelta::Scaling{
                          {choice, false}, {}, 1 + choice % 60, movrelta::ScaleRounding::halfUp},
                      from)
                : movrelta::recomputeCalculation(
                      last, index,
                      remove ? std::nullopt : std::optional<std::int32_t>(last[0].result), from);
        check(worked.size() + (remove ? 1 : 0) == last.size());
        movrelta::reworkCalculation(worked, index, from);
        // The file takes the corrected rows in place of the old ones.
        std::vector<movrelta::TapeRecord> file = records;
        check(movrelta::replaceTapeRows(file, last, worked));
        check(file.size() + last.size() == records.size() + worked.size());
    } catch (const movrelta::Error&) {
        // an old row, or a unit the rounding cannot use
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t keep = data[0] % 8;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const movrelta::TapeFileContents contents = movrelta::readTapeFile(text, keep);
    if (!contents.damaged) {
        check(checkRecords(contents.records, keep) <= contents.rows);
        // Written as a rewrite writes what it keeps: the same rows, from
        // the same start.
        const std::string written = movrelta::tapeFileText(contents.records, contents.lead);
        const movrelta::TapeFileContents again = movrelta::readTapeFile(written, keep);
        check(!again.damaged && !again.tornTail && !again.unended &&
              again.records == contents.records && again.lead == contents.lead);
    }
    if (data[0] >= 0xF0 && data[0] <= 0xF3) {
        loadThroughTheStore(static_cast<std::uint8_t>(data[0] - 0xF0), text);
    }
    if (!contents.damaged) {
        correctLast(contents.records, contents.lead, data[0]);
    }
    return 0;
}
