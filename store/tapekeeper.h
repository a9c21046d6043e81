// What a window's tape does apart from drawing: the list the calculator
// feeds, kept on disk while テープを保存する is on. The kept tape is read
// once, when the window asks (after it has painted) or at the first record
// of the run, whichever comes first; every record is then appended to the
// file, クリア empties it, and switching the box on adds the tape to what
// the file keeps (switching it off deletes the file).
//
// Nothing here waits: what cannot be done at once because another window
// holds the tape's lock, or because the disk refused it, stays in a queue
// in memory, in order, and is done when the window calls retry() (it is
// asked to through `retryLater`). Failures never stop the tape: they
// become the notice a window shows in its status line, with the number
// of rows still waiting to be written.
//
// A row's entry can be corrected and a row deleted: its calculation is
// worked out again (calc/correction.h) as the file holds it at that
// moment, read under the lock, so another window's rows and corrections
// stay; the list follows, and when the calculator is still in that
// calculation its result display shows the new last result. A change the
// file cannot take now is refused with a message and changes nothing.
// Each change can be undone, the last first; a change is found by its
// calculation's identity, wherever rows dropped at the front moved it. The
// rows of a pasted list are such a change too: one undo takes them all
// back, and the file gets them in one write.
#pragma once

#include "calc/calculator.h"
#include "store/tapelist.h"
#include "store/tapestore.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace movrelta {

class TapeKeeper {
public:
    // The tape kept in `directory` (TapeStore::defaultDirectory() for the
    // user's own).
    explicit TapeKeeper(std::string directory);

    TapeKeeper(const TapeKeeper&) = delete;
    TapeKeeper& operator=(const TapeKeeper&) = delete;

    TapeList& list() { return list_; }
    const TapeList& list() const { return list_; }
    // The kept file.
    std::string filePath() const { return store_.filePath(); }

    // テープを保存する, as the user settings say at start (on until told).
    void useSaving(bool on) { saving_ = on; }
    bool saving() const { return saving_; }
    // The user changes it: switching it on adds the tape as it is now to
    // the file (a tape there is kept, anything else set aside), switching
    // it off deletes the kept file.
    void setSaving(bool on);

    // Reads the kept tape in front of this run's records, once.
    void ensureLoaded();
    // Another window wrote the kept file while this one did not look (a
    // browser's other tab, whose rows this one's storage now holds): once
    // what waits is written, the list becomes what the file holds, read as
    // at the start; the changes that can be undone stay. Nothing while the
    // tape is not kept; before the first load, that load.
    void reload();
    // クリア: the list and the kept file emptied.
    void clear();
    // The tape becomes the one in `fileText`, a tape file as the store
    // keeps it (another computer's, a browser's): its last tapeRowLimit
    // rows, each calculation together, replace the list and, while it is
    // kept, the kept file; what waited and every undo are dropped, as at
    // クリア. False, changing nothing, for a text that is not a tape or is
    // longer than a kept tape may be (TapeStore::maxFileBytes).
    bool replaceWith(std::string_view fileText);

    // The calculator whose result a correction of its running calculation
    // changes, and whose entry a row's result is put into (none: neither).
    void setCalculator(TCalculator* calculator) { calculator_ = calculator; }

    // The entry of the row at `line` corrected to `text` (anything 貼り付け
    // reads; for a scaling's row, its factors and rounding as
    // tapeEntryText writes them), or the row deleted; then undoing the last such change. Each
    // throws, changing nothing, when the text cannot be read or the
    // calculation cannot be worked out again. A line that is no row is
    // left alone, and so is a row given the text its field starts with
    // (tapeAmountText of its entry): an edit left as it was is a cancel.
    void correct(std::size_t line, std::u16string_view text);
    void removeRow(std::size_t line);
    void undo();
    bool canUndo() const { return !changes_.empty(); }
    // Puts the result of the row at `line` into the calculator's entry, as
    // a paste does.
    void recall(std::size_t line);

