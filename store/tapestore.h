// Keeps the tape in the user's data folder ($XDG_DATA_HOME/movrelta/tape,
// %LOCALAPPDATA%\Movrelta\tape on Windows), one encoded record a line
// (calc/tapefile.h).
//
// Every record is appended as one whole-line write to a file opened for
// appending and closed again, so a crash or a kill loses at most the line
// being written, and two windows appending at once interleave whole lines.
// A last line cut short by such a crash (the start of a record after whole
// lines) is cut off in place before the next line is appended, so no
// record is ever glued to a fragment; a whole record without its line end
// (an editor that writes none) is kept and ended first; a file whose last
// line is neither is not a tape (below). The
// file is rewritten (a new file renamed over the old one) only to compact
// it once it holds tapeRowLimit + compactMargin rows, to clear it, and to
// change one calculation, read and written under one hold of the lock.
// What the rows a rewrite leaves out of the first calculation it keeps
// left goes with that calculation's first line (calc/tapefile.h), so it is
// worked out from the same start after the next load. A
// lock on "tape.lock" beside it is held around every read, append and
// rewrite, so no window appends to a file another one is replacing; it is
// never waited for: while another window holds it every call returns at
// once with busy() set, and the caller tries again later. Each window
// counts only its own appends, so with n windows the file may reach
// tapeRowLimit + n * compactMargin rows before one of them compacts it.
// Only a regular file is read, never more than maxFileBytes of it; one
// that cannot be read or is not a tape (a folder, a pipe, a device) is
// renamed "tape.damaged-<time>" and a fresh tape starts.
//
// Where "tape" is a symbolic link, the file it leads to is read, appended
// to and rewritten in place (the new file beside it), so the link stays
// and goes on leading to the tape; one that is set aside is the link
// itself, and the fresh tape is a file of its own. The new file of a
// rewrite that a kill stopped before its rename is removed at the next
// load.
//
// Nothing here throws: a failure is remembered in `error()`.
#pragma once

#include "calc/tape.h"
#include "calc/tapefile.h"
#include "store/files.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace movrelta {

class TapeStore {
public:
    // Rows the file may grow beyond the limit before it is compacted.
    static constexpr std::size_t compactMargin = 2000;
    // A larger file is not a tape this program wrote.
    static constexpr std::size_t maxFileBytes = 16 * 1024 * 1024;

    // The store in `directory`; created on the first write.
    explicit TapeStore(std::string directory);

    // The user's data folder for this program.
    static std::string defaultDirectory();

    std::string filePath() const;

    // The last tapeRowLimit rows of the file; nullopt when busy or failed.
    std::optional<std::vector<TapeRecord>> load();
    // What came before the first calculation the last load gave, when it
    // lost its first rows: to that load, or to a rewrite before it.
    const std::optional<TapeLead>& lead() const { return lead_; }
    bool append(const TapeRecord& record);
    // Several records in one write (a pasted list's rows).
    bool append(const std::vector<TapeRecord>& records);
    // Replaces the file's contents (empty: clears it); `lead` is what the
    // rows before the first calculation of `records` left, when it has
    // lost its first rows.
    bool rewrite(const std::vector<TapeRecord>& records, const std::optional<TapeLead>& lead = {});
    // A calculation changed in the file as it stands now, under the lock:
    // `work` is given the file's rows of the calculation `copy` (a
    // window's copy of its rows; findCalculation), empty where the file
    // holds none of them, with what the rows before them that the file no
    // longer holds left (nullopt: the file holds it whole), and gives what
    // they become; every other record stays. With `copy` empty, what
    // `work` gives is put back as a calculation of its own after the last
    // row in the file equal to `anchor` (none: at the start, with `lead`
    // for what came before it). What `work` throws passes through, nothing
    // written.
    using CalculationWork = std::function<std::vector<TapeRow>(
        const std::vector<TapeRow>& rows, const std::optional<TapeLead>& lead)>;
    bool changeCalculation(const std::vector<TapeRow>& copy, const std::optional<TapeRow>& anchor,
                           const CalculationWork& work, const std::optional<TapeLead>& lead = {});
    // Keeping starts again with `records` (テープを保存する switched on):
    // a tape already in the file is kept and `records` follow it; what is
    // not a tape is set aside first, as at start. `lead` is what came
    // before the first calculation of `records`, when it lost its first
    // rows.
    bool adopt(const std::vector<TapeRecord>& records, const std::optional<TapeLead>& lead = {});
    // Deletes the file; where it is a link, empties the file it leads to.
    bool remove();

    // The last call failed only because another window holds the lock.
    bool busy() const { return busy_; }
    // The last failure, for the user (UTF-8); empty when the last call
    // succeeded or was busy.
    const std::string& error() const { return error_; }
    // Where the last call moved a damaged file; empty when it moved none.
    const std::string& damagedPath() const { return damagedPath_; }

private:
    class Lock;

    // Takes the lock for one call, clearing the last outcome; false when
    // busy or failed.
    bool begin(Lock& lock);
    // Runs WORK (returning whether it succeeded) with the folder made and
    // the lock held; false when either cannot be had.
    template <typename Work> bool withLock(Work&& work);
    bool compact();
    // The file's records; nullopt, with the file moved aside, when it is
    // unreadable or damaged. The lock must be held.
    std::optional<TapeFileContents> readFile(std::size_t keepRows = tapeRowLimit);
    // Cuts off a record cut short at the end of what readFile read; false,
    // with the error set, when it cannot be cut.
    bool mendTail(const TapeFileContents& contents);
    bool writeWhole(const std::vector<TapeRecord>& records, const std::optional<TapeLead>& lead);
    void moveAside();
    // Sets the error for a file that could not be written; returns false.
    bool saveFailed(FileFault fault);
    bool ensureDirectory();

    std::string directory_;
    // The file read and written while the lock is held: filePath(), or
    // the file a link there leads to.
    std::string target_;
    // The bytes readFile last read.
    std::size_t readBytes_ = 0;
    std::string error_;
    std::string damagedPath_;
    bool busy_ = false;
    std::optional<TapeLead> lead_;
    // Rows in the file as far as this window knows; other windows may have
    // added more, which the next compaction finds.
    std::size_t fileRows_ = 0;
};

} // namespace movrelta
