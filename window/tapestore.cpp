#include "window/tapestore.h"

#include "calc/tapefile.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <optional>
#include <string_view>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace movrelta {

QString fileErrorText(QFileDevice::FileError error) {
    switch (error) {
    case QFileDevice::PermissionsError:
        return QStringLiteral("書き込みの許可がありません");
    case QFileDevice::ResourceError:
        return QStringLiteral("ディスクの空きが足りません");
    case QFileDevice::OpenError:
        return QStringLiteral("ファイルを開けません。フォルダーがないか、許可がありません");
    case QFileDevice::RenameError:
        return QStringLiteral("書いたファイルを所定の名前に置けません");
    case QFileDevice::ReadError:
        return QStringLiteral("読み込みに失敗しました");
    default:
        return QStringLiteral("書き込みに失敗しました。ディスクの空きが足りないかもしれません");
    }
}

QString replaceFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // QSaveFile takes a short write (a full disk, a file size limit) for
    // success: the size on disk is checked before the rename.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        file.size() != bytes.size()) {
        const QFileDevice::FileError error = file.error();
        file.cancelWriting();
        return fileErrorText(error);
    }
    if (!file.commit()) {
        return fileErrorText(file.error());
    }
    return {};
}

namespace {

std::size_t rowsIn(const std::vector<TapeRecord>& records) {
    std::size_t rows = 0;
    for (const TapeRecord& record : records) {
        if (std::holds_alternative<TapeRow>(record)) {
            ++rows;
        }
    }
    return rows;
}

} // namespace

// Held around every touch of the file. On Unix an flock(2) on "tape.lock",
// which costs a system call and is let go when its holder dies; QLockFile
// elsewhere (it syncs the lock file to disk, milliseconds a row). Taking it
// is best effort: a window stopped while holding it must not stop the
// others from keeping their tape.
class TapeStore::Lock {
public:
    explicit Lock(const QString& directory) {
        const QString path = directory + QStringLiteral("/tape.lock");
#if defined(Q_OS_UNIX)
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            return;
        }
        QDeadlineTimer deadline(2000);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR) &&
               !deadline.hasExpired()) {
            QThread::usleep(500);
        }
#else
        file_.emplace(path);
        file_->tryLock(2000);
#endif
    }
    ~Lock() {
#if defined(Q_OS_UNIX)
        if (fd_ >= 0) {
            ::close(fd_); // lets the lock go
        }
#endif
    }

    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
#if defined(Q_OS_UNIX)
    int fd_ = -1;
#else
    std::optional<QLockFile> file_;
#endif
};

TapeStore::TapeStore(QString directory) : directory_(std::move(directory)) {}

QString TapeStore::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/movrelta");
}

QString TapeStore::filePath() const {
    return directory_ + QStringLiteral("/tape");
}

bool TapeStore::ensureDirectory() {
    if (QDir().mkpath(directory_)) {
        return true;
    }
    error_ = QStringLiteral("テープを保存するフォルダー %1 を作れません").arg(directory_);
    return false;
}

namespace {

// The whole file; nullopt when it cannot be read or is far too large to be
// a tape. A missing file is an empty tape.
std::optional<QByteArray> readWhole(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        return QByteArray();
    }
    if (!file.open(QIODevice::ReadOnly) || file.size() > TapeStore::maxFileBytes) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

} // namespace

std::vector<TapeRecord> TapeStore::load() {
    error_.clear();
    if (!QFileInfo::exists(filePath())) {
        fileRows_ = 0;
        return {};
    }
    Lock lock(directory_);
    std::optional<TapeFileContents> read = readFile();
    if (!read) {
        return {};
    }
    TapeFileContents& contents = *read;
    fileRows_ = contents.rows;
    // A line cut short would spoil the next one appended after it.
    if (contents.tornTail || fileRows_ >= tapeRowLimit + compactMargin) {
        writeWhole(contents.records);
    }
    return std::move(contents.records);
}

bool TapeStore::append(const TapeRecord& record) {
    error_.clear();
    if (!ensureDirectory()) {
        return false;
    }
    Lock lock(directory_);
    if (fileRows_ >= tapeRowLimit + compactMargin && !compact()) {
        return false;
    }
    QFile file(filePath());
    const QByteArray line = QByteArray::fromStdString(tapeFileLine(record));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        return saveFailed(fileErrorText(file.error()));
    }
    const qint64 written = file.write(line);
    if (written != line.size()) {
        const QString reason = fileErrorText(file.error());
        // Take back a partial line, which would spoil the next one.
        if (written > 0) {
            file.resize(file.size() - written);
        }
        return saveFailed(reason);
    }
    if (std::holds_alternative<TapeRow>(record)) {
        ++fileRows_;
    }
    return true;
}

bool TapeStore::compact() {
    const std::optional<TapeFileContents> contents = readFile();
    return contents ? writeWhole(contents->records) : error_.isEmpty();
}

std::optional<TapeFileContents> TapeStore::readFile() {
    const std::optional<QByteArray> bytes = readWhole(filePath());
    if (bytes) {
        TapeFileContents contents = readTapeFile(view(*bytes));
        if (!contents.damaged) {
            return contents;
        }
    }
    // Unreadable or not a tape: kept aside under a name that says so.
    moveAside();
    fileRows_ = 0;
    return std::nullopt;
}

bool TapeStore::rewrite(const std::vector<TapeRecord>& records) {
    error_.clear();
    if (!ensureDirectory()) {
        return false;
    }
    Lock lock(directory_);
    return writeWhole(records);
}

bool TapeStore::replaceRows(const std::vector<TapeRow>& before, const std::vector<TapeRow>& after,
                            const std::vector<TapeRecord>& whole) {
    error_.clear();
    if (!ensureDirectory()) {
        return false;
    }
    Lock lock(directory_);
    std::optional<TapeFileContents> contents = readFile();
    if (contents && replaceTapeRows(contents->records, before, after)) {
        return writeWhole(contents->records);
    }
    return error_.isEmpty() && writeWhole(whole);
}

bool TapeStore::remove() {
    error_.clear();
    Lock lock(directory_);
    QFile file(filePath());
    if (file.exists() && !file.remove()) {
        error_ = QStringLiteral("テープのファイル %1 を消せません").arg(filePath());
        return false;
    }
    fileRows_ = 0;
    return true;
}

// Callers have made the folder (or found the file in it) already.
bool TapeStore::writeWhole(const std::vector<TapeRecord>& records) {
    const QString failure =
        replaceFile(filePath(), QByteArray::fromStdString(tapeFileText(records)));
    if (!failure.isEmpty()) {
        return saveFailed(failure);
    }
    fileRows_ = rowsIn(records);
    return true;
}

bool TapeStore::saveFailed(const QString& reason) {
    error_ = QStringLiteral("テープを保存できません（%1: %2）").arg(filePath(), reason);
    return false;
}

void TapeStore::moveAside() {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = filePath() + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n) {
        aside = filePath() + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    }
    if (QFile::rename(filePath(), aside)) {
        damagedPath_ = aside;
        return;
    }
    if (QFile::remove(filePath())) {
        return;
    }
    error_ = QStringLiteral("テープのファイル %1 を読めず、よけることもできません").arg(filePath());
}

} // namespace movrelta
