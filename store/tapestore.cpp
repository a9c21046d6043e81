#include "store/tapestore.h"

#include <chrono>
#include <thread>

namespace movrelta {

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

// Held around every touch of the file; let go when its holder dies. Taking
// it is best effort: a window stopped while holding it must not stop the
// others from keeping their tape.
class TapeStore::Lock {
public:
    explicit Lock(const std::string& directory) : lock_(directory + pathSeparator() + "tape.lock") {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!lock_.tryLock() && lock_.opened() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

private:
    FileLock lock_;
};

TapeStore::TapeStore(std::string directory) : directory_(std::move(directory)) {}

std::string TapeStore::defaultDirectory() {
    return userDataDirectory();
}

std::string TapeStore::filePath() const {
    return directory_ + pathSeparator() + "tape";
}

bool TapeStore::ensureDirectory() {
    if (makeDirectories(directory_) == FileFault::none) {
        return true;
    }
    error_ = "テープを保存するフォルダー " + directory_ + " を作れません";
    return false;
}

std::vector<TapeRecord> TapeStore::load() {
    error_.clear();
    if (!pathExists(filePath())) {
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
    if (const FileFault fault = appendToFile(filePath(), tapeFileLine(record));
        fault != FileFault::none) {
        return saveFailed(fault);
    }
    if (std::holds_alternative<TapeRow>(record)) {
        ++fileRows_;
    }
    return true;
}

bool TapeStore::compact() {
    const std::optional<TapeFileContents> contents = readFile();
    return contents ? writeWhole(contents->records) : error_.empty();
}

std::optional<TapeFileContents> TapeStore::readFile() {
    const FileBytes file = readRegularFile(filePath(), maxFileBytes);
    if (file.fault == FileFault::missing) {
        return TapeFileContents{};
    }
    if (file.fault == FileFault::none) {
        TapeFileContents contents = readTapeFile(file.bytes);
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

bool TapeStore::remove() {
    error_.clear();
    Lock lock(directory_);
    if (removeFile(filePath()) != FileFault::none) {
        error_ = "テープのファイル " + filePath() + " を消せません";
        return false;
    }
    fileRows_ = 0;
    return true;
}

// Callers have made the folder (or found the file in it) already.
bool TapeStore::writeWhole(const std::vector<TapeRecord>& records) {
    if (const FileFault fault = replaceFile(filePath(), tapeFileText(records));
        fault != FileFault::none) {
        return saveFailed(fault);
    }
    fileRows_ = rowsIn(records);
    return true;
}

bool TapeStore::saveFailed(FileFault fault) {
    error_ = "テープを保存できません（" + filePath() + ": " + faultText(fault) + "）";
    return false;
}

void TapeStore::moveAside() {
    const std::string stamp = localTimeStamp();
    std::string aside = filePath() + ".damaged-" + stamp;
    for (int n = 2; pathExists(aside); ++n) {
        aside = filePath() + ".damaged-" + stamp + "-" + std::to_string(n);
    }
    if (renameFile(filePath(), aside) == FileFault::none) {
        damagedPath_ = aside;
        return;
    }
    if (removeFile(filePath()) == FileFault::none) {
        return;
    }
    error_ = "テープのファイル " + filePath() + " を読めず、よけることもできません";
}

} // namespace movrelta
