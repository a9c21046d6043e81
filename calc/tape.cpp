/*
 * Turns tape rows into text and back. For spreadsheets, a row becomes a list of cells that one
 * joining routine writes as CSV or TSV, with a header built in the same column order. For keeping,
 * a row becomes one line of words, and the decoder takes those words in the same fixed order and
 * refuses nearly everything the encoder would not have written. Most readers check a value by
 * writing it again and comparing the texts, so a change to a writer also changes what its reader
 * accepts.
 */
#include "calc/tape.h"

#include "worktime/forms.h"
#include "worktime/text.h"
#include "worktime/worktime.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <vector>

namespace movrelta {

namespace {

// The order here must match the cells listed in fields(), since nothing ties a name to its cell
// but its position. The time column is added apart, by header() and fields() alike.
constexpr std::array<const char*, 10> columnNames{
    "key",  "entry", "entry_minutes", "rounded",        "rounded_minutes",
    "unit", "mode",  "result",        "result_minutes", "result_hours"};

// A text cell: a negative amount starts with the minus sign U+2212, which
// no spreadsheet reads as the start of a formula (and the paste reader
// takes for "-").
std::string amountCell(std::int32_t minutes, std::int32_t dayMinutes) {
    std::string text = toUtf8(formatAmount(minutes, AmountForm::compact, dayMinutes));
    // Only a leading sign is exchanged; the rest of the text stays as formatAmount wrote it.
    if (text.starts_with('-')) {
        text.replace(0, 1, "\u2212");
    }
    return text;
}

std::vector<std::string> fields(const TapeRow& row, TapeColumns columns) {
    const std::int32_t d = row.dayMinutes;
    std::vector<std::string> cells;
    if (columns == TapeColumns::withTime) {
        cells.push_back(row.time ? formatTapeTime(*row.time) : std::string());
    }
    // A scaling's row has its factors for an entry; they start with × or ÷.
    std::string entry = row.scaling ? toUtf8(factorsText(*row.scaling)) : amountCell(row.entry, d);
    // Each amount goes out as text and again as plain minutes. On a scaling's row the minutes
    // beside the factors are still row.entry, the result it worked on.
    for (std::string& cell : std::vector<std::string>{
             std::string(tapeKeyName(row.key)), std::move(entry), std::to_string(row.entry),
             amountCell(row.rounded, d), std::to_string(row.rounded), std::to_string(row.unit),
             std::string(tapeModeName(row.mode)), amountCell(row.result, d),
             std::to_string(row.result), toUtf8(formatAmount(row.result, AmountForm::hours, d))}) {
        cells.push_back(std::move(cell));
    }
    return cells;
}

std::vector<std::string> header(TapeColumns columns) {
    std::vector<std::string> names;
    if (columns == TapeColumns::withTime) {
        names.emplace_back("time");
    }
    names.insert(names.end(), columnNames.begin(), columnNames.end());
    return names;
}

// Quotes a field only when it holds a comma, a quote or a line end, and doubles each quote inside:
// a"b becomes "a""b".
std::string csvField(const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        return field;
    }
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    return quoted + '"';
}

template <typename Fields, typename Quote>
std::string join(const Fields& values, char separator, Quote quote) {
    std::string line;
    // A flag, not a test for an empty line, decides on the separator: a row without a time has an
    // empty first cell, and its line must still begin with the separator or its columns would
    // shift.
    bool first = true;
    for (const auto& value : values) {
        if (!first) {
            line += separator;
        }
        first = false;
        line += quote(std::string(value));
    }
    return line;
}

std::string plain(const std::string& field) {
    return field;
}

// Exactly 16 lower-case hexadecimal digits; 0 for anything else.
std::uint64_t calculationId(std::string_view text) {
    // 0 can stand for failure because it is also the value of a row without an identity, and
    // decodeTapeRecord refuses it.
    std::uint64_t id = 0;
    if (text.size() != 16) {
        return 0;
    }
    for (const char c : text) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit && (c < 'a' || c > 'f')) {
            return 0;
        }
        // Shifts in one hexadecimal digit per step: a text ending in "1f" after fourteen zeros
        // gives 1 x 16 + 15 = 31. Sixteen digits fill the 64 bits exactly, so nothing overflows.
        id = id * 16 + static_cast<std::uint64_t>(digit ? c - '0' : c - 'a' + 10);
    }
    return id;
}

