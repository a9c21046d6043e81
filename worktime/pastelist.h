// What a paste holds: one amount for the entry, or a list of rows to add,
// as a timesheet's column copies (rows by line breaks, cells by tabs). A
// row is one amount in any form readAmount reads, or a span by columns:
// two cells that are clock times, and optionally a third, an amount, taken
// off as a break ("9:00⇥17:45⇥0:45" is 8:00). Blank cells are ignored; a
// row without any digit (a header, an empty line) is skipped. Every row is
// read before any is used, so a list is added whole or not at all.
#pragma once

#include "worktime/errors.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace movrelta {

// The most rows with an amount a list may have, and its most bytes (as
// UTF-8). A larger list is refused before any row is read.
inline constexpr std::size_t maxListRows = 1000;
inline constexpr std::size_t maxListBytes = 64 * 1024;

// A row of a list that cannot be read: "3 行目 '7,5' は時間として読めません",
// the row's line number (1 for the first line, headers and empty lines
// counted) before what reading it said.
class ListRowError : public Error {
public:
    ListRowError(std::size_t line, const Error& cause);
    std::size_t line() const { return line_; }
    // What reading the row said, without the line number.
    const std::u16string& cause() const { return cause_; }

private:
    std::size_t line_;
    std::u16string cause_;
};

// A list refused whole: too many rows, too long, or no row with an amount.
class ListError : public Error {
public:
    enum class Reason { tooManyRows, tooLong, noRows };
    explicit ListError(Reason reason);
    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

// One row, its cells separated by tabs (a line end already taken off):
// its amount, or nullopt for a row without any digit. Throws AmountError
// quoting the row (the cell, for a row of one cell) or ClockTimeError.
std::optional<std::int32_t> readListRow(std::u16string_view row, std::int32_t dayMinutes);

struct PastedText {
    // False: one amount for the entry (`amounts` holds it). True: the rows'
    // amounts, to be added one by one.
    bool list = false;
    std::vector<std::int32_t> amounts;
};

// The clipboard's text. A text of one line (a line break at its end
// allowed) is one amount, read as readPastedAmount reads it, or a span by
// columns; a text of more lines (LF, CRLF or CR) is a list. Throws what
// readPastedAmount throws for one line; for a list, ListError or
// ListRowError for its first row that cannot be read.
PastedText readPaste(std::u16string_view text, std::int32_t dayMinutes);

} // namespace movrelta
