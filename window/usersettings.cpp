#include "window/usersettings.h"

#include <QSettings>
#include <QString>
#include <QVariant>
#include <optional>
#include <string_view>

namespace movrelta {

namespace {

const QString dayMinutesKey = QStringLiteral("dayMinutes");
const QString copyFormKey = QStringLiteral("copyForm");
const QString alwaysOnTopKey = QStringLiteral("alwaysOnTop");

QSettings userStore() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("movrelta"),
                     QStringLiteral("movrelta"));
}

// A value read from the file is text; one this process wrote keeps its type
// until the file is read again. A value with commas is a list and one
// written as "@Variant(...)" may be anything; neither is ours.
std::optional<QString> text(const QSettings& store, const QString& key) {
    const QVariant value = store.value(key);
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::Bool:
        return value.toString().trimmed();
    default:
        return std::nullopt;
    }
}

std::int32_t readDayMinutes(const QSettings& store) {
    const std::optional<QString> value = text(store, dayMinutesKey);
    if (!value || value->isEmpty()) {
        return TWorkTime::minutesPerDay;
    }
    for (const QChar c : *value) {
        if (c < u'0' || c > u'9') {
            return TWorkTime::minutesPerDay;
        }
    }
    bool ok = false;
    const int minutes = value->toInt(&ok);
    if (!ok || minutes < TWorkTime::minDayMinutes || minutes > TWorkTime::maxDayMinutes) {
        return TWorkTime::minutesPerDay;
    }
    return minutes;
}

AmountForm readCopyForm(const QSettings& store) {
    const std::optional<QString> value = text(store, copyFormKey);
    if (!value) {
        return AmountForm::dhm;
    }
    return formFromName(value->toStdString()).value_or(AmountForm::dhm);
}

bool readAlwaysOnTop(const QSettings& store) {
    // Only the two words QSettings writes; anything else is not a choice.
    return text(store, alwaysOnTopKey) == QStringLiteral("true");
}

} // namespace

UserSettings readUserSettings(const QSettings& store) {
    UserSettings settings;
    settings.dayMinutes = readDayMinutes(store);
    settings.copyForm = readCopyForm(store);
    settings.alwaysOnTop = readAlwaysOnTop(store);
    return settings;
}

void writeUserSettings(QSettings& store, const UserSettings& settings) {
    store.setValue(dayMinutesKey, settings.dayMinutes);
    const std::string_view name = formName(settings.copyForm);
    store.setValue(copyFormKey,
                   QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    store.setValue(alwaysOnTopKey, settings.alwaysOnTop);
}

UserSettings loadUserSettings() {
    QSettings store = userStore();
    // The user's file only: no system-wide defaults under /etc/xdg.
    store.setFallbacksEnabled(false);
    return readUserSettings(store);
}

bool saveUserSettings(const UserSettings& settings) {
    QSettings store = userStore();
    store.setFallbacksEnabled(false);
    writeUserSettings(store, settings);
    store.sync();
    // A damaged file that was replaced reports its format error still.
    return store.status() != QSettings::AccessError;
}

} // namespace movrelta