// Finds the mode by asking tapeModeName for each candidate, so the names are spelled in one place.
// A mode number that has no name of its own is written "none" and comes back as rounding::none.
std::optional<int> modeFromName(std::string_view name) {
    for (const int mode : {rounding::down, rounding::up, rounding::none, rounding::halfUp}) {
        if (tapeModeName(mode) == name) {
            return mode;
        }
    }
    return std::nullopt;
}

// The four ways an entry can have come since the previous key, by
// cleared x 2 + entered.
constexpr std::array<std::string_view, 4> entryWords{"keep", "enter", "clear", "clear+enter"};

// Reads the value of a "how=" word; one wrong part refuses it whole. "rpn:chose:clear+enter:30"
// gives rpn true, modeFollows false and minute 30, and word index 3 sets both entered (3 % 2 is 1)
// and cleared (3 >= 2).
std::optional<TapeInput> decodeInput(std::string_view text) {
    const auto split = tapeWordParts<4>(text);
    if (!split) {
        return std::nullopt;
    }
    const auto& parts = *split;
    TapeInput in;
    if (parts[0] != "alg" && parts[0] != "rpn") {
        return std::nullopt;
    }
    in.rpn = parts[0] == "rpn";
    if (parts[1] != "follow" && parts[1] != "chose") {
        return std::nullopt;
    }
    in.modeFollows = parts[1] == "follow";
    const auto word = std::find(entryWords.begin(), entryWords.end(), parts[2]);
    const auto minute = readTapeNumber(parts[3]);
    if (word == entryWords.end() || !minute) {
        return std::nullopt;
    }
    const auto index = word - entryWords.begin();
    in.entered = index % 2 == 1;
    in.cleared = index >= 2;
    in.minute = *minute;
    return in;
}

// The factors of a scaling's row, "31:38.75", each as factorText writes
// it, the divisor not 0, the unit one a scaling can use.
std::optional<Scaling> decodeFactors(std::string_view text, std::int32_t unit, int mode) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || unit < 1 || unit > maxScaleUnit) {
        return std::nullopt;
    }
    Scaling scaling;
    scaling.unit = unit;
    // Whatever is not down or up becomes half up here, so callers must turn away rounding::none
    // first, as both do.
    scaling.mode = mode == rounding::down ? ScaleRounding::down
                   : mode == rounding::up ? ScaleRounding::up
                                          : ScaleRounding::halfUp;
    // Both factors go through the same steps, each with a pointer to the member it fills.
    for (auto [part, factor] : {std::pair{text.substr(0, colon), &scaling.times},
                                std::pair{text.substr(colon + 1), &scaling.divide}}) {
        try {
            *factor = readFactor(fromUtf8(part));
        } catch (const FactorError&) {
            return std::nullopt;
        }
        // A factor that reads well but is spelled otherwise than factorText spells it is refused,
        // so a line read encodes back to the same text.
        if (toUtf8(factorText(*factor)) != part) {
            return std::nullopt;
        }
    }
    if (scaling.divide.scaled == 0) {
        return std::nullopt;
    }
    return scaling;
}

// A whole scaling in one word, "31:7:60:halfup": the factors as above, the
// unit and the mode's name.
std::string scalingWord(const Scaling& scaling) {
    // The word carries its own unit and mode because those in the row belong to the scaling as
    // corrected, not to the first one.
    return toUtf8(factorText(scaling.times)) + ':' + toUtf8(factorText(scaling.divide)) + ':' +
           std::to_string(scaling.unit) + ':' + std::string(tapeModeName(tapeModeOf(scaling.mode)));
}

std::optional<Scaling> decodeScaling(std::string_view text) {
    // Splits from the right, leaving the factors as one piece for decodeFactors. In
    // "31:7:60:halfup" modeAt is 7 and unitAt is 4, so the unit is "60" and the factors are
    // "31:7". A colon at position 0 is refused because modeAt - 1 would wrap around and search the
    // whole text again.
    const std::size_t modeAt = text.rfind(':');
    if (modeAt == std::string_view::npos || modeAt == 0) {
        return std::nullopt;
    }
    const std::size_t unitAt = text.rfind(':', modeAt - 1);
    if (unitAt == std::string_view::npos) {
        return std::nullopt;
    }
    const auto unit = readTapeNumber(text.substr(unitAt + 1, modeAt - unitAt - 1));
    const auto mode = modeFromName(text.substr(modeAt + 1));
    // A scaling always rounds.
    if (!unit || !mode || *mode == rounding::none) {
        return std::nullopt;
    }
    return decodeFactors(text.substr(0, unitAt), *unit, *mode);
}

} // namespace

