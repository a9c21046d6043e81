#include "window/usersettings.h"

#include "window/form1.h"
#include "window/frame.h"

#include <QRect>
#include <QWindow>

namespace movrelta {

namespace {

void applyAlwaysOnTop(QWidget& window, bool on) {
    if (!canKeepAbove()) {
        return;
    }
    Qt::WindowFlags flags = window.windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == on) {
        return;
    }
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (QWindow* handle = window.windowHandle()) {
        // Setting the widget's flags would replace its native window (a new
        // X window, hidden and shown again); the platform window can change
        // the hint in place.
        window.overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        window.setWindowFlags(flags);
    }
}

} // namespace

TUserSettings::TUserSettings(TForm1& form) : form_(form), settings_(loadUserSettings()) {
    // The defaults are what the window already shows; only changes cost.
    if (settings_.dayMinutes != TWorkTime::minutesPerDay) {
        form_.calculator()->setDayMinutes(settings_.dayMinutes);
    }
    applyAlwaysOnTop(form_, settings_.alwaysOnTop);
    TTape& tape = form_.tape();
    tape.useSaving(settings_.keepTape);
    if (const std::optional<WindowPlace>& place = settings_.tapePlace) {
        tape.keptPlace = QRect(place->x, place->y, place->width, place->height);
    }
    tape.keepPlace = [this](const QRect& place) {
        settings_.tapePlace = WindowPlace{place.x(), place.y(), place.width(), place.height()};
        save();
    };
}

void TUserSettings::apply(const UserSettings& settings) {
    if (settings.dayMinutes != settings_.dayMinutes) {
        form_.calculator()->setDayMinutes(settings.dayMinutes);
    }
    applyAlwaysOnTop(form_, settings.alwaysOnTop);
    if (settings.keepTape != settings_.keepTape) {
        form_.tape().setSaving(settings.keepTape);
    }
    settings_ = settings;
    if (changed) {
        changed();
    }
    save();
}

void TUserSettings::save() {
    // A file that cannot be written leaves the settings in force for this
    // run only.
    saveUserSettings(settings_);
}

} // namespace movrelta
