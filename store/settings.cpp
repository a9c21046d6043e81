#include "store/settings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace movrelta {

namespace {

constexpr std::string_view dayMinutesKey = "dayMinutes";
constexpr std::string_view copyFormKey = "copyForm";
constexpr std::string_view alwaysOnTopKey = "alwaysOnTop";
constexpr std::string_view keepTapeKey = "keepTape";
constexpr std::string_view scaleRoundingKey = "scaleRounding";
constexpr std::string_view scaleUnitKey = "scaleUnit";

// The names of the scaling's roundings in the file.
constexpr std::array<std::pair<ScaleRounding, std::string_view>, 3> scaleRoundingNames{
    {{ScaleRounding::down, "down"}, {ScaleRounding::halfUp, "halfup"}, {ScaleRounding::up, "up"}}};
constexpr std::string_view tapeXKey = "tapeX";
constexpr std::string_view tapeYKey = "tapeY";
constexpr std::string_view tapeWidthKey = "tapeWidth";
constexpr std::string_view tapeHeightKey = "tapeHeight";

// The INI text as QSettings reads it, reduced to what this program can
// meet in a file with no "@" and no "\": lines, ";" comments, sections,
// keys with %XX escapes and values with quotes and commas. A value with a
// comma outside quotes is a list, which no setting of ours is.
class IniReader {
public:
    explicit IniReader(std::string_view text) : text_(text) {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
            text_.remove_prefix(3);
        }
    }

    // Every key of the top-level section ("[General]" or before any
    // section) with its value; nullopt for a list. A key met again
    // replaces the earlier value.
    std::map<std::string, std::optional<std::string>, std::less<>> values() {
        std::map<std::string, std::optional<std::string>, std::less<>> found;
        bool topLevel = true;
        Line line;
        while (next(line)) {
            const std::string_view text = text_.substr(line.start, line.length);
            if (text.front() == '[') {
                std::size_t close = text.find(']');
                if (close == std::string_view::npos) {
                    close = text.size();
                }
                const std::string_view name = trimmed(text.substr(1, close - 1));
                topLevel = equalsIgnoringCase(name, "general");
                continue;
            }
            if (!topLevel || line.equals == std::string_view::npos) {
                continue;
            }
            const std::string_view key = trimmed(text.substr(0, line.equals - line.start));
            std::string name;
            if (!unescapeKey(key, name)) {
                continue;
            }
            found[name] = unescapeValue(text.substr(line.equals - line.start + 1));
        }
        return found;
    }

private:
    struct Line {
        std::size_t start = 0;
        std::size_t length = 0;
        std::size_t equals = std::string_view::npos;
    };

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    static std::string_view trimmed(std::string_view text) {
        const auto space = [](char c) {
            return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
        };
        while (!text.empty() && space(text.front())) {
            text.remove_prefix(1);
        }
        while (!text.empty() && space(text.back())) {
            text.remove_suffix(1);
        }
        return text;
    }

    static bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
        if (text.size() != lower.size()) {
            return false;
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c =
                text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
            if (c != lower[i]) {
                return false;
            }
        }
        return true;
    }

    // The next line: leading white space and line ends skipped, a ";"
    // outside quotes ends it, a line end inside quotes does not; comment
    // lines are passed over.
    bool next(Line& line) {
        std::size_t i = pos_;
        while (i < text_.size() && isSpace(text_[i])) {
            ++i;
        }
        line.start = i;
        line.equals = std::string_view::npos;
        bool inQuotes = false;
        while (i < text_.size()) {
            const char c = text_[i++];
            if (c == '=') {
                if (line.equals == std::string_view::npos) {
                    line.equals = i - 1;
                }
            } else if (c == '\n' || c == '\r') {
                if (i == line.start + 1) {
                    ++line.start;
                } else if (!inQuotes) {
                    --i;
                    break;
                }
            } else if (c == '"') {
                inQuotes = !inQuotes;
            } else if (c == ';') {
                if (i == line.start + 1) {
                    while (i < text_.size() && text_[i] != '\n' && text_[i] != '\r') {
                        ++i;
                    }
                    while (i < text_.size() && isSpace(text_[i])) {
                        ++i;
                    }
                    line.start = i;
                } else if (!inQuotes) {
                    --i;
                    break;
                }
            }
        }
        pos_ = i;
        line.length = i - line.start;
        return line.length > 0;
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    }

    // "%XX" and "%UXXXX" stand for a character; a key that comes out
    // other than ASCII is none of ours (false).
    static bool unescapeKey(std::string_view key, std::string& name) {
        for (std::size_t i = 0; i < key.size();) {
            if (key[i] != '%' || i + 1 == key.size()) {
                name += key[i++];
                continue;
            }
            std::size_t first = i + 1;
            std::size_t digits = 2;
            if (key[first] == 'U') {
                ++first;
                digits = 4;
            }
            unsigned value = 0;
            bool ok = first + digits <= key.size();
            for (std::size_t d = 0; ok && d < digits; ++d) {
                const int digit = hexDigit(key[first + d]);
                ok = digit >= 0;
                value = value * 16 + static_cast<unsigned>(digit < 0 ? 0 : digit);
            }
            if (!ok) {
                name += '%';
                ++i;
                continue;
            }
            if (value == 0 || value > 0x7f) {
                return false;
            }
            name += static_cast<char>(value);
            i = first + digits;
        }
        for (const char c : name) {
            if (static_cast<unsigned char>(c) > 0x7f) {
                return false;
            }
        }
        return true;
    }

    static void chopTrailingSpaces(std::string& text, std::size_t limit) {
        while (text.size() > limit && (text.back() == ' ' || text.back() == '\t')) {
            text.pop_back();
        }
    }

    // Quotes taken away (what is inside kept as it is), spaces and tabs
    // around an unquoted value dropped; nullopt for a list.
    static std::optional<std::string> unescapeValue(std::string_view value) {
        std::string result;
        bool isList = false;
        bool inQuotes = false;
        bool quoted = false;
        std::size_t i = 0;
        std::size_t chopLimit = 0;
        const auto skipSpaces = [&] {
            while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) {
                ++i;
            }
            chopLimit = result.size();
        };
        skipSpaces();
        while (i < value.size()) {
            const char c = value[i];
            if (c == '"') {
                ++i;
                quoted = true;
                inQuotes = !inQuotes;
                if (!inQuotes) {
                    skipSpaces();
                }
            } else if (c == ',' && !inQuotes) {
                isList = true;
                result.clear();
                quoted = false;
                ++i;
                skipSpaces();
            } else {
                std::size_t j = i + 1;
                while (j < value.size() && value[j] != '"' && value[j] != ',') {
                    ++j;
                }
                result.append(value.substr(i, j - i));
                i = j;
            }
        }
        if (isList) {
            return std::nullopt;
        }
        if (!quoted) {
            chopTrailingSpaces(result, chopLimit);
        }
        return result;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// The length in bytes of a white-space character at the start of `text`,
