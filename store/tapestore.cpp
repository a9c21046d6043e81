// The kept tape's error texts stand here, beside the code that meets them;
// every other text a window shows is in ui/texts.h.
#include "store/tapestore.h"

#include <limits>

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

// Held for one call; let go when its holder ends, dies included.
class TapeStore::Lock {
public:
    explicit Lock(const std::string& directory)
        : lock_(directory + pathSeparator() + "tape.lock") {}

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
    // Where the system names no folder for the user's files there is none
    // to make, nor to name in the message.
    if (directory_.empty()) {
        error_ = "テープを保存できません: " + faultText(FileFault::noFolder);
        return false;
    }
    if (makeDirectories(directory_) == FileFault::none) {
        return true;
    }
    error_ = "テープを保存するフォルダー " + directory_ + " を作れません";
    return false;
}

bool TapeStore::begin(Lock& lock) {
    error_.clear();
    damagedPath_.clear();
    busy_ = false;
    if (lock.lock_.tryLock()) {
        // Where the tape is a link, the file it leads to is read and
        // written in place for the whole call, so the link stays.
        target_ = linkTarget(filePath());
        return true;
    }
    if (lock.lock_.opened()) {
        busy_ = true;
    } else {
        error_ = "テープのロック " + directory_ + pathSeparator() + "tape.lock を作れません";
    }
    return false;
}

template <typename Work> bool TapeStore::withLock(Work&& work) {
    error_.clear();
    busy_ = false;
    if (!ensureDirectory()) {
        return false;
    }
    Lock lock(directory_);
    return begin(lock) && work();
}

std::optional<std::vector<TapeRecord>> TapeStore::load() {
    error_.clear();
    busy_ = false;
    lead_.reset();
    if (directory_.empty() || !pathExists(filePath())) {
        fileRows_ = 0;
        return std::vector<TapeRecord>{};
    }
    Lock lock(directory_);
    if (!begin(lock)) {
        if (busy_) {
            return std::nullopt;
        }
        // No lock to be had here (a read-only folder): the file is read,
        // but nothing is written, mended or moved.
        const FileBytes file = readRegularFile(filePath(), maxFileBytes);
        const TapeFileContents contents = readTapeFile(file.bytes);
        if (file.fault != FileFault::none || contents.damaged) {
            return std::vector<TapeRecord>{};
        }
        fileRows_ = contents.rows;
        lead_ = contents.lead;
        return contents.records;
    }
    // New files of rewrites that were never renamed: their windows were
    // killed while writing.
    removeLeftoverCopies(filePath());
    std::optional<TapeFileContents> read = readFile();
    if (!read) {
        return std::vector<TapeRecord>{};
    }
    TapeFileContents& contents = *read;
    fileRows_ = contents.rows;
    lead_ = contents.lead;
    mendTail(contents);
    if (fileRows_ >= tapeRowLimit + compactMargin) {
        writeWhole(contents.records, contents.lead);
    }
    return std::move(contents.records);
}

bool TapeStore::append(const TapeRecord& record) {
    return append(std::vector<TapeRecord>{record});
}

bool TapeStore::append(const std::vector<TapeRecord>& records) {
    return withLock([&] {
        if (fileRows_ >= tapeRowLimit + compactMargin && !compact()) {
            return false;
        }
        std::string lines;
        for (const TapeRecord& record : records) {
            lines += tapeFileLine(record);
        }
        FileFault fault = appendToFile(target_, lines);
        if (fault == FileFault::unended) {
            // Changed since it was read (a window killed while writing, an
            // editor): its last line is looked at as at start, and cut,
            // ended or set aside with the file before the rows are added.
            std::optional<TapeFileContents> contents = readFile();
            if (!contents && !error_.empty()) {
                return false;
            }
            if (contents) {
                fileRows_ = contents->rows;
                if (!mendTail(*contents)) {
                    return false;
                }
            }
            fault = appendToFile(target_, lines, contents && contents->unended);
        }
        if (fault != FileFault::none) {
            return saveFailed(fault);
        }
        fileRows_ += rowsIn(records);
        return true;
    });
}

bool TapeStore::compact() {
    const std::optional<TapeFileContents> contents = readFile();
    return contents ? writeWhole(contents->records, contents->lead) : error_.empty();
}

bool TapeStore::mendTail(const TapeFileContents& contents) {
    // A line cut short would spoil the next one appended after it; cut in
    // place, it needs neither space for a copy nor a writable folder.
    if (contents.tornTail) {
        if (const FileFault fault = cutPartialLine(target_, readBytes_); fault != FileFault::none) {
            return saveFailed(fault);
        }
    }
    return true;
}

