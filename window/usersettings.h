// TUserSettings: the user's settings (store/settings.h) as they take effect
// in the window. Read at start, where the ones that show at start are
// applied (the working-day length, always-on-top, テープを保存する and the
// tape window's place); the settings dialog and the context menu change
// them through apply(), which keeps the changed ones in the file at once.
// What another calculator keeps there is taken over when this one becomes
// active again and whenever this one saves, so the window shows what is
// kept.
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
    // Throws Error naming the file and the reason when they cannot be
    // kept; they hold all the same until the calculator is closed.
    void apply(const UserSettings& settings);

    // After every change, for what shows a setting (the menu's check mark).
    std::function<void()> changed;

    // Takes over what another calculator changed in the file since.
    void refresh();

private:
    // Makes `settings` take effect, without keeping them: this window's
    // own (`ours`) or taken over from the file.
    void show(const UserSettings& settings, bool ours);
    // What went wrong keeping the settings; FileFault::none when kept.
    FileFault save();

    TForm1& form_;
    SettingsFile file_;
    UserSettings settings_;
};

} // namespace movrelta
