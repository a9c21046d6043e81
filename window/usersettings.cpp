#include "window/usersettings.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <optional>
#include <string_view>

namespace movrelta {

namespace {

const QString dayMinutesKey = QStringLiteral("dayMinutes");
const QString copyFormKey = QStringLiteral("copyForm");
const QString alwaysOnTopKey = QStringLiteral("alwaysOnTop");
const QString keepTapeKey = QStringLiteral("keepTape");
const QString tapeXKey = QStringLiteral("tapeX");
const QString tapeYKey = QStringLiteral("tapeY");
const QString tapeWidthKey = QStringLiteral("tapeWidth");
const QString tapeHeightKey = QStringLiteral("tapeHeight");

// Far beyond any screen; a place outside is not one a window had.
constexpr int maxPlace = 1000000;

// Far more than the few lines this program writes.
constexpr qint64 maxFileSize = 64 * 1024;

// QSettings decodes a value written as "@Variant(...)" (or spelt with
// escapes such as "\x40") from binary, and a damaged or hostile one can ask
// for gigabytes, which would stop the program at start. This program writes
// plain words and numbers only, so a file with "@" or "\" in it, or a large
// one, is not ours and none of its values is read.
bool isOurs(QFile& file) {
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray content = file.read(maxFileSize + 1);
    return content.size() <= maxFileSize && !content.contains('@') && !content.contains('\\');
}

// A value read from the file is text; one this process wrote keeps its type
// until the file is read again. A value with commas is a list, not ours.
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

bool readKeepTape(const QSettings& store) {
    // On unless switched off in so many words.
    return text(store, keepTapeKey) != QStringLiteral("false");
}

// A whole number in [low, high] written in ASCII digits, "-" first for a
// negative one.
std::optional<std::int32_t> readInteger(const QSettings& store, const QString& key, int low,
                                        int high) {
    const std::optional<QString> value = text(store, key);
    if (!value || value->isEmpty()) {
        return std::nullopt;
    }
    for (qsizetype i = 0; i < value->size(); ++i) {
        const QChar c = value->at(i);
        if (!(c >= u'0' && c <= u'9') && !(i == 0 && c == u'-' && value->size() > 1)) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const int number = value->toInt(&ok);
    if (!ok || number < low || number > high) {
        return std::nullopt;
    }
    return number;
}

std::int32_t readDayMinutes(const QSettings& store) {
    return readInteger(store, dayMinutesKey, TWorkTime::minDayMinutes, TWorkTime::maxDayMinutes)
        .value_or(TWorkTime::minutesPerDay);
}

std::optional<WindowPlace> readTapePlace(const QSettings& store) {
    const auto x = readInteger(store, tapeXKey, -maxPlace, maxPlace);
    const auto y = readInteger(store, tapeYKey, -maxPlace, maxPlace);
    const auto width = readInteger(store, tapeWidthKey, 1, maxPlace);
    const auto height = readInteger(store, tapeHeightKey, 1, maxPlace);
    if (!x || !y || !width || !height) {
        return std::nullopt;
    }
    return WindowPlace{*x, *y, *width, *height};
}

} // namespace

UserSettings readUserSettingsFile(const QString& path) {
    QFile file(path);
    if (!file.exists() || !isOurs(file)) {
        return {};
    }
    const QSettings store(path, QSettings::IniFormat);
    UserSettings settings;
    settings.dayMinutes = readDayMinutes(store);
    settings.copyForm = readCopyForm(store);
    settings.alwaysOnTop = readAlwaysOnTop(store);
    settings.keepTape = readKeepTape(store);
    settings.tapePlace = readTapePlace(store);
    return settings;
}

bool writeUserSettingsFile(const QString& path, const UserSettings& settings) {
    {
        // QSettings reads a file before it writes it; one that is not ours
        // is not read but replaced.
        QFile file(path);
        if (file.exists() && !isOurs(file)) {
            file.close();
            file.remove();
        }
    }
    QSettings store(path, QSettings::IniFormat);
    // Only our keys: a stray value kept from a damaged file could make the
    // file one that is not ours.
    store.clear();
    store.setValue(dayMinutesKey, settings.dayMinutes);
    const std::string_view name = formName(settings.copyForm);
    store.setValue(copyFormKey,
                   QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    store.setValue(alwaysOnTopKey, settings.alwaysOnTop);
    store.setValue(keepTapeKey, settings.keepTape);
    if (const std::optional<WindowPlace>& place = settings.tapePlace) {
        store.setValue(tapeXKey, place->x);
        store.setValue(tapeYKey, place->y);
        store.setValue(tapeWidthKey, place->width);
        store.setValue(tapeHeightKey, place->height);
    }
    store.sync();
    // A damaged file that was rewritten still reports its format error.
    return store.status() != QSettings::AccessError;
}

QString userSettingsPath() {
    // The folder QSettings uses for the user scope on this platform, worked
    // out without QSettings, which would read the file on the way.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/movrelta/movrelta.ini");
}

UserSettings loadUserSettings() {
    return readUserSettingsFile(userSettingsPath());
}

bool saveUserSettings(const UserSettings& settings) {
    return writeUserSettingsFile(userSettingsPath(), settings);
}

} // namespace movrelta
