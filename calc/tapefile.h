// The tape file: one encoded record a line, oldest first, each line ended by
// "\n". The window appends a line per record and rewrites the file now and
// then to keep it short; reading it back is pure text work, shared by the
// window's store, its tests and the fuzzer.
//
// A rewrite that leaves out the first rows of the file's first calculation
// writes what they left (TapeLead) as one more word at the end of the first
// line, after the record's own words:
//   lead=<result>:<operator>:<entry flag>:<mode>:<entry>:<minute>
// the amounts in minutes as the record's are written, the operator waiting
// "+", "-" or "=" (none), the entry flag "1" or "0", and the mode the
// calculator left selected "down", "up" or "none". Only the first line may
// carry it, and only a row's.
#pragma once

#include "calc/correction.h"
#include "calc/tape.h"

#include <cstddef>
#include <optional>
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
    // A line that is not a record, or a last line without its line end
    // that is neither a whole record nor one cut short: the file is not
    // ours to read.
    bool damaged = false;
    // The last line, after at least one whole line, is the start of a
    // record without its line end: a write was cut short there. It is left
    // out; the rest of the file is good.
    bool tornTail = false;
    // What the rows before the first calculation kept left, when it has
    // lost its first rows: to this read, or to a rewrite before it (the
    // first line's lead word), or both.
    std::optional<TapeLead> lead;
    // The last line is a whole record, exactly as it is written, without
    // its line end (an editor that writes none): it is read as any other,
    // and what is added to the file next must end it first.
    bool unended = false;
};

TapeFileContents readTapeFile(std::string_view text, std::size_t keepRows = tapeRowLimit);

// One record as its line in the file, line end included; with `lead`, the
// first line of a file whose first calculation lost its first rows (none
// on a divider).
std::string tapeFileLine(const TapeRecord& record, const std::optional<TapeLead>& lead = {});

// The records with each calculation's rows together: two windows append
// in turn, so one calculation's rows can stand among another's. Each
// calculation (its rows with one identity, or a run of rows kept without
// one) stands where its first row stood, with a divider between
// calculations; a divider at the end stays.
std::vector<TapeRecord> groupCalculations(const std::vector<TapeRecord>& records);

// Where a calculation stands in the file's records, `copy` being a
// window's copy of its rows: every row with its identity, or, for rows
// kept without one, the rows equal to the copy's, found one by one from
// the end (empty unless all are there in order).
std::vector<std::size_t> findCalculation(const std::vector<TapeRecord>& records,
                                         const std::vector<TapeRow>& copy);

// The rows at `at` (in order, as findCalculation gives them) become
// `rows`, which stand where the first of them stood; records of another
// window that came between them follow. With `at` empty, `rows` are put
// back as a calculation of their own after the record `after` (none: at
// the start), between dividers.
void replaceTapeRowsAt(std::vector<TapeRecord>& records, const std::vector<std::size_t>& at,
                       const std::vector<TapeRow>& rows, std::optional<std::size_t> after = {});

// A correction in the file's records: the rows of the calculation `before`
// become `after`. False, and nothing changed, when the file does not hold
// exactly `before` (another window changed it, or the file was compacted).
bool replaceTapeRows(std::vector<TapeRecord>& records, const std::vector<TapeRow>& before,
                     const std::vector<TapeRow>& after);

// A whole file holding `records`; `lead` is what the rows before their
// first calculation left, when it lost its first rows.
std::string tapeFileText(const std::vector<TapeRecord>& records,
                         const std::optional<TapeLead>& lead = {});

} // namespace movrelta