std::optional<TapeFileContents> TapeStore::readFile(std::size_t keepRows) {
    const FileBytes file = readRegularFile(target_, maxFileBytes);
    readBytes_ = file.bytes.size();
    if (file.fault == FileFault::missing && !pathExists(filePath())) {
        return TapeFileContents{};
    }
    if (file.fault == FileFault::none) {
        TapeFileContents contents = readTapeFile(file.bytes, keepRows);
        if (!contents.damaged) {
            return contents;
        }
    }
    // Unreadable or not a tape: kept aside under a name that says so.
    moveAside();
    fileRows_ = 0;
    return std::nullopt;
}

bool TapeStore::rewrite(const std::vector<TapeRecord>& records,
                        const std::optional<TapeLead>& lead) {
    return withLock([&] { return writeWhole(records, lead); });
}

bool TapeStore::adopt(const std::vector<TapeRecord>& records, const std::optional<TapeLead>& lead) {
    return withLock([&] {
        std::vector<TapeRecord> all;
        std::optional<TapeLead> allLead;
        if (std::optional<TapeFileContents> kept = readFile()) {
            all = std::move(kept->records);
            allLead = kept->lead;
        } else if (!error_.empty()) {
            return false; // neither readable nor to be set aside: left alone
        }
        const std::size_t keptRows = rowsIn(all);
        if (keptRows == 0) {
            all.clear();
            allLead = lead;
        }
        if (!all.empty() && !records.empty() && std::holds_alternative<TapeRow>(all.back()) &&
            std::holds_alternative<TapeRow>(records.front())) {
            all.emplace_back(TapeDivider{});
        }
        all.insert(all.end(), records.begin(), records.end());
        // The newest rows within the limit, read back as a load would.
        TapeFileContents newest = readTapeFile(tapeFileText(all, allLead));
        // None of the file's rows among them: the first calculation is the
        // one `records` begin with, which lost what `lead` tells.
        if (keptRows > 0 && rowsIn(newest.records) == rowsIn(records)) {
            newest.lead = lead;
        }
        return writeWhole(newest.records, newest.lead);
    });
}

bool TapeStore::changeCalculation(const std::vector<TapeRow>& copy,
                                  const std::optional<TapeRow>& anchor, const CalculationWork& work,
                                  const std::optional<TapeLead>& lead) {
    return withLock([&] {
        // The whole file: a calculation the list shows only the last rows
        // of may still be whole here.
        std::optional<TapeFileContents> contents =
            readFile(std::numeric_limits<std::size_t>::max());
        if (!contents) {
            if (!error_.empty()) {
                return false;
            }
            contents.emplace(); // set aside as damaged: a fresh tape
        }
        std::vector<TapeRecord>& records = contents->records;
        const std::vector<std::size_t> at = findCalculation(records, copy);
        std::vector<TapeRow> standing;
        for (const std::size_t i : at) {
            standing.push_back(std::get<TapeRow>(records[i]));
        }
        std::optional<std::size_t> after;
        if (copy.empty() && anchor) {
            for (std::size_t i = records.size(); i-- > 0;) {
                if (const TapeRow* row = std::get_if<TapeRow>(&records[i]);
                    row && *row == *anchor) {
                    after = i;
                    break;
                }
            }
        }
        // Only the file's first calculation can have lost rows the file no
        // longer holds.
        const bool first = !at.empty() && at.front() == 0;
        const std::vector<TapeRow> changed = work(standing, first ? contents->lead : std::nullopt);
        if (at.empty() && !copy.empty()) {
            return true; // nothing of it there: nothing to write
        }
        replaceTapeRowsAt(records, at, changed, after);
        // What the first calculation's lost rows left stays with it as
        // long as it stands first; a calculation put back in front of it
        // brings its own.
        std::optional<TapeLead> fileLead = contents->lead;
        if (at.empty() && !after && !changed.empty()) {
            fileLead = lead;
        } else if (first && changed.empty()) {
            fileLead.reset();
        }
        return writeWhole(records, fileLead);
    });
}

bool TapeStore::remove() {
    error_.clear();
    busy_ = false;
    if (directory_.empty() || !pathExists(filePath())) {
        fileRows_ = 0;
        return true;
    }
    Lock lock(directory_);
    if (!begin(lock)) {
        return false;
    }
    // A link stays, and goes on leading to the same file, now empty: the
    // rows are gone, and keeping switched on again writes there.
    if (target_ != filePath()) {
        return writeWhole({}, std::nullopt);
    }
    if (removeFile(filePath()) != FileFault::none) {
        error_ = "テープのファイル " + filePath() + " を消せません";
        return false;
    }
    fileRows_ = 0;
    return true;
}

// Callers have made the folder (or found the file in it) already.
bool TapeStore::writeWhole(const std::vector<TapeRecord>& records,
                           const std::optional<TapeLead>& lead) {
    if (const FileFault fault = replaceFile(target_, tapeFileText(records, lead));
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
    // The link itself, where the tape is one: what it leads to is not
    // ours to move, and the fresh tape is a file of its own.
    target_ = filePath();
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
