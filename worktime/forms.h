// The forms an amount of minutes is written in outside the displays (for
// the clipboard, a timesheet or a script), and reading an amount back from
// pasted text. Both take the working-day length, since "1日" means one
// working day, not 24 hours.
#pragma once

#include "worktime/errors.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace movrelta {

enum class AmountForm {
    dhm,     // the display text: "   1日   0時   0分  "
    compact, // "1日0時0分", "-0日2時0分"
    hours,   // decimal hours, two decimals: "7.75", "-2.00"
    hm,      // hours and two-digit minutes: "7:45", "-2:05"
    minutes, // the integer: "465", "-120"
};

inline constexpr std::array<AmountForm, 5> allAmountForms{
    AmountForm::dhm, AmountForm::compact, AmountForm::hours, AmountForm::hm, AmountForm::minutes};

// "dhm", "compact", "hours", "hm", "minutes".
std::string_view formName(AmountForm form);
std::optional<AmountForm> formFromName(std::string_view name);

// `minutes` written in `form`; a day is `dayMinutes` long (1 ... 1440, else
// std::out_of_range, as for readAmount).
std::u16string formatAmount(std::int32_t minutes, AmountForm form, std::int32_t dayMinutes);

// Text that is not an amount: "'<text>' は時間として読めません", a long text
// quoted by its start and "…".
class AmountError : public Error {
public:
    explicit AmountError(std::u16string_view text);
};

// A clock time in a span that no day has: past 24:00, or minutes over 59.
class ClockTimeError : public Error {
public:
    explicit ClockTimeError(std::u16string_view text);
};

// Reads an amount typed or pasted by a user: "2時30分", "1日", "7:45",
// "7.75", "7.75h", "7h45m", full-width forms too; and a span of two clock
// times as the time between them, "9:00-17:45", "9時00分〜17時45分" (an end
// before the start runs past midnight). Throws AmountError (ClockTimeError
// for a span's impossible clock time), at once for a text longer than
// maxAmountText UTF-16 units.
inline constexpr std::size_t maxAmountText = 1000;
std::int32_t readAmount(std::u16string_view text, std::int32_t dayMinutes);

// Two cells of a spreadsheet's row that are clock times ("18:00" and
// "19:30", written as a span writes them): the time between them, past
// midnight when the end comes first; nullopt when either is no clock time.
// Throws ClockTimeError for a clock time no day has.
std::optional<std::int32_t> readCellSpan(std::u16string_view startCell,
                                         std::u16string_view endCell);

// The clipboard holds no text, or the program that holds it does not hand
// it over.
class ClipboardError : public Error {
public:
    enum class Reason { empty, unavailable };
    explicit ClipboardError(Reason reason);
};

// Reads the clipboard's text as an amount: an empty clipboard is a
// ClipboardError of its own, any other text as readAmount reads it.
std::int32_t readPastedAmount(std::u16string_view text, std::int32_t dayMinutes);

} // namespace movrelta