// from_chars reports empty and overflowing text, and ptr != end catches trailing characters. It
// would still accept "007" or "-0"; writing the number again gives "7" and "0", which differ from
// the text and are refused.
std::optional<std::int32_t> readTapeNumber(std::string_view s) {
    std::int32_t n = 0;
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, n);
    if (ec != std::errc() || ptr != end || std::to_string(n) != s) {
        return std::nullopt;
    }
    return n;
}

std::string_view tapeModeName(int mode) {
    switch (mode) {
    case rounding::down:
        return "down";
    case rounding::up:
        return "up";
    case rounding::halfUp:
        return "halfup";
    default:
        return "none";
    }
}

int tapeModeOf(ScaleRounding mode) {
    switch (mode) {
    case ScaleRounding::down:
        return rounding::down;
    case ScaleRounding::up:
        return rounding::up;
    case ScaleRounding::halfUp:
        break;
    }
    return rounding::halfUp;
}

// The result is passed twice, as the rounded entry and as the result; decodeTapeRecord refuses a
// scaling's row where the two differ. Unit and mode are copied from the scaling because the file
// line keeps them only in the row's own words.
TapeRow scaleTapeRow(std::int32_t before, const Scaling& scaling, std::int32_t result,
                     std::int32_t dayMinutes) {
    TapeRow row(tapeScaleKey, before, result, scaling.unit, tapeModeOf(scaling.mode), result,
                dayMinutes);
    row.scaling = scaling;
    return row;
}

std::string_view tapeKeyName(char16_t key) {
    switch (key) {
    case u'+':
        return "plus";
    case u'-':
        return "minus";
    case tapeScaleKey:
        return "scale";
    default:
        return "equals";
    }
}

std::string tapeCsvHeader(TapeColumns columns) {
    return join(header(columns), ',', csvField);
}

std::string tapeCsvRow(const TapeRow& row, TapeColumns columns) {
    return join(fields(row, columns), ',', csvField);
}

std::string tapeCsvFileText(const std::vector<TapeRow>& rows) {
    // The byte-order mark lets a spreadsheet recognise UTF-8, which the signs × and ÷ and the
    // minus U+2212 need. With no rows the text is the mark and the header line.
    std::string text = "\xEF\xBB\xBF" + tapeCsvHeader(TapeColumns::withTime) + "\r\n";
    for (const TapeRow& row : rows) {
        text += tapeCsvRow(row, TapeColumns::withTime);
        text += "\r\n";
    }
    return text;
}

std::string tapeTsvHeader(TapeColumns columns) {
    return join(header(columns), '\t', plain);
}

std::string tapeTsvRow(const TapeRow& row, TapeColumns columns) {
    // No field can hold a tab or a line end: keys, numbers, times and the forms.
    return join(fields(row, columns), '\t', plain);
}

