// The tape: one row for every "+", "-", "=" or Enter key that completes,
// with the entry as typed and as rounded, the rounding used and the result.
// The calculator reports rows to a TapeObserver as it computes them; the
// CSV of movrelta-cli and the window's tape are both written from here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace movrelta {

struct TapeRow {
    char16_t key = u'=';          // u'+', u'-' or u'=' (Enter is "=")
    std::int32_t entry = 0;       // the entry's parts composed, before rounding
    std::int32_t rounded = 0;     // the entry after rounding
    std::int32_t unit = 0;        // the rounding unit as converted
    int mode = 0;                 // the rounding in force: 0 down, 1 up, other none
    std::int32_t result = 0;      // the result after the key
    std::int32_t dayMinutes = 465; // the working-day length in force

    friend bool operator==(const TapeRow&, const TapeRow&) = default;
};

// All clear: a boundary between calculations, not a row.
struct TapeDivider {
    friend bool operator==(const TapeDivider&, const TapeDivider&) = default;
};

using TapeRecord = std::variant<TapeRow, TapeDivider>;

class TapeObserver {
public:
    virtual void tapeRow(const TapeRow& row) = 0;
    virtual void tapeDivider() = 0;

    virtual ~TapeObserver() = default;
};

// "down", "up" or "none".
std::string_view tapeModeName(int mode);

// The CSV columns (RFC 4180 quoting where needed), without a line end:
// key,entry,entry_minutes,rounded,rounded_minutes,unit,mode,result,result_minutes,result_hours
std::string tapeCsvHeader();
std::string tapeCsvRow(const TapeRow& row);

// The same columns separated by tabs, for pasting into a spreadsheet.
std::string tapeTsvHeader();
std::string tapeTsvRow(const TapeRow& row);

// The line that keeps one record in the tape file (no line end), and
// reading it back; nullopt for a line that is not a well-formed record.
std::string encodeTapeRecord(const TapeRecord& record);
std::optional<TapeRecord> decodeTapeRecord(std::string_view line);

} // namespace movrelta
