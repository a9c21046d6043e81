// The tape: one row for every "+", "-", "=" or Enter key that completes,
// with the entry as typed and as rounded, the rounding used and the result;
// and one for every scaling of the result (× and ÷, worktime/scale.h).
// The calculator reports rows to a TapeObserver as it computes them; the
// CSV of movrelta-cli and the window's tape are both written from here.
#pragma once

#include "worktime/scale.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace movrelta {

// How a row's key met the calculator, beyond the amounts: what it takes to
// work the calculation out again when one of its rows is corrected.
struct TapeInput {
    bool rpn = false; // made in RPN mode
    // The rounding mode in force was the one the calculator had left
    // selected (round down after all clear, round up after the first key),
    // not one the user chose since the previous key.
    bool modeFollows = true;
    // An entry was typed, pasted or recalled since the previous key (after
    // the last clear entry, if any).
    bool entered = true;
    // Clear entry was pressed since the previous key.
    bool cleared = false;
    // The entry's minute part before rounding (the part rounding works on).
    std::int32_t minute = 0;

    friend bool operator==(const TapeInput&, const TapeInput&) = default;
};

// A moment in local time, with the offset from UTC in force then. Written
// as ISO 8601: 2026-12-15T14:03:00+09:00.
struct TapeTime {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int offsetMinutes = 0;

    friend bool operator==(const TapeTime&, const TapeTime&) = default;
};

std::string formatTapeTime(const TapeTime& time);
// nullopt unless exactly the form formatTapeTime writes, a real date in
// the years 0 to 9999 with an offset under 24 hours.
std::optional<TapeTime> parseTapeTime(std::string_view text);
// The time itself where it writes as a text parseTapeTime reads back the
// same; nullopt for one it would not (year 10000, an offset of a day).
std::optional<TapeTime> keepableTapeTime(const TapeTime& time);

struct TapeRow {
    TapeRow() = default;
    TapeRow(char16_t key_, std::int32_t entry_, std::int32_t rounded_, std::int32_t unit_,
            int mode_, std::int32_t result_, std::int32_t dayMinutes_ = 465)
        : key(key_), entry(entry_), rounded(rounded_), unit(unit_), mode(mode_), result(result_),
          dayMinutes(dayMinutes_) {}

    // u'+', u'-' or u'=' (Enter is "="); tapeScaleKey on a scaling's row.
    char16_t key = u'=';
    // The entry's parts composed, before rounding; on a scaling's row the
    // result it worked on.
    std::int32_t entry = 0;
    // The entry after rounding; on a scaling's row its outcome (= result).
    std::int32_t rounded = 0;
    std::int32_t unit = 0; // the rounding unit as converted
    // The rounding in force: 0 down, 1 up, rounding::halfUp (a scaling's
    // 四捨五入), other none.
    int mode = 0;
    std::int32_t result = 0;       // the result after the key
    std::int32_t dayMinutes = 465; // the working-day length in force
    // Rows kept by an older version have neither of these.
    std::optional<TapeInput> input;
    std::optional<TapeTime> time; // when the row was made
    // The entry as first recorded, on a row the user corrected.
    std::optional<std::int32_t> original;
    // On a scaling's row only: the scaling, whose unit and rounding are also
    // in `unit` and `mode`. Made by scaleTapeRow, which keeps them together.
    std::optional<Scaling> scaling;
    // The scaling as first recorded, on a scaling's row the user corrected
    // (whose `original` stays empty: its entry is no amount the user typed).
    std::optional<Scaling> originalScaling;

    bool isScaling() const { return scaling.has_value(); }
    // Whether the user corrected the row: its entry, or a scaling's factors
    // or rounding. Such a row is marked "※" wherever it is shown.
    bool corrected() const { return original.has_value() || originalScaling.has_value(); }
    // Which calculation the row belongs to, the same on each of its rows
    // and on no other's, so that rows two windows wrote in turn can be
    // told apart; 0 on rows kept by an older version, whose calculation is
    // the rows between two dividers.
    std::uint64_t calculation = 0;

