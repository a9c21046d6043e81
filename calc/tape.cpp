#include "calc/tape.h"

#include "worktime/forms.h"
#include "worktime/text.h"
#include "worktime/worktime.h"

#include <array>
#include <charconv>
#include <vector>

namespace movrelta {

namespace {

constexpr std::array<const char*, 10> columns{
    "key",  "entry", "entry_minutes", "rounded",        "rounded_minutes",
    "unit", "mode",  "result",        "result_minutes", "result_hours"};

std::string text(std::int32_t minutes, AmountForm form, std::int32_t dayMinutes) {
    return toUtf8(formatAmount(minutes, form, dayMinutes));
}

std::vector<std::string> fields(const TapeRow& row) {
    const std::int32_t d = row.dayMinutes;
    return {toUtf8(std::u16string(1, row.key)),  text(row.entry, AmountForm::compact, d),
            std::to_string(row.entry),           text(row.rounded, AmountForm::compact, d),
            std::to_string(row.rounded),         std::to_string(row.unit),
            std::string(tapeModeName(row.mode)), text(row.result, AmountForm::compact, d),
            std::to_string(row.result),          text(row.result, AmountForm::hours, d)};
}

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

// The canonical decimal form only: no sign on 0, no leading zeros, no "+",
// within int32. Anything else would not encode back to the same line.
std::optional<std::int32_t> canonicalInt(std::string_view s) {
    std::int32_t n = 0;
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, n);
    if (ec != std::errc() || ptr != end || std::to_string(n) != s) {
        return std::nullopt;
    }
    return n;
}

std::optional<int> modeFromName(std::string_view name) {
    for (const int mode : {rounding::down, rounding::up, rounding::none}) {
        if (tapeModeName(mode) == name) {
            return mode;
        }
    }
    return std::nullopt;
}

} // namespace

std::string_view tapeModeName(int mode) {
    switch (mode) {
    case rounding::down:
        return "down";
    case rounding::up:
        return "up";
    default:
        return "none";
    }
}

std::string tapeCsvHeader() {
    return join(columns, ',', csvField);
}

std::string tapeCsvRow(const TapeRow& row) {
    return join(fields(row), ',', csvField);
}

std::string tapeTsvHeader() {
    return join(columns, '\t', plain);
}

std::string tapeTsvRow(const TapeRow& row) {
    // No field can hold a tab or a line end: keys, numbers and the forms.
    return join(fields(row), '\t', plain);
}

// One record per line, words separated by one blank:
//   row <key> <entry> <rounded> <unit> <mode> <result> <day minutes>
//   divider
// with the amounts in minutes and the mode as "down", "up" or "none".
std::string encodeTapeRecord(const TapeRecord& record) {
    if (std::holds_alternative<TapeDivider>(record)) {
        return "divider";
    }
    const TapeRow& row = std::get<TapeRow>(record);
    const char key = row.key == u'+' || row.key == u'-' ? static_cast<char>(row.key) : '=';
    return "row " + std::string(1, key) + ' ' + std::to_string(row.entry) + ' ' +
           std::to_string(row.rounded) + ' ' + std::to_string(row.unit) + ' ' +
           std::string(tapeModeName(row.mode)) + ' ' + std::to_string(row.result) + ' ' +
           std::to_string(row.dayMinutes);
}

std::optional<TapeRecord> decodeTapeRecord(std::string_view line) {
    if (line == "divider") {
        return TapeRecord{TapeDivider{}};
    }
    std::array<std::string_view, 8> words;
    std::size_t count = 0;
    for (std::size_t start = 0;;) {
        const std::size_t blank = line.find(' ', start);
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
    if (count != words.size() || words[0] != "row" || words[1].size() != 1 ||
        std::string_view("+-=").find(words[1][0]) == std::string_view::npos) {
        return std::nullopt;
    }
    const auto entry = canonicalInt(words[2]);
    const auto rounded = canonicalInt(words[3]);
    const auto unit = canonicalInt(words[4]);
    const auto mode = modeFromName(words[5]);
    const auto result = canonicalInt(words[6]);
    const auto day = canonicalInt(words[7]);
    if (!entry || !rounded || !unit || !mode || !result || !day || !TWorkTime::isDayLength(*day)) {
        return std::nullopt;
    }
    TapeRow row;
    row.key = static_cast<char16_t>(words[1][0]);
    row.entry = *entry;
    row.rounded = *rounded;
    row.unit = *unit;
    row.mode = *mode;
    row.result = *result;
    row.dayMinutes = *day;
    return TapeRecord{row};
}

} // namespace movrelta