// One record per line, words separated by one blank:
//   row <key> <entry> <rounded> <unit> <mode> <result> <day minutes> [how=..] [was=..] [at=..]
//   row * <before> <result> <unit> <mode> <result> <day minutes> by=.. [was=..] [at=..]
//   divider
// with the amounts in minutes and the mode as "down", "up" or "none" (a
// scaling's row: "down", "halfup" or "up"). The words after the day length
// are optional, in this order:
//   by=<times>:<divide>, the factors as written ("31", "38.75", "10%"), a
//      scaling's row only
//   how=<alg|rpn>:<follow|chose>:<keep|enter|clear|clear+enter>:<minute>
//   was=<the entry as first recorded, on a corrected row; on a corrected
//       scaling's row its scaling as first recorded, <times>:<divide>:<unit>:<mode>>
//   at=<ISO 8601 local time with its UTC offset>
//   calc=<the calculation's identity, 16 hexadecimal digits, not all 0>
std::string encodeTapeRecord(const TapeRecord& record) {
    if (std::holds_alternative<TapeDivider>(record)) {
        return "divider";
    }
    const TapeRow& row = std::get<TapeRow>(record);
    const char key = row.key == u'+' || row.key == u'-' ? static_cast<char>(row.key)
                     : row.scaling                      ? '*'
                                                        : '=';
    // The key must become a string first: adding a char to the literal "row " would move a pointer
    // instead of joining text.
    std::string line = "row " + std::string(1, key) + ' ' + std::to_string(row.entry) + ' ' +
                       std::to_string(row.rounded) + ' ' + std::to_string(row.unit) + ' ' +
                       std::string(tapeModeName(row.mode)) + ' ' + std::to_string(row.result) +
                       ' ' + std::to_string(row.dayMinutes);
    if (row.scaling) {
        line += " by=" + toUtf8(factorText(row.scaling->times)) + ':' +
                toUtf8(factorText(row.scaling->divide));
    }
    if (row.input) {
        const TapeInput& in = *row.input;
        // The index mirrors decodeInput: cleared counts 2 and entered 1, so an entry cleared and
        // not typed again is index 2, "clear".
        line += std::string(" how=") + (in.rpn ? "rpn" : "alg") +
                (in.modeFollows ? ":follow:" : ":chose:") +
                std::string(entryWords[(in.cleared ? 2u : 0u) + (in.entered ? 1u : 0u)]) + ':' +
                std::to_string(in.minute);
    }
    // One prefix serves two kinds of value, and the reader tells them apart by the row's key, so
    // each kind of row writes only its own.
    if (row.scaling && row.originalScaling) {
        line += " was=" + scalingWord(*row.originalScaling);
    } else if (!row.scaling && row.original) {
        line += " was=" + std::to_string(*row.original);
    }
    if (row.time && keepableTapeTime(*row.time)) {
        line += " at=" + formatTapeTime(*row.time);
    }
    if (row.calculation != 0) {
        // Sixteen digits and the terminating null. Zero padding and lower case are what
        // calculationId insists on: 31 is written as fourteen zeros and "1f".
        char id[17];
        std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(row.calculation));
        line += std::string(" calc=") + id;
    }
    return line;
}

std::optional<TapeRecord> decodeTapeRecord(std::string_view line) {
    if (line == "divider") {
        return TapeRecord{TapeDivider{}};
    }
    // Eight fixed words and at most four optional ones: by, was, at and calc on a scaling's row;
    // how, was, at and calc on any other.
    std::array<std::string_view, 12> words;
    std::size_t count = 0;
    for (std::size_t start = 0;;) {
        const std::size_t blank = line.find(' ', start);
        // Tested before storing, so a thirteenth word ends the reading instead of running past the
        // array. Two blanks in a row, or one at the end, make an empty word, which a later check
        // refuses.
        if (count == words.size()) {
            return std::nullopt;
        }
        words[count++] =
            line.substr(start, blank == std::string_view::npos ? blank : blank - start);
        if (blank == std::string_view::npos) {
            break;
        }
        start = blank + 1;
    }
    // The order matters: the length of words[1] is checked before its first character is read.
    if (count < 8 || words[0] != "row" || words[1].size() != 1 ||
        std::string_view("+-=*").find(words[1][0]) == std::string_view::npos) {
        return std::nullopt;
    }
    const auto entry = readTapeNumber(words[2]);
    const auto rounded = readTapeNumber(words[3]);
    const auto unit = readTapeNumber(words[4]);
    const auto mode = modeFromName(words[5]);
    const auto result = readTapeNumber(words[6]);
    const auto day = readTapeNumber(words[7]);
    if (!entry || !rounded || !unit || !mode || !result || !day || !TWorkTime::isDayLength(*day)) {
        return std::nullopt;
    }
    const bool scaled = words[1][0] == '*';
    // Only a scaling rounds half up, and it always rounds.
    if (scaled ? *mode == rounding::none : *mode == rounding::halfUp) {
        return std::nullopt;
    }
    TapeRow row;
    // A plain cast serves all four keys, since '*' is also the value of tapeScaleKey.
    row.key = static_cast<char16_t>(words[1][0]);
    row.entry = *entry;
    row.rounded = *rounded;
    row.unit = *unit;
    row.mode = *mode;
    row.result = *result;
    row.dayMinutes = *day;

    std::size_t at = 8;
    // Consumes the next word only if it has the prefix, so the optional words are accepted in the
    // order of the calls below and no other. A word that is unknown, repeated or out of place
    // stays where it is, and the final comparison of `at` with `count` refuses the line.
    auto take = [&](std::string_view prefix) -> std::optional<std::string_view> {
        if (at < count && words[at].starts_with(prefix)) {
            return words[at++].substr(prefix.size());
        }
        return std::nullopt;
    };
    if (scaled) {
        const auto by = take("by=");
        const auto scaling = by ? decodeFactors(*by, *unit, *mode) : std::nullopt;
        if (!scaling || *rounded != *result) {
            return std::nullopt;
        }
        row.scaling = scaling;
    }
    // A missing word leaves the input empty, while a malformed one refuses the row. On a scaling's
    // row the word is not taken at all, so its presence fails the final check.
    if (const auto how = scaled ? std::nullopt : take("how=")) {
        row.input = decodeInput(*how);
        if (!row.input) {
            return std::nullopt;
        }
    }
    if (const auto was = take("was=")) {
        if (scaled) {
            row.originalScaling = decodeScaling(*was);
        } else {
            row.original = readTapeNumber(*was);
        }
        // Both fields were empty before this word, so finding both still empty means that the
        // value did not parse, whichever kind it was.
        if (!row.originalScaling && !row.original) {
            return std::nullopt;
        }
    }
    // The word is consumed even when its time does not parse; otherwise it would be left over and
    // the whole row refused.
    if (const auto time = take("at=")) {
        row.time = parseTapeTime(*time);
    }
    if (const auto id = take("calc=")) {
        row.calculation = calculationId(*id);
        if (row.calculation == 0) {
            return std::nullopt;
        }
    }
    if (at != count) {
        return std::nullopt;
    }
    return TapeRecord{row};
}

