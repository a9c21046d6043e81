// TUserSettings: the user's settings (store/settings.h) as they take effect
// in the window. Read once at start, where the ones that show at start are
// applied (the working-day length, always-on-top, テープを保存する and the
// tape window's place); the settings dialog and the context menu change
// them through apply(), which keeps them in the file at once.
#pragma once

#include "store/settings.h"

#include <functional>

namespace movrelta {

class TForm1;

class TUserSettings {
public:
    explicit TUserSettings(TForm1& form);

    TUserSettings(const TUserSettings&) = delete;
    TUserSettings& operator=(const TUserSettings&) = delete;

    const UserSettings& current() const { return settings_; }
    // Makes `settings` take effect now and keeps them for the next start.
    void apply(const UserSettings& settings);

    // After every apply(), for what shows a setting (the menu's check mark).
    std::function<void()> changed;

private:
    void save();

    TForm1& form_;
    UserSettings settings_;
};

} // namespace movrelta
