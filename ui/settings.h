// The user's settings as they take effect in a window: read at start,
// where the ones that show at start are applied (the working-day length,
// always on top, テープを保存する, 結果を読み上げる and the tape window's
// place); the settings dialog and the context menu change them through
// apply(), which applies only what changed and keeps the changed ones in
// the file at once. What another calculator keeps there is taken over when
// this one becomes active again (refresh()) and whenever this one saves,
// so the window shows what is kept. Also the rules of the settings
// dialog's day-length fields, hours and minutes.
#pragma once

#include "calc/calculator.h"
#include "store/settings.h"
#include "store/tapekeeper.h"
#include "ui/speech.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace movrelta::ui {

// What only the window does with a setting.
class SettingsWindow {
public:
    // Keeps the calculator window above the others, or no longer; nothing
    // where the desktop does not allow it.
    virtual void keepAbove(bool on) = 0;
    // Opens the tape window at `place` from now on: the place kept at the
    // last run, or one another calculator kept since, at a scale of
    // `scalePercent`.
    virtual void useTapePlace(const WindowPlace& place, std::int32_t scalePercent) = 0;

protected:
    ~SettingsWindow() = default;
};

class SettingsOwner {
public:
    // Reads the settings file at `path` (the user's own: userSettingsPath())
    // and applies what differs from what the window shows at start.
    SettingsOwner(SettingsWindow& window, SpokenCalculator& spoken, TapeKeeper& tape,
                  std::string path = userSettingsPath());

    SettingsOwner(const SettingsOwner&) = delete;
    SettingsOwner& operator=(const SettingsOwner&) = delete;

    const UserSettings& current() const { return settings_; }
    // The calculator the settings apply to, as the keys drive it and say
    // each step.
    SpokenCalculator& spoken() { return spoken_; }
    // Makes `settings` take effect now (only what changed) and keeps the
    // changed ones for the next start. Throws Error naming the file and the
    // reason when they cannot be kept; they hold all the same until the
    // calculator is closed.
    void apply(const UserSettings& settings);
    // What a dialog opened on `shown` chose: only what was changed in it
    // is applied, since another calculator may have changed the rest while
    // it was open.
    void applyChosen(const UserSettings& shown, const UserSettings& chosen);
    void setAlwaysOnTop(bool on);
    // Takes over what another calculator changed in the file since it was
    // last read or written.
    void refresh();

    // The tape window's place kept from an earlier run, and keeping a new
    // one: a place that cannot be kept is worth no error box, it is simply
    // not there at the next start.
    const std::optional<WindowPlace>& tapePlace() const { return settings_.tapePlace; }
    std::int32_t tapeScale() const { return settings_.tapeScale; }
    void keepTapePlace(const WindowPlace& place, std::int32_t scalePercent = 100);

    // After every change, for what shows a setting (the menu's check mark).
    std::function<void()> changed;

private:
    // Makes `settings` take effect, without keeping them: this window's
    // own (`ours`) or taken over from the file.
    void show(const UserSettings& settings, bool ours);
    // What went wrong keeping the settings; FileFault::none when kept.
    FileFault save();

    SettingsWindow& window_;
    SpokenCalculator& spoken_;
    TapeKeeper& tape_;
    SettingsFile file_;
    UserSettings settings_;
};

// The message when the settings cannot be kept in `path` (UTF-8) for `fault`.
std::u16string settingsNotSavedText(const std::string& path, FileFault fault);

// The settings dialog's day length: an hours field and a minutes field,
// every choice they allow a day of minDayMinutes to maxDayMinutes.
struct DayLengthFields {
    // The hours field's range.
    static constexpr int maxHours = TWorkTime::maxDayMinutes / TWorkTime::minutesPerHour;

    // The fields for a day of `dayMinutes`.
    static DayLengthFields of(std::int32_t dayMinutes);
    // The minutes field's range beside `hours` hours: no minutes beside 24
    // hours, at least one beside none.
    static int minMinutes(int hours);
    static int maxMinutes(int hours);

    // The day the fields make, back in minutes; out-of-range fields are
    // taken to the nearest day they allow.
    std::int32_t dayMinutes() const;

    int hours = 0;
    int minutes = 0;
};

} // namespace movrelta::ui
