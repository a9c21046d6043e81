#include "store/settings.h"

#include "store/ini.h"
#include "worktime/text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <string>
#include <thread>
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
constexpr std::string_view speakResultsKey = "speakResults";

// The names of the scaling's roundings in the file.
constexpr std::array<std::pair<ScaleRounding, std::string_view>, 3> scaleRoundingNames{
    {{ScaleRounding::down, "down"}, {ScaleRounding::halfUp, "halfup"}, {ScaleRounding::up, "up"}}};
constexpr std::string_view tapeXKey = "tapeX";
constexpr std::string_view tapeYKey = "tapeY";
constexpr std::string_view tapeWidthKey = "tapeWidth";
constexpr std::string_view tapeHeightKey = "tapeHeight";
constexpr std::string_view tapeScaleKey = "tapeScale";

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

using Values = IniValues;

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

// Text as an editor or QSettings writes it: UTF-8 with no control
// characters but tabs and line ends. Anything else (a NUL, stray bytes) is
// damage, not a note to keep.
bool isPlainText(std::string_view text) {
    const std::optional<std::u32string> decoded = decodeUtf8(text);
    return decoded && std::none_of(decoded->begin(), decoded->end(), [](char32_t c) {
               return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f;
           });
}

bool isPlaceKey(std::string_view key) {
    return key == tapeXKey || key == tapeYKey || key == tapeWidthKey || key == tapeHeightKey ||
           key == tapeScaleKey;
}

const char* boolText(bool value) {
    return value ? "true" : "false";
}

// The keys of `settings` with their values, in the order QSettings writes
// them.
std::vector<IniChange> entries(const UserSettings& settings) {
    // Each setting is written only while it differs from its default: a
    // file made for one change holds that change alone, and a setting back
    // at its default leaves the file.
    const UserSettings defaults;
    std::vector<IniChange> entries;
    if (settings.alwaysOnTop != defaults.alwaysOnTop) {
        entries.push_back({std::string(alwaysOnTopKey), boolText(settings.alwaysOnTop)});
    }
    if (settings.copyForm != defaults.copyForm) {
        entries.push_back({std::string(copyFormKey), std::string(formName(settings.copyForm))});
    }
    if (settings.dayMinutes != defaults.dayMinutes) {
        entries.push_back({std::string(dayMinutesKey), std::to_string(settings.dayMinutes)});
    }
    if (settings.keepTape != defaults.keepTape) {
        entries.push_back({std::string(keepTapeKey), boolText(settings.keepTape)});
    }
    if (settings.scaleRounding != ScaleRounding::halfUp) {
        for (const auto& [mode, word] : scaleRoundingNames) {
            if (mode == settings.scaleRounding) {
                entries.push_back({std::string(scaleRoundingKey), std::string(word)});
            }
        }
    }
    if (settings.scaleUnit != 1) {
        entries.push_back({std::string(scaleUnitKey), std::to_string(settings.scaleUnit)});
    }
    if (!settings.speakResults) {
        entries.push_back({std::string(speakResultsKey), boolText(false)});
    }
    if (const std::optional<WindowPlace>& place = settings.tapePlace) {
        entries.push_back({std::string(tapeHeightKey), std::to_string(place->height)});
        if (settings.tapeScale != 100) {
            entries.push_back({std::string(tapeScaleKey), std::to_string(settings.tapeScale)});
        }
        entries.push_back({std::string(tapeWidthKey), std::to_string(place->width)});
        entries.push_back({std::string(tapeXKey), std::to_string(place->x)});
        entries.push_back({std::string(tapeYKey), std::to_string(place->y)});
    }
    return entries;
}

// The file's folder, made where missing.
FileFault makeFolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of(pathSeparator() == '/' ? "/" : "\\/");
    if (slash != std::string::npos && slash > 0) {
        return makeDirectories(path.substr(0, slash));
    }
    return FileFault::none;
}

// How long a save waits for another program to let go of the lock, and
// how often it looks. A window's save holds it for a few milliseconds, one
// on a slow network folder for longer; the save runs on the window's
// thread, so it waits no longer than a pause the user can bear, and says
// that the setting was not kept when the lock is still held.
constexpr std::chrono::milliseconds lockPatience{2000};
constexpr std::chrono::milliseconds lockPause{10};

} // namespace

bool isOurSettingsText(std::string_view text) {
    return text.size() <= maxSettingsFileBytes &&
           text.find_first_of("@\\") == std::string_view::npos;
}

UserSettings readSettingsText(std::string_view fileText) {
    if (!isOurSettingsText(fileText)) {
        return {};
    }
    const Values values = iniGeneralValues(fileText);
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
    if (settings.tapePlace) {
        settings.tapeScale = readInteger(values, tapeScaleKey, [](std::int64_t percent) {
                                 return percent >= 25 && percent <= 1000;
                             }).value_or(100);
    }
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
    settings.speakResults = text(values, speakResultsKey) != std::string_view("false");
    return settings;
}

std::string settingsText(const UserSettings& settings) {
    std::string text = "[General]\n";
    for (const IniChange& entry : entries(settings)) {
        text.append(entry.key).append("=").append(*entry.value).append("\n");
    }
    return text;
}

