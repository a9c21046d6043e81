// Feeds arbitrary bytes to the window's settings reader as the user's
// settings file: whatever the file holds, every setting comes back within
// its range, and settings written back read the same.
#include "window/usersettings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// Qt warns about some of what it meets in a damaged file; that is expected.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// A file in a folder of their own, memory-backed where there is such a
// folder (creating and syncing files on a disk would be most of the time
// spent), removed when the run ends.
struct Files {
    Files() {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                       : QDir::tempPath();
        folder =
            base +
            QStringLiteral("/movrelta-settings-fuzz-%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(folder);
        damaged = folder + QStringLiteral("/damaged.ini");
        qInstallMessageHandler(quiet);
    }
    ~Files() { QDir(folder).removeRecursively(); }

    QString folder;
    QString damaged;
};

// QSettings keeps the files it has read and reads one again only when its
// size or time stamp changed, so each version gets a time stamp of its own.
void touch(const QString& path) {
    static qint64 stamps = 0;
    QFile file(path);
    check(file.open(QIODevice::ReadWrite));
    check(file.setFileTime(QDateTime::fromMSecsSinceEpoch(++stamps, Qt::UTC),
                           QFileDevice::FileModificationTime));
}

movrelta::UserSettings readFile(const QString& path) {
    touch(path);
    return movrelta::readUserSettingsFile(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Files files;

    {
        QFile file(files.damaged);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const movrelta::UserSettings settings = readFile(files.damaged);
    check(settings.dayMinutes >= movrelta::TWorkTime::minDayMinutes &&
          settings.dayMinutes <= movrelta::TWorkTime::maxDayMinutes);
    bool knownForm = false;
    for (const movrelta::AmountForm form : movrelta::allAmountForms) {
        knownForm = knownForm || form == settings.copyForm;
    }
    check(knownForm);

    // Written over the damaged file, as the window does at the next change.
    check(movrelta::writeUserSettingsFile(files.damaged, settings));
    check(readFile(files.damaged) == settings);
    return 0;
}
