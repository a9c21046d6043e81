// The tape file: one encoded record a line, oldest first, each line ended by
// "\n". The window appends a line per record and rewrites the file now and
// then to keep it short; reading it back is pure text work, shared by the
// window's store, its tests and the fuzzer.
#pragma once

#include "calc/tape.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace movrelta {

// The rows a tape keeps, in memory and in its file.
inline constexpr std::size_t tapeRowLimit = 10000;

struct TapeFileContents {
    // The last rows read (at most the number asked for), with the dividers
    // between them; no divider first, none twice in a row.
    std::vector<TapeRecord> records;
    // Rows in the whole text, kept or not.
    std::size_t rows = 0;
    // A whole line that is not a record: the file is not ours to read.
    bool damaged = false;
    // The last line has no line end: a write was cut short there. It is
    // left out; the rest of the file is good.
    bool tornTail = false;
};

TapeFileContents readTapeFile(std::string_view text, std::size_t keepRows = tapeRowLimit);

// One record as its line in the file, line end included.
std::string tapeFileLine(const TapeRecord& record);

// A correction in the file's records: the rows equal to `before`, found
// one by one from the end, become `after`, which takes the place of the
// first of them; records of another window that came between them follow
// it. False, and nothing changed, when `before` is empty or not all there
// in order (the file was compacted).
bool replaceTapeRows(std::vector<TapeRecord>& records, const std::vector<TapeRow>& before,
                     const std::vector<TapeRow>& after);

// A whole file holding `records`.
std::string tapeFileText(const std::vector<TapeRecord>& records);

} // namespace movrelta