std::string formatTapeTime(const TapeTime& t) {
    // Any fields at all write without overflow; keepableTapeTime tells
    // which of them read back.
    const long long offset =
        t.offsetMinutes < 0 ? -static_cast<long long>(t.offsetMinutes) : t.offsetMinutes;
    // Large enough for any int in each field: six numbers of 11 characters, five separators, the
    // sign, 8 digits of offset hours, a colon and 2 digits make 83 characters.
    char text[128];
    // The sign is written apart from the magnitude, so that -90 gives "-01:30"; dividing the
    // negative number would put a second minus before the minutes.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02lld:%02lld", t.year,
                  t.month, t.day, t.hour, t.minute, t.second, t.offsetMinutes < 0 ? '-' : '+',
                  offset / 60, offset % 60);
    return text;
}

std::optional<TapeTime> keepableTapeTime(const TapeTime& time) {
    // A parse that fails gives an empty optional, which differs from every time, so refusal and a
    // changed value are caught by one comparison.
    if (parseTapeTime(formatTapeTime(time)) != time) {
        return std::nullopt;
    }
    return time;
}

std::optional<TapeTime> parseTapeTime(std::string_view text) {
    // 2026-12-15T14:03:00+09:00: fixed positions, every other place a digit.
    static constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd+dd:dd";
    if (text.size() != shape.size()) {
        return std::nullopt;
    }
    // In the shape, 'd' stands for a digit and '+' for either sign; other characters must match
    // exactly. After this loop the digits can be read by position without further checks.
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = text[i];
        const bool ok = shape[i] == 'd'   ? c >= '0' && c <= '9'
                        : shape[i] == '+' ? c == '+' || c == '-'
                                          : c == shape[i];
        if (!ok) {
            return std::nullopt;
        }
    }
    auto num = [&](std::size_t pos, std::size_t len) {
        int n = 0;
        for (std::size_t i = pos; i < pos + len; ++i) {
            n = n * 10 + (text[i] - '0');
        }
        return n;
    };
    TapeTime t;
    t.year = num(0, 4);
    t.month = num(5, 2);
    t.day = num(8, 2);
    t.hour = num(11, 2);
    t.minute = num(14, 2);
    t.second = num(17, 2);
    const int offsetHours = num(20, 2);
    const int offsetMinutes = num(23, 2);
    static constexpr std::array<int, 12> monthDays{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    // The month is checked before it indexes monthDays. February has 29 days in the table, and the
    // leap rule then removes the day where it does not exist: 1900 has none, 2000 has one.
    if (t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > monthDays[static_cast<std::size_t>(t.month - 1)] ||
        (t.month == 2 && t.day == 29 && !leap) || t.hour > 23 || t.minute > 59 || t.second > 59 ||
        offsetHours > 23 || offsetMinutes > 59) {
        return std::nullopt;
    }
    // The sign covers hours and minutes together: "-01:30" is -90, not -60 + 30.
    t.offsetMinutes = (text[19] == '-' ? -1 : 1) * (offsetHours * 60 + offsetMinutes);
    // "-00:00" would not write back the same.
    if (text[19] == '-' && t.offsetMinutes == 0) {
        return std::nullopt;
    }
    return t;
}

} // namespace movrelta
