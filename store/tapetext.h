// The tape's texts that are not drawing: a line's parts, what a screen
// reader says for it, and what copying and exporting produce.
#pragma once

#include "calc/tape.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace movrelta {

// A line's marks, kept here with the tape's other texts and shown by every
// window: a corrected entry, the arrow before the rounded entry, the
// result, and the unit after the result in hours.
inline constexpr std::u16string_view tapeCorrectedMark = u"※";
inline constexpr std::u16string_view tapeRoundedArrow = u" → ";
inline constexpr std::u16string_view tapeResultMark = u"= ";
inline constexpr std::u16string_view tapeHoursUnit = u"時間";

// An amount as a line of the tape shows it: the compact form without a
// leading "0日" ("2時37分", "-1日0時5分").
std::u16string tapeAmountText(std::int32_t minutes, std::int32_t dayMinutes);

// What a row's entry cell shows and its correction starts from: the
// entry's amount, or a scaling's text ("× 31 ÷ 7 四捨五入").
std::u16string tapeEntryText(const TapeRow& row);

// The key ("+", "-", "=", none for a scaling) and the result in hours
// ("7.75") of a row.
std::u16string tapeKeyText(const TapeRow& row);
std::u16string tapeHoursText(const TapeRow& row);

// The time of the row at `line`, "14:03", and with the date on the first
// row of a day, "2026/12/15 14:03"; empty for a row kept without a time.
std::u16string tapeTimeText(const std::deque<TapeRecord>& records, std::size_t line);

// The line of a record in one text, and what a screen reader says for it
// (key, entry, rounded entry where it differs, result, time).
std::u16string tapeLineText(const TapeRecord& record);
std::u16string tapeAccessibleText(const TapeRecord& record);
// What a corrected row was: "訂正済み、元の入力 2時37分"; empty for others.
std::u16string tapeCorrectionText(const TapeRow& row);

// Tab-separated, header first, a "\n" after each line, the time column
// first: what the clipboard gets. Dividers are left out.
std::string tapeTsv(const std::vector<const TapeRecord*>& records);

// The CSV file: byte-order mark, header, one line per row, CRLF line ends
// (tapeCsvFileText).
std::string tapeCsvFile(const std::deque<TapeRecord>& records);

} // namespace movrelta
