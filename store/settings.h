// The settings a user chooses in the settings dialog and the context menu,
// kept between runs in an INI file in the user's settings folder
// ($XDG_CONFIG_HOME/movrelta/movrelta.ini, ~/.config when unset;
// %APPDATA%\Movrelta\movrelta.ini on Windows). What a window sets up at
// every start (its position, the unit "15", round down, the input mode) is
// never kept here; the tape window's place is.
//
// The file is plain INI text under "[General]", one key a line, in the
// form Qt's QSettings reads and writes, so files written by earlier
// versions of the window read the same.
#pragma once

#include "store/files.h"
#include "worktime/forms.h"
#include "worktime/scale.h"
#include "worktime/worktime.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace movrelta {

// Where a window was: its frame's top left corner and its size.
struct WindowPlace {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

struct UserSettings {
    std::int32_t dayMinutes = TWorkTime::minutesPerDay;
    AmountForm copyForm = AmountForm::dhm;
    bool alwaysOnTop = false;
    // テープを保存する: the tape is kept in the user's data folder.
    bool keepTape = true;
    // The tape window's place, once it has been moved or closed.
    std::optional<WindowPlace> tapePlace = std::nullopt;
    // The rounding last chosen in 結果の計算…; written only once it differs
    // from these.
    std::int32_t scaleUnit = 1;
    ScaleRounding scaleRounding = ScaleRounding::halfUp;

    friend bool operator==(const UserSettings&, const UserSettings&) = default;
};

// Far more than the few lines this program writes: a larger file is not
// ours and none of its values is read.
inline constexpr std::size_t maxSettingsFileBytes = 64 * 1024;
// Far beyond any screen; a place outside is not one a window had.
inline constexpr std::int32_t maxWindowPlace = 1000000;

// `place` (a window's frame position and its size inside the frame)
// moved and, where it must be, shrunk so that the window with its frame
// (`frameWidth` and `frameHeight` beyond the size) lies within `area`, the
// available part of the screen it lands on, and is at least `minimum`
// (unless the area itself is smaller).
WindowPlace fitWindowPlace(const WindowPlace& place, const WindowPlace& area,
                           const WindowPlace& minimum, std::int32_t frameWidth = 0,
                           std::int32_t frameHeight = 0);

// The settings in the text of a settings file. A value that is missing,
// of another type or out of range is taken as its default, and so is every
// value of a text that is not one this program could have written: one
// larger than maxSettingsFileBytes or with "@" or "\" in it (QSettings
// would decode such values from binary). Nothing here fails.
UserSettings readSettingsText(std::string_view text);
// The whole file for `settings`, keys in the order QSettings writes them.
std::string settingsText(const UserSettings& settings);

// Reads a settings file: one that is missing, unreadable or not a regular
// file gives the defaults.
UserSettings readUserSettingsFile(const std::string& path);
// Writes `settings` as the whole file, its folder made first where
// missing; what went wrong otherwise.
FileFault writeUserSettingsFile(const std::string& path, const UserSettings& settings);

// The user's own file. It is small and read once, at start.
std::string userSettingsPath();
UserSettings loadUserSettings();
// FileFault::none when kept; the settings still apply to this run.
FileFault saveUserSettings(const UserSettings& settings);

} // namespace movrelta