// 0 for none: ASCII white space and the Unicode spaces and line
// separators, as Qt trims them.
std::size_t spaceAt(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const auto byte = [&](std::size_t i) {
        return static_cast<unsigned char>(text[i]);
    };
    const unsigned char c = byte(0);
    if (c == ' ' || (c >= 0x09 && c <= 0x0d)) {
        return 1;
    }
    if (c == 0xC2 && text.size() >= 2 && (byte(1) == 0x85 || byte(1) == 0xA0)) {
        return 2;
    }
    if (text.size() < 3) {
        return 0;
    }
    const unsigned code = (c & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
    if ((c & 0xF0u) != 0xE0u || (byte(1) & 0xC0u) != 0x80u || (byte(2) & 0xC0u) != 0x80u) {
        return 0;
    }
    const bool space = code == 0x1680 || (code >= 0x2000 && code <= 0x200A) || code == 0x2028 ||
                       code == 0x2029 || code == 0x202F || code == 0x205F || code == 0x3000;
    return space ? 3 : 0;
}

std::string_view trimmedText(std::string_view text) {
    while (const std::size_t n = spaceAt(text)) {
        text.remove_prefix(n);
    }
    // From the end: the last one, two or three bytes.
    for (bool again = true; again;) {
        again = false;
        for (std::size_t n = 1; n <= 3 && n <= text.size(); ++n) {
            if (spaceAt(text.substr(text.size() - n)) == n) {
                text.remove_suffix(n);
                again = true;
                break;
            }
        }
    }
    return text;
}

using Values = std::map<std::string, std::optional<std::string>, std::less<>>;

// The value of a key as text, trimmed; nullopt when missing or a list.
std::optional<std::string_view> text(const Values& values, std::string_view key) {
    const auto found = values.find(key);
    if (found == values.end() || !found->second) {
        return std::nullopt;
    }
    return trimmedText(*found->second);
}

// A whole number written in ASCII digits, "-" first for a negative one,
// that `fits`.
std::optional<std::int32_t> readInteger(const Values& values, std::string_view key,
                                        bool (*fits)(std::int64_t)) {
    const std::optional<std::string_view> value = text(values, key);
    if (!value || value->empty()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < value->size(); ++i) {
        const char c = (*value)[i];
        if (!(c >= '0' && c <= '9') && !(i == 0 && c == '-' && value->size() > 1)) {
            return std::nullopt;
        }
    }
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
    if (error != std::errc() || end != value->data() + value->size() || !fits(number)) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(number);
}

bool isPlace(std::int64_t n) {
    return n >= -maxWindowPlace && n <= maxWindowPlace;
}

bool isSize(std::int64_t n) {
    return n >= 1 && n <= maxWindowPlace;
}

std::optional<WindowPlace> readTapePlace(const Values& values) {
    const auto x = readInteger(values, tapeXKey, isPlace);
    const auto y = readInteger(values, tapeYKey, isPlace);
    const auto width = readInteger(values, tapeWidthKey, isSize);
    const auto height = readInteger(values, tapeHeightKey, isSize);
    if (!x || !y || !width || !height) {
        return std::nullopt;
    }
    return WindowPlace{*x, *y, *width, *height};
}

void line(std::string& text, std::string_view key, std::string_view value) {
    text.append(key).append("=").append(value).append("\n");
}

} // namespace