std::optional<std::string> settingsTextChanged(std::string_view text, const UserSettings& from,
                                               const UserSettings& to) {
    if (!isOurSettingsText(text) || !isPlainText(text)) {
        return std::nullopt;
    }
    const std::vector<IniChange> before = entries(from);
    const std::vector<IniChange> after = entries(to);
    const auto among = [](const std::vector<IniChange>& list, const std::string& key) {
        return std::find_if(list.begin(), list.end(),
                            [&](const IniChange& e) { return e.key == key; });
    };
    std::vector<IniChange> changes;
    for (const IniChange& entry : after) {
        const auto was = among(before, entry.key);
        if (was == before.end() || was->value != entry.value) {
            changes.push_back(entry);
        }
    }
    // A key written only for a value other than its default (the place's
    // four, the scaling's rounding) goes when the setting is back there.
    for (const IniChange& entry : before) {
        if (among(after, entry.key) == after.end()) {
            changes.push_back({entry.key, std::nullopt});
        }
    }
    // The four keys of a place are written together, so none is left from
    // another place.
    if (to.tapePlace && (from.tapePlace != to.tapePlace || from.tapeScale != to.tapeScale)) {
        std::erase_if(changes, [](const IniChange& c) { return isPlaceKey(c.key); });
        for (const IniChange& entry : after) {
            if (isPlaceKey(entry.key)) {
                changes.push_back(entry);
            }
        }
        for (const IniChange& entry : before) {
            if (isPlaceKey(entry.key) && among(after, entry.key) == after.end()) {
                changes.push_back({entry.key, std::nullopt});
            }
        }
    }
    return withIniChanges(text, changes);
}

UserSettings withSettingsChanged(UserSettings settings, const UserSettings& from,
                                 const UserSettings& to) {
    const auto take = [&](auto UserSettings::*setting) {
        if (from.*setting != to.*setting) {
            settings.*setting = to.*setting;
        }
    };
    take(&UserSettings::dayMinutes);
    take(&UserSettings::copyForm);
    take(&UserSettings::alwaysOnTop);
    take(&UserSettings::keepTape);
    take(&UserSettings::tapePlace);
    take(&UserSettings::tapeScale);
    take(&UserSettings::scaleUnit);
    take(&UserSettings::scaleRounding);
    take(&UserSettings::speakResults);
    return settings;
}

UserSettings readUserSettingsFile(const std::string& path) {
    const FileBytes file = readRegularFile(path, maxSettingsFileBytes);
    if (file.fault != FileFault::none) {
        return {};
    }
    return readSettingsText(file.bytes);
}

FileFault writeUserSettingsFile(const std::string& path, const UserSettings& settings) {
    if (const FileFault fault = makeFolderOf(path); fault != FileFault::none) {
        return fault;
    }
    return replaceFile(path, settingsText(settings));
}

std::string userSettingsPath() {
    const std::string folder = userConfigDirectory();
    return folder.empty() ? std::string() : folder + pathSeparator() + "movrelta.ini";
}

SettingsFile::SettingsFile(std::string path) : path_(std::move(path)) {}

const UserSettings& SettingsFile::load() {
    if (!path_.empty()) {
        // New files of saves that were never renamed: their windows were
        // killed while writing. Only while no other window saves, and only
        // where a save has been (and made the lock file).
        FileLock lock(path_ + ".lock");
        if (pathExists(path_ + ".lock") && lock.tryLock()) {
            removeLeftoverCopies(path_);
        }
    }
    FileBytes file = readRegularFile(path_, maxSettingsFileBytes);
    text_.reset();
    if (file.fault == FileFault::none) {
        text_ = std::move(file.bytes);
    }
    known_ = text_ ? readSettingsText(*text_) : UserSettings{};
    return known_;
}

FileFault SettingsFile::save(const UserSettings& wanted) {
    if (path_.empty()) {
        return FileFault::noFolder;
    }
    if (const FileFault fault = makeFolderOf(path_); fault != FileFault::none) {
        return fault;
    }
    // Where no lock file can be made the save goes on: the write says
    // what is wrong. A lock another program does not let go is waited for
    // a moment only; the file is then left alone, since that program
    // would write over this change with what it read before.
    FileLock lock(path_ + ".lock");
    const auto deadline = std::chrono::steady_clock::now() + lockPatience;
    while (!lock.tryLock() && lock.opened()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return FileFault::locked;
        }
        std::this_thread::sleep_for(lockPause);
    }
    FileBytes file = readRegularFile(path_, maxSettingsFileBytes);
    std::optional<std::string> changed;
    if (file.fault == FileFault::none) {
        changed = settingsTextChanged(file.bytes, known_, wanted);
        if (changed && *changed == file.bytes) {
            known_ = readSettingsText(file.bytes);
            text_ = std::move(file.bytes);
            return FileFault::none;
        }
    }
    // A file that is missing, not ours or cannot be changed in place is
    // written anew.
    std::string bytes = changed ? std::move(*changed) : settingsText(wanted);
    if (const FileFault fault = replaceFile(path_, bytes); fault != FileFault::none) {
        return fault;
    }
    known_ = readSettingsText(bytes);
    text_ = std::move(bytes);
    return FileFault::none;
}

std::optional<UserSettings> SettingsFile::changedSince(const UserSettings& shown) {
    FileBytes file = readRegularFile(path_, maxSettingsFileBytes);
    std::optional<std::string> text;
    if (file.fault == FileFault::none) {
        text = std::move(file.bytes);
    }
    if (text == text_) {
        return std::nullopt;
    }
    const UserSettings now = text ? readSettingsText(*text) : UserSettings{};
    const UserSettings result = withSettingsChanged(shown, known_, now);
    known_ = now;
    text_ = std::move(text);
    return result;
}

} // namespace movrelta
