/*
 * Holds the one UserSettings value in force and keeps the window, the spoken calculator, the tape
 * keeper and the file in step with it. A change passes through show(), which compares it with
 * settings_ and tells only the parts it affects, then through save(). Saving can bring in what
 * another calculator kept, and that goes back through show() without a second save. A new tape
 * place alone skips show() on its way in. The day-length functions at the end turn minutes into an
 * hours and a minutes field and back.
 */
#include "ui/settings.h"

#include "ui/texts.h"
#include "worktime/errors.h"
#include "worktime/text.h"

#include <algorithm>
#include <utility>

namespace movrelta::ui {

// settings_ is loaded from file_, so file_ must stay declared before it in the class.
SettingsOwner::SettingsOwner(SettingsWindow& window, SpokenCalculator& spoken, TapeKeeper& tape,
                             std::string path)
    : window_(window), spoken_(spoken), tape_(tape), file_(std::move(path)),
      settings_(file_.load()) {
    // The defaults are what the window already shows; only changes cost.
    if (settings_.dayMinutes != TWorkTime::minutesPerDay) {
        spoken_.setDayMinutes(settings_.dayMinutes);
    }
    if (settings_.alwaysOnTop) {
        window_.keepAbove(true);
    }
    tape_.useSaving(settings_.keepTape);
    spoken_.setEnabled(settings_.speakResults);
    if (settings_.tapePlace) {
        window_.useTapePlace(*settings_.tapePlace, settings_.tapeScale);
    }
}

void SettingsOwner::show(const UserSettings& settings, bool ours) {
    if (settings.dayMinutes != settings_.dayMinutes) {
        spoken_.setDayMinutes(settings.dayMinutes);
    }
    if (settings.alwaysOnTop != settings_.alwaysOnTop) {
        window_.keepAbove(settings.alwaysOnTop);
    }
    if (settings.keepTape != settings_.keepTape) {
        // Switched by another calculator, which has already kept or
        // deleted the file: this one only follows.
        if (ours) {
            tape_.setSaving(settings.keepTape);
        } else {
            tape_.useSaving(settings.keepTape);
        }
    }
    if (settings.speakResults != settings_.speakResults) {
        spoken_.setEnabled(settings.speakResults);
    }
    if (settings.tapePlace &&
        (settings.tapePlace != settings_.tapePlace || settings.tapeScale != settings_.tapeScale)) {
        window_.useTapePlace(*settings.tapePlace, settings.tapeScale);
    }
    // Assigned only after the comparisons above, which need the old values, and before changed(),
    // so that a listener reading current() gets the new ones.
    settings_ = settings;
    if (changed) {
        changed();
    }
}

void SettingsOwner::apply(const UserSettings& settings) {
    show(settings, true);
    // Settings that cannot be kept stay in force for this run, and the
    // user is told at once.
    if (const FileFault fault = save(); fault != FileFault::none) {
        throw Error(settingsNotSavedText(file_.path(), fault));
    }
}

void SettingsOwner::applyChosen(const UserSettings& shown, const UserSettings& chosen) {
    apply(withSettingsChanged(settings_, shown, chosen));
}

void SettingsOwner::setAlwaysOnTop(bool on) {
    UserSettings settings = settings_;
    settings.alwaysOnTop = on;
    apply(settings);
}

void SettingsOwner::refresh() {
    if (const std::optional<UserSettings> kept = file_.changedSince(settings_)) {
        show(*kept, false);
    }
}

void SettingsOwner::keepTapePlace(const WindowPlace& place, std::int32_t scalePercent) {
    settings_.tapePlace = place;
    // Written straight to settings_: the window already has its tape there, so show() need not
    // place it again. The fault from save() is dropped.
    settings_.tapeScale = scalePercent;
    save();
}

FileFault SettingsOwner::save() {
    const FileFault fault = file_.save(settings_);
    // The file as it now stands: with what another calculator changed.
    if (fault == FileFault::none && file_.known() != settings_) {
        // Passed as not ours, so the tape keeper follows a switched keepTape through useSaving()
        // instead of setSaving().
        show(file_.known(), false);
    }
    return fault;
}

std::u16string settingsNotSavedText(const std::string& path, FileFault fault) {
    // Where the system names no folder there is no file to name.
    const std::u16string file = path.empty() ? u"" : u": " + fromUtf8(path);
    return fromUtf8(texts::settingsNotSaved) + file + u" (" + fromUtf8(faultText(fault)) + u")" +
           fromUtf8(texts::settingsHeldUntilClosed);
}

DayLengthFields DayLengthFields::of(std::int32_t dayMinutes) {
    DayLengthFields fields{dayMinutes / TWorkTime::minutesPerHour,
                           dayMinutes % TWorkTime::minutesPerHour};
    // Only the ends of the range are affected: 465 minutes give 7 and 45 unchanged, while a day of
    // 0 would give 0 hours and the smallest minutes allowed.
    fields.minutes = std::clamp(fields.minutes, minMinutes(fields.hours), maxMinutes(fields.hours));
    return fields;
}

int DayLengthFields::minMinutes(int hours) {
    return hours <= 0 ? TWorkTime::minDayMinutes : 0;
}

int DayLengthFields::maxMinutes(int hours) {
    return hours >= maxHours ? 0 : TWorkTime::minutesPerHour - 1;
}

std::int32_t DayLengthFields::dayMinutes() const {
    // The hours are clamped first because the minutes' range depends on them: 25 hours 30 minutes
    // becomes 24 hours, which leaves 0 minutes, so 1440.
    const int h = std::clamp(hours, 0, maxHours);
    const int m = std::clamp(minutes, minMinutes(h), maxMinutes(h));
    return std::clamp(h * TWorkTime::minutesPerHour + m, TWorkTime::minDayMinutes,
                      TWorkTime::maxDayMinutes);
}

} // namespace movrelta::ui