WindowPlace fitWindowPlace(const WindowPlace& place, const WindowPlace& area,
                           const WindowPlace& minimum, std::int32_t frameWidth,
                           std::int32_t frameHeight) {
    // In 64 bits: a kept place may be far outside, a size huge.
    const auto fit = [](std::int64_t at, std::int64_t size, std::int64_t low, std::int64_t room,
                        std::int64_t frame, std::int64_t least) {
        const std::int64_t most = std::max<std::int64_t>(room - frame, 1);
        size =
            std::clamp<std::int64_t>(size, std::min(std::max<std::int64_t>(least, 1), most), most);
        at = std::clamp<std::int64_t>(at, low, std::max(low, low + room - (size + frame)));
        return std::pair{static_cast<std::int32_t>(at), static_cast<std::int32_t>(size)};
    };
    const auto [x, width] =
        fit(place.x, place.width, area.x, area.width, frameWidth, minimum.width);
    const auto [y, height] =
        fit(place.y, place.height, area.y, area.height, frameHeight, minimum.height);
    return {x, y, width, height};
}

UserSettings readSettingsText(std::string_view fileText) {
    if (fileText.size() > maxSettingsFileBytes ||
        fileText.find_first_of("@\\") != std::string_view::npos) {
        return {};
    }
    const Values values = IniReader(fileText).values();
    UserSettings settings;
    settings.dayMinutes = readInteger(values, dayMinutesKey, TWorkTime::isDayLength)
                              .value_or(TWorkTime::minutesPerDay);
    if (const auto form = text(values, copyFormKey)) {
        settings.copyForm = formFromName(std::string(*form)).value_or(AmountForm::dhm);
    }
    // Only the two words QSettings writes; anything else is not a choice.
    settings.alwaysOnTop = text(values, alwaysOnTopKey) == std::string_view("true");
    // On unless switched off in so many words.
    settings.keepTape = text(values, keepTapeKey) != std::string_view("false");
    settings.tapePlace = readTapePlace(values);
    settings.scaleUnit = readInteger(values, scaleUnitKey, [](std::int64_t unit) {
                             return unit >= 1 && unit <= maxScaleUnit;
                         }).value_or(1);
    if (const auto name = text(values, scaleRoundingKey)) {
        for (const auto& [mode, word] : scaleRoundingNames) {
            if (*name == word) {
                settings.scaleRounding = mode;
            }
        }
    }
    return settings;
}

std::string settingsText(const UserSettings& settings) {
    std::string text = "[General]\n";
    line(text, alwaysOnTopKey, settings.alwaysOnTop ? "true" : "false");
    line(text, copyFormKey, formName(settings.copyForm));
    line(text, dayMinutesKey, std::to_string(settings.dayMinutes));
    line(text, keepTapeKey, settings.keepTape ? "true" : "false");
    // Written once chosen: a file from before reads and writes the same.
    if (settings.scaleRounding != ScaleRounding::halfUp) {
        for (const auto& [mode, word] : scaleRoundingNames) {
            if (mode == settings.scaleRounding) {
                line(text, scaleRoundingKey, word);
            }
        }
    }
    if (settings.scaleUnit != 1) {
        line(text, scaleUnitKey, std::to_string(settings.scaleUnit));
    }
    if (const std::optional<WindowPlace>& place = settings.tapePlace) {
        line(text, tapeHeightKey, std::to_string(place->height));
        line(text, tapeWidthKey, std::to_string(place->width));
        line(text, tapeXKey, std::to_string(place->x));
        line(text, tapeYKey, std::to_string(place->y));
    }
    return text;
}

UserSettings readUserSettingsFile(const std::string& path) {
    const FileBytes file = readRegularFile(path, maxSettingsFileBytes);
    if (file.fault != FileFault::none) {
        return {};
    }
    return readSettingsText(file.bytes);
}

FileFault writeUserSettingsFile(const std::string& path, const UserSettings& settings) {
    const std::size_t slash = path.find_last_of(pathSeparator() == '/' ? "/" : "\\/");
    if (slash != std::string::npos && slash > 0) {
        if (const FileFault fault = makeDirectories(path.substr(0, slash));
            fault != FileFault::none) {
            return fault;
        }
    }
    return replaceFile(path, settingsText(settings));
}

std::string userSettingsPath() {
    return userConfigDirectory() + pathSeparator() + "movrelta.ini";
}

UserSettings loadUserSettings() {
    return readUserSettingsFile(userSettingsPath());
}

FileFault saveUserSettings(const UserSettings& settings) {
    return writeUserSettingsFile(userSettingsPath(), settings);
}

} // namespace movrelta