    friend bool operator==(const TapeRow&, const TapeRow&) = default;
};

// The key of a scaling's row; no key the calculator processes.
inline constexpr char16_t tapeScaleKey = u'*';

// The tape's mode of a scaling's rounding.
int tapeModeOf(ScaleRounding mode);

// The row of a scaling of `before` that gave `result`.
TapeRow scaleTapeRow(std::int32_t before, const Scaling& scaling, std::int32_t result,
                     std::int32_t dayMinutes);

// All clear: a boundary between calculations, not a row.
struct TapeDivider {
    friend bool operator==(const TapeDivider&, const TapeDivider&) = default;
};

using TapeRecord = std::variant<TapeRow, TapeDivider>;

class TapeObserver {
public:
    virtual void tapeRow(const TapeRow& row) = 0;
    virtual void tapeDivider() = 0;
    // The rows between these two calls are one action's (a pasted list),
    // taken back together by one undo.
    virtual void tapeGroupBegin() {}
    virtual void tapeGroupEnd() {}

    virtual ~TapeObserver() = default;
};

// "down", "up", "halfup" or "none".
std::string_view tapeModeName(int mode);

// The CSV columns (RFC 4180 quoting where needed), without a line end:
// key,entry,entry_minutes,rounded,rounded_minutes,unit,mode,result,result_minutes,result_hours
// with TapeColumns::withTime a first column `time` (ISO 8601, empty for a
// row without one). No cell starts with "=", "+", "-" or "@", which a
// spreadsheet would take for a formula: the key is "plus", "minus",
// "equals" or "scale", a negative amount text starts with U+2212; the
// number columns are plain numbers. A scaling's row has its factors in the
// entry column ("× 31 ÷ 38.75") and the result it worked on in
// entry_minutes.
enum class TapeColumns { plain, withTime };
std::string tapeCsvHeader(TapeColumns columns = TapeColumns::plain);
std::string tapeCsvRow(const TapeRow& row, TapeColumns columns = TapeColumns::plain);

// The same columns separated by tabs, for pasting into a spreadsheet.
std::string tapeTsvHeader(TapeColumns columns = TapeColumns::plain);
std::string tapeTsvRow(const TapeRow& row, TapeColumns columns = TapeColumns::plain);

// The CSV file the window exports: byte-order mark, the header with the
// time column, one line per row, CRLF line ends (what spreadsheets expect).
std::string tapeCsvFileText(const std::vector<TapeRow>& rows);

// "plus", "minus", "equals", "scale".
std::string_view tapeKeyName(char16_t key);

// The line that keeps one record in the tape file (no line end), and
// reading it back; nullopt for a line that is not a well-formed record. A
// time the reader would refuse is left out of the line, and a row whose
// time cannot be read is kept without it: one odd clock never costs a row.
std::string encodeTapeRecord(const TapeRecord& record);
std::optional<TapeRecord> decodeTapeRecord(std::string_view line);

// A number in a tape file line: the canonical decimal form of an int32
// only (no sign on 0, no leading zeros, no "+"), anything else nullopt,
// so that every line read encodes back to the same text.
std::optional<std::int32_t> readTapeNumber(std::string_view text);

// The `N` parts of a word's value written "a:b:…"; nullopt for any other
// number of parts.
template <std::size_t N>
std::optional<std::array<std::string_view, N>> tapeWordParts(std::string_view text) {
    std::array<std::string_view, N> parts;
    for (std::size_t i = 0; i < N; ++i) {
        const std::size_t colon = text.find(':');
        if ((colon == std::string_view::npos) != (i + 1 == N)) {
            return std::nullopt;
        }
        parts[i] = text.substr(0, colon);
        text.remove_prefix(colon == std::string_view::npos ? text.size() : colon + 1);
    }
    return parts;
}

} // namespace movrelta
