// The settings a user chooses in the settings dialog and the context menu,
// kept between runs in an INI file in the user's configuration folder
// ($XDG_CONFIG_HOME/movrelta/movrelta.ini, ~/.config when unset). This file
// needs QtCore only, so the settings fuzz target reads files without a
// display. What the window sets up at every start (its position, the unit
// "15", round down, the input mode) is never kept here.
#pragma once

#include "worktime/forms.h"
#include "worktime/worktime.h"

#include <QString>
#include <cstdint>

namespace movrelta {

struct UserSettings {
    std::int32_t dayMinutes = TWorkTime::minutesPerDay;
    AmountForm copyForm = AmountForm::dhm;
    bool alwaysOnTop = false;
    // The tape helper's "keep the tape" switch belongs here.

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
