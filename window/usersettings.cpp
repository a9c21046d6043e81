#include "window/usersettings.h"

#include "window/form1.h"
#include "window/frame.h"
#include "worktime/errors.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRect>
#include <QString>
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

TUserSettings::TUserSettings(TForm1& form)
    : form_(form), file_(userSettingsPath()), settings_(file_.load()) {
    // The defaults are what the window already shows; only changes cost.
    if (settings_.dayMinutes != TWorkTime::minutesPerDay) {
        form_.calculator()->setDayMinutes(settings_.dayMinutes);
    }
    applyAlwaysOnTop(form_, settings_.alwaysOnTop);
    TTape& tape = form_.tape();
    tape.useSaving(settings_.keepTape);
    if (const std::optional<WindowPlace>& place = settings_.tapePlace) {
        tape.setKeptPlace(QRect(place->x, place->y, place->width, place->height));
    }
    tape.keepPlace = [this](const QRect& place) {
        settings_.tapePlace = WindowPlace{place.x(), place.y(), place.width(), place.height()};
        // The window's place is worth no error box: a place that cannot be
        // kept is simply not there at the next start.
        save();
    };
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &form_,
                     [this](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive) {
                             refresh();
                         }
                     });
}

void TUserSettings::show(const UserSettings& settings, bool ours) {
    if (settings.dayMinutes != settings_.dayMinutes) {
        form_.calculator()->setDayMinutes(settings.dayMinutes);
    }
    applyAlwaysOnTop(form_, settings.alwaysOnTop);
    if (settings.keepTape != settings_.keepTape) {
        // Switched by another calculator, which has already kept or
        // deleted the file: this one only follows.
        if (ours) {
            form_.tape().setSaving(settings.keepTape);
        } else {
            form_.tape().useSaving(settings.keepTape);
        }
    }
    if (const std::optional<WindowPlace>& place = settings.tapePlace;
        place && place != settings_.tapePlace) {
        form_.tape().setKeptPlace(QRect(place->x, place->y, place->width, place->height));
    }
    settings_ = settings;
    if (changed) {
        changed();
    }
}

void TUserSettings::apply(const UserSettings& settings) {
    show(settings, true);
    if (const FileFault fault = save(); fault != FileFault::none) {
        throw Error(
            QStringLiteral("設定を保存できません: %1 (%2)。この設定は電卓を閉じるまで有効です")
                .arg(QDir::toNativeSeparators(QFile::decodeName(file_.path().c_str())),
                     QString::fromStdString(faultText(fault)))
                .toStdU16String());
    }
}

void TUserSettings::refresh() {
    if (const std::optional<UserSettings> kept = file_.changedSince(settings_)) {
        show(*kept, false);
    }
}

FileFault TUserSettings::save() {
    const FileFault fault = file_.save(settings_);
    // The file as it now stands: with what another calculator changed.
    if (fault == FileFault::none && file_.known() != settings_) {
        show(file_.known(), false);
    }
    return fault;
}

} // namespace movrelta
