#include "worktime/forms.h"

#include "worktime/text.h"
#include "worktime/worktime.h"

#include <algorithm>
#include <string>

namespace movrelta {

namespace {

// The magnitude of an amount, unsigned so that -2147483648 has one.
std::uint32_t magnitude(std::int32_t v) {
    return v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
}

std::u16string ascii(const std::string& text) {
    return {text.begin(), text.end()};
}

// Days, hours and minutes of a magnitude, split as the display splits it.
// Unsigned throughout: with a day of one minute, 2^31 minutes are 2^31 days.
struct Split {
    std::uint32_t day, hour, minute;
};

Split splitMagnitude(std::uint32_t a, std::int32_t dayMinutes) {
    const auto perDay = static_cast<std::uint32_t>(dayMinutes);
    const std::uint32_t rest = a % perDay;
    return {a / perDay, rest / 60u, rest % 60u};
}

std::u16string dhmText(std::int32_t v, std::int32_t dayMinutes) {
    const Split s = splitMagnitude(magnitude(v), dayMinutes);
    return field4(s.day) + u"日" + field4(s.hour) + u"時" + field4(s.minute) + u"分 " +
           (v < 0 ? u"-" : u" ");
}

std::u16string compactText(std::int32_t v, std::int32_t dayMinutes) {
    const Split s = splitMagnitude(magnitude(v), dayMinutes);
    return (v < 0 ? u"-" : u"") + ascii(std::to_string(s.day)) + u"日" +
           ascii(std::to_string(s.hour)) + u"時" + ascii(std::to_string(s.minute)) + u"分";
}

std::u16string hoursText(std::int32_t v) {
    // Hundredths of an hour, a x 100 / 60 rounded half away from zero (as a
    // magnitude, half up). 2^31 x 100 fits 64 bits comfortably.
    const std::uint64_t hundredths = (std::uint64_t{magnitude(v)} * 100u + 30u) / 60u;
    const std::uint64_t cents = hundredths % 100u;
    return ascii((v < 0 ? "-" : "") + std::to_string(hundredths / 100u) +
                 (cents < 10 ? ".0" : ".") + std::to_string(cents));
}

std::u16string hmText(std::int32_t v) {
    const std::uint32_t a = magnitude(v);
    const std::uint32_t n = a % 60u;
    return ascii((v < 0 ? "-" : "") + std::to_string(a / 60u) + (n < 10 ? ":0" : ":") +
                 std::to_string(n));
}

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x00A0 || c == 0x3000;
}

// Pasted text with full-width ASCII (U+FF01 ... U+FF5E) and the minus sign
// U+2212 in their ASCII forms, and the blanks around it removed.
std::u16string normalised(std::u16string_view text) {
    std::u16string out = asciiForms(text);
    std::size_t begin = 0;
    std::size_t end = out.size();
    while (begin < end && isBlank(out[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(out[end - 1])) {
        --end;
    }
    return out.substr(begin, end - begin);
}

bool isDigit(char16_t c);

// Timesheets write "1h 30m", "1 h 30 m", "1.5 h", "7 時間 45 分": blanks
// between a number and its unit, or between a unit and the next number,
// are dropped. Blanks anywhere else stay (and make the text unreadable):
// "7 45" is not guessed at.
std::u16string unitBlanksDropped(std::u16string_view s) {
    auto unitStart = [](char16_t c) {
        return c == u'h' || c == u'm' || c == u'日' || c == u'時' || c == u'分';
    };
    auto unitEnd = [](char16_t c) {
        return c == u'h' || c == u'm' || c == u'日' || c == u'時' || c == u'間' || c == u'分';
    };
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (!isBlank(s[i])) {
            out.push_back(s[i++]);
            continue;
        }
        std::size_t next = i;
        while (next < s.size() && isBlank(s[next])) {
            ++next;
        }
        const char16_t before = out.empty() ? u'\0' : out.back();
        const char16_t after = next < s.size() ? s[next] : u'\0';
        const bool dropped =
            (isDigit(before) && unitStart(after)) || (unitEnd(before) && isDigit(after));
        if (!dropped) {
            out.append(s.substr(i, next - i));
        }
        i = next;
    }
    return out;
}

// Any number at or above this is out of range whatever multiplies it;
// numbers saturate here so the sums below cannot overflow 64 bits.
constexpr std::uint64_t saturation = std::uint64_t{1} << 40;

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// ASCII decimal digits at `pos`, at least one; advances `pos`.
std::optional<std::uint64_t> number(std::u16string_view s, std::size_t& pos) {
    const std::size_t start = pos;
    std::uint64_t n = 0;
    while (pos < s.size() && isDigit(s[pos])) {
        n = std::min(n * 10 + (s[pos] - u'0'), saturation);
        ++pos;
    }
    if (pos == start) {
        return std::nullopt;
    }
    return n;
}

bool skip(std::u16string_view s, std::size_t& pos, std::u16string_view word) {
    if (s.substr(pos).starts_with(word)) {
        pos += word.size();
        return true;
    }
    return false;
}

// "1日2時30分" and any of its parts in that order; 時間 for 時, and
// "N時間半" for N hours and a half (no minutes after it).
std::optional<std::uint64_t> unitParts(std::u16string_view s, std::uint64_t dayMinutes) {
    std::size_t pos = 0;
    std::uint64_t total = 0;
    int last = -1;
    while (pos < s.size()) {
        const auto n = number(s, pos);
        if (!n) {
            return std::nullopt;
        }
        int rank = 0;
        std::uint64_t scale = 0;
        if (skip(s, pos, u"日")) {
            rank = 0;
            scale = dayMinutes;
        } else if (skip(s, pos, u"時間半")) {
            rank = 2;
            scale = 60;
            total += 30;
        } else if (skip(s, pos, u"時間") || skip(s, pos, u"時")) {
            rank = 1;
            scale = 60;
        } else if (skip(s, pos, u"分")) {
            rank = 2;
            scale = 1;
        } else {
            return std::nullopt;
        }
        if (rank <= last) {
            return std::nullopt;
        }
        last = rank;
        total += *n * scale;
    }
    if (last < 0) {
        return std::nullopt;
    }
    return total;
}

// The display text, "   1日   2時  30分  " or "   0日   2時   0分 -": all
// three parts, blanks before each number, the sign after the minutes. It is
// what a copy in the default form holds, so it must paste back.
std::optional<std::int64_t> displayText(std::u16string_view s, std::uint64_t dayMinutes) {
    std::size_t pos = 0;
    std::uint64_t total = 0;
    for (const auto& [unit, scale] :
         {std::pair{u'日', dayMinutes}, std::pair{u'時', std::uint64_t{60}},
          std::pair{u'分', std::uint64_t{1}}}) {
        while (pos < s.size() && s[pos] == u' ') {
            ++pos;
        }
        const auto n = number(s, pos);
        if (!n || pos == s.size() || s[pos] != unit) {
            return std::nullopt;
        }
        ++pos;
        total += *n * scale;
    }
    while (pos < s.size() && s[pos] == u' ') {
        ++pos;
    }
    const bool negative = pos < s.size() && s[pos] == u'-';
    if (pos + (negative ? 1 : 0) != s.size() || total > 2147483648u ||
        (!negative && total > 2147483647u)) {
        return std::nullopt;
    }
    return negative ? -static_cast<std::int64_t>(total) : static_cast<std::int64_t>(total);
}

// "7:45": hours, then exactly two digits of minutes below 60; a
// spreadsheet's duration "7:45:00" too, whose seconds must be 00 (any other
// seconds are an error, not dropped).
std::optional<std::uint64_t> hoursColonMinutes(std::u16string_view s) {
    if (std::count(s.begin(), s.end(), u':') == 2) {
        if (!s.ends_with(u":00")) {
            return std::nullopt;
        }
        s.remove_suffix(3);
    }
    std::size_t pos = 0;
    const auto h = number(s, pos);
    if (!h || !skip(s, pos, u":") || s.size() - pos != 2 || !isDigit(s[pos]) ||
        !isDigit(s[pos + 1])) {
        return std::nullopt;
    }
    const auto m = static_cast<std::uint64_t>((s[pos] - u'0') * 10 + (s[pos + 1] - u'0'));
    if (m > 59) {
        return std::nullopt;
    }
    return *h * 60 + m;
}

// "7.75", "7.75h", "7.75時間", "8", ".5": decimal hours rounded to the
// nearest minute, half away from zero, exactly for any number of decimals.
std::optional<std::uint64_t> decimalHours(std::u16string_view s) {
    std::size_t pos = 0;
    // ".5" has no whole hours; "." needs digits after it all the same.
    const auto whole = s.starts_with(u'.') ? std::optional<std::uint64_t>{0} : number(s, pos);
    if (!whole) {
        return std::nullopt;
    }
    std::u16string_view fraction;
    if (skip(s, pos, u".")) {
        const std::size_t start = pos;
        while (pos < s.size() && isDigit(s[pos])) {
            ++pos;
        }
        if (pos == start) {
            return std::nullopt;
        }
        fraction = s.substr(start, pos - start);
    }
    if (pos < s.size() && !skip(s, pos, u"h")) {
        skip(s, pos, u"時間");
    }
    if (pos != s.size()) {
        return std::nullopt;
    }
    // fraction x 60, digit by digit from the right: the carry out of the
    // first decimal is the whole minutes, the first digit left behind says
    // whether the rest reaches half a minute.
    std::uint64_t carry = 0;
    std::uint64_t firstDigit = 0;
    for (std::size_t i = fraction.size(); i-- > 0;) {
        const std::uint64_t product = static_cast<std::uint64_t>(fraction[i] - u'0') * 60 + carry;
        firstDigit = product % 10;
        carry = product / 10;
    }
    return *whole * 60 + carry + (firstDigit >= 5 ? 1 : 0);
}

// "7h45m", "45m" ("7h" alone is read as decimal hours).
std::optional<std::uint64_t> hoursAndMinutesLetters(std::u16string_view s) {
    std::size_t pos = 0;
    const auto first = number(s, pos);
    if (!first) {
        return std::nullopt;
    }
    if (skip(s, pos, u"m")) {
        return pos == s.size() ? first : std::nullopt;
    }
    if (!skip(s, pos, u"h")) {
        return std::nullopt;
    }
    const auto minutes = number(s, pos);
    if (!minutes || !skip(s, pos, u"m") || pos != s.size()) {
        return std::nullopt;
    }
    return *first * 60 + *minutes;
}

// A clock time as a span writes it: "9:00", "17:45", "9時", "9時05分";
// nullopt for another shape. Hours and minutes as written, not checked.
struct Clock {
    std::uint64_t hour, minute;
};

std::optional<Clock> clockShape(std::u16string_view s) {
    std::size_t pos = 0;
    const auto h = number(s, pos);
    if (!h) {
        return std::nullopt;
    }
    if (skip(s, pos, u":")) {
        if (s.size() - pos != 2 || !isDigit(s[pos]) || !isDigit(s[pos + 1])) {
            return std::nullopt;
        }
        return Clock{*h, static_cast<std::uint64_t>((s[pos] - u'0') * 10 + (s[pos + 1] - u'0'))};
    }
    if (!skip(s, pos, u"時")) {
        return std::nullopt;
    }
    if (pos == s.size()) {
        return Clock{*h, 0};
    }
    const auto m = number(s, pos);
    if (!m || !skip(s, pos, u"分") || pos != s.size()) {
        return std::nullopt;
    }
    return Clock{*h, *m};
}

std::u16string_view trimBlanks(std::u16string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// The time from one clock time to another, each as a span writes it;
// nullopt unless both are clock times. A clock time past 24:00 or with
// minutes over 59 throws.
std::optional<std::uint64_t> spanBetween(std::u16string_view startText,
                                         std::u16string_view endText) {
    const auto start = clockShape(startText);
    const auto end = clockShape(endText);
    if (!start || !end) {
        return std::nullopt;
    }
    for (const auto& [clock, text] : {std::pair{*start, startText}, std::pair{*end, endText}}) {
        if (clock.hour > 24 || clock.minute > 59 || (clock.hour == 24 && clock.minute > 0)) {
            throw ClockTimeError(text);
        }
    }
    const std::uint64_t from = start->hour * 60 + start->minute;
    const std::uint64_t to = end->hour * 60 + end->minute;
    // An end before the start is on the next day.
    return to >= from ? to - from : to + 1440 - from;
}

// "9:00-17:45" and its kin: two clock times around one dash or wave dash,
// blanks allowed around it. nullopt when the text is not shaped so; a
// clock time past 24:00 or with minutes over 59 throws.
std::optional<std::uint64_t> clockSpan(std::u16string_view s) {
    static constexpr std::u16string_view dashes = u"-~\u301C\u2013\u2014";
    const std::size_t dash = s.find_first_of(dashes, 1);
    if (dash == std::u16string_view::npos) {
        return std::nullopt;
    }
    return spanBetween(trimBlanks(s.substr(0, dash)), trimBlanks(s.substr(dash + 1)));
}

} // namespace

std::string_view formName(AmountForm form) {
    switch (form) {
    case AmountForm::dhm:
        return "dhm";
    case AmountForm::compact:
        return "compact";
    case AmountForm::hours:
        return "hours";
    case AmountForm::hm:
        return "hm";
    case AmountForm::minutes:
        return "minutes";
    }
    return "dhm";
}

std::optional<AmountForm> formFromName(std::string_view name) {
    for (const AmountForm form : allAmountForms) {
        if (formName(form) == name) {
            return form;
        }
    }
    return std::nullopt;
}

std::u16string formatAmount(std::int32_t minutes, AmountForm form, std::int32_t dayMinutes) {
    TWorkTime::checkDayMinutes(dayMinutes);
    switch (form) {
    case AmountForm::dhm:
        return dhmText(minutes, dayMinutes);
    case AmountForm::compact:
        return compactText(minutes, dayMinutes);
    case AmountForm::hours:
        return hoursText(minutes);
    case AmountForm::hm:
        return hmText(minutes);
    case AmountForm::minutes:
        return ascii(std::to_string(minutes));
    }
    return dhmText(minutes, dayMinutes);
}

std::optional<std::int32_t> readCellSpan(std::u16string_view startCell,
                                         std::u16string_view endCell) {
    const std::u16string start = normalised(startCell);
    const std::u16string end = normalised(endCell);
    const std::optional<std::uint64_t> span = spanBetween(start, end);
    if (!span) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*span);
}

AmountError::AmountError(std::u16string_view text)
    : Error(u"'" + quotedText(text) + u"' は時間として読めません") {}

std::int32_t readAmount(std::u16string_view text, std::int32_t dayMinutes) {
    TWorkTime::checkDayMinutes(dayMinutes);
    // No amount is written this long, blanks and leading zeros included: a
    // log or a file on the clipboard is refused before it is even copied.
    if (text.size() > maxAmountText) {
        throw AmountError(text);
    }
    const std::u16string clean = normalised(text);
    if (const auto span = clockSpan(clean)) {
        return static_cast<std::int32_t>(*span);
    }
    if (const auto shown = displayText(clean, static_cast<std::uint64_t>(dayMinutes))) {
        return static_cast<std::int32_t>(*shown);
    }
    const std::u16string joined = unitBlanksDropped(clean);
    std::u16string_view body = joined;
    const bool negative = body.starts_with(u'-');
    if (negative) {
        body.remove_prefix(1);
    }
    std::optional<std::uint64_t> amount = unitParts(body, static_cast<std::uint64_t>(dayMinutes));
    if (!amount) {
        amount = hoursColonMinutes(body);
    }
    if (!amount) {
        amount = decimalHours(body);
    }
    if (!amount) {
        amount = hoursAndMinutesLetters(body);
    }
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    if (!amount || *amount > limit) {
        throw AmountError(text);
    }
    const auto a = static_cast<std::uint32_t>(*amount);
    return static_cast<std::int32_t>(negative ? 0u - a : a);
}

ClockTimeError::ClockTimeError(std::u16string_view text)
    : Error(u"'" + quotedText(text) + u"' は 0:00〜24:00 の時刻ではありません") {}

ClipboardError::ClipboardError(Reason reason)
    : Error(reason == Reason::empty
                ? u"クリップボードに文字列がありません"
                : u"クリップボードを読めません: 持ち主のプログラムが応答しません") {}

std::int32_t readPastedAmount(std::u16string_view text, std::int32_t dayMinutes) {
    if (text.empty()) {
        throw ClipboardError(ClipboardError::Reason::empty);
    }
    return readAmount(text, dayMinutes);
}

} // namespace movrelta
