// The settings a user chooses in the settings dialog and the context menu,
// kept between runs in an INI file in the user's configuration folder
// ($XDG_CONFIG_HOME/movrelta/movrelta.ini, ~/.config when unset). This file
// needs QtCore only, so the settings fuzz target reads files without a
// display. What the window sets up at every start (its position, the unit
// "15", round down, the input mode) is never kept here; the tape window's
// place is.
#pragma once

#include "worktime/forms.h"
#include "worktime/worktime.h"

#include <QString>
#include <cstdint>
#include <optional>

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

    friend bool operator==(const UserSettings&, const UserSettings&) = default;
};

// Reads a settings file. A value that is missing, of another type or out of
// range is taken as its default, and so is every value of a file that is
// not one this program could have written (see usersettings.cpp); nothing
// here fails.
UserSettings readUserSettingsFile(const QString& path);
// Writes `settings` as the whole file. False when it could not be written.
bool writeUserSettingsFile(const QString& path, const UserSettings& settings);

// The user's own file. It is small and read once, at start.
QString userSettingsPath();
UserSettings loadUserSettings();
// False when the file could not be written; the settings still apply to
// this run.
bool saveUserSettings(const UserSettings& settings);

} // namespace movrelta