    // Rows (and other changes) not yet in the file.
    std::size_t waitingRows() const { return waitingRows_; }
    bool waiting() const { return !queue_.empty(); }
    // Tries what waits again; called by the window's timer.
    void retry();
    // At the end of a run: tries what waits for at most `patience`.
    void finish(std::chrono::milliseconds patience);
    // Called whenever something is left waiting: the window then calls
    // retry() after retryDelay(), a moment while another window holds the
    // lock, longer after the disk refused.
    std::function<void()> retryLater;
    std::chrono::milliseconds retryDelay() const;

    // The last failure to keep the tape and what waits, for the status
    // line (UTF-8); empty when all is well.
    const std::string& notice() const { return notice_; }
    std::function<void(const std::string&)> noticeChanged;

private:
    struct Task {
        enum Kind { load, reread, append, rewrite, adopt, remove } kind;
        std::vector<TapeRecord> records;
        // What came before the first calculation of `records` (adopt).
        std::optional<TapeLead> lead = {};
    };

    // One correction or deletion: a calculation's rows `before` (and the
    // divider after them when it went with them) became `after`.
    struct Change {
        // Where the calculation's first row stood: its line plus the
        // list's shift then.
        std::uint64_t place = 0;
        // Its identity (0: rows kept without one).
        std::uint64_t calculation = 0;
        std::vector<TapeRecord> before;
        std::vector<TapeRecord> after;
        // What came before the rows `before`, when they were the list's
        // first calculation and it had lost its first rows.
        std::optional<TapeLead> lead;
        // The calculator was still in that calculation, and how many all
        // clears it had reported then.
        bool running = false;
        std::uint64_t allClears = 0;
    };

    const TapeRow* rowAt(std::size_t line) const;
    void edit(std::size_t line, std::optional<std::int32_t> entry,
              const std::optional<Scaling>& scaling = std::nullopt);
    // Where a change's calculation stands in the list now; nullopt when it
    // is no longer there.
    std::optional<TapeList::Range> locate(const Change& change) const;
    // Runs `work` on the file's rows of the calculation this window holds
    // as `copy` (TapeStore::changeCalculation), with what the rows before
    // them that the file no longer holds left; on `copy` itself with
    // `lead` (what the rows the list dropped left) while the tape is not
    // kept. A calculation put back (`copy` empty) at the start of the file
    // takes `lead` along there. Throws, writing nothing, when the file
    // cannot be had now.
    void inFile(const std::vector<TapeRow>& copy, const std::optional<TapeRow>& anchor,
                const std::optional<TapeLead>& lead, const TapeStore::CalculationWork& work);
    // What the rows the list dropped before the calculation at `range`
    // left: only the first calculation can have lost its first rows.
    std::optional<TapeLead> leadFor(TapeList::Range range) const;
    // How many of `rows` the calculation at `range` would have in front
    // beyond what the list keeps, were they to take its place.
    std::size_t beyondLimit(TapeList::Range range, std::size_t rows) const;
    // The list's copy of a calculation becomes what the file holds, whose
    // rows the file no longer holds left `lead`.
    void follow(TapeList::Range range, const std::vector<TapeRow>& kept,
                const std::optional<TapeLead>& lead);
    void showResult(std::int32_t minutes);

    void record(const TapeRecord& record);
    // The last `rows` rows were recorded together: one change to undo.
    void grouped(std::size_t rows);
    void run(Task task);
    void drop();
    static std::size_t rowsOf(const Task& task);
    // Does what waits, in order, until something cannot be done now.
    void flush();
    bool perform(const Task& task);
    void setNotice(const std::string& text);

    TapeList list_;
    TapeStore store_;
    std::deque<Task> queue_;
    bool saving_ = true;
    bool loaded_ = false;
    // The kept tape just read went in front of rows already in the list.
    bool loadedBehind_ = false;
    // The last try stopped at a failure, not at the lock.
    bool failed_ = false;
    std::size_t waitingRows_ = 0;
    // What the status line says apart from the waiting rows: the last
    // failure, or where a damaged file was moved.
    std::string base_;
    // base_ says why the tape could not be kept, not where a file went.
    bool baseFailure_ = false;
    std::string notice_;
    TCalculator* calculator_ = nullptr;
    std::vector<Change> changes_;
    // Inside a group of rows: the records wait here for one append.
    bool grouping_ = false;
    std::vector<TapeRecord> grouped_;
};

} // namespace movrelta
