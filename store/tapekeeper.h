// What a window's tape does apart from drawing: the list the calculator
// feeds, kept on disk while テープを保存する is on. The kept tape is read
// once, when the window asks (after it has painted) or at the first record
// of the run, whichever comes first; every record is then appended to the
// file, クリア empties it, and switching the box writes or deletes it.
// Failures never stop the tape: they become the notice a window shows in
// its status line.
//
// A row's entry can be corrected and a row deleted: its calculation is
// worked out again (calc/correction.h), the list and the file follow, and
// when the calculator is still in that calculation its result display
// shows the new last result. Each change can be undone, the last first.
#pragma once

#include "calc/calculator.h"
#include "store/tapelist.h"
#include "store/tapestore.h"

#include <cstdint>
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

    // テープを保存する, as the user settings say at start (on until told).
    void useSaving(bool on) { saving_ = on; }
    bool saving() const { return saving_; }
    // The user changes it: switching it on writes the tape as it is now,
    // switching it off deletes the kept file.
    void setSaving(bool on);

    // Reads the kept tape in front of this run's records, once.
    void ensureLoaded();
    // クリア: the list and the kept file emptied.
    void clear();

    // The calculator whose result a correction of its running calculation
    // changes, and whose entry a row's result is put into (none: neither).
    void setCalculator(TCalculator* calculator) { calculator_ = calculator; }

    // The entry of the row at `line` corrected to `text` (anything 貼り付け
    // reads), or the row deleted; then undoing the last such change. Each
    // throws, changing nothing, when the text cannot be read or the
    // calculation cannot be worked out again. A line that is no row is
    // left alone.
    void correct(std::size_t line, std::u16string_view text);
    void remove(std::size_t line);
    void undo();
    bool canUndo() const { return !changes_.empty(); }
    // Puts the result of the row at `line` into the calculator's entry, as
    // a paste does.
    void recall(std::size_t line);

    // The last failure to keep the tape, for the status line (UTF-8);
    // empty when all is well.
    const std::string& notice() const { return notice_; }
    std::function<void(const std::string&)> noticeChanged;

private:
    // One correction or deletion: `before` (a calculation's rows, and the
    // divider after them when it went with them) became `after` at line
    // `first`.
    struct Change {
        std::size_t first = 0;
        std::vector<TapeRecord> before;
        std::vector<TapeRecord> after;
        // The calculator was still in that calculation, and how many all
        // clears it had reported then.
        bool running = false;
        std::uint64_t allClears = 0;
    };

    const TapeRow* rowAt(std::size_t line) const;
    void edit(std::size_t line, std::optional<std::int32_t> entry);
    void apply(TapeList::Range range, const std::vector<TapeRecord>& with,
               const std::vector<TapeRow>& before, const std::vector<TapeRow>& after);
    void showResult(std::int32_t minutes);
    void record(const TapeRecord& record);
    void setNotice(const std::string& text);

    TapeList list_;
    TapeStore store_;
    bool saving_ = true;
    bool loaded_ = false;
    std::string notice_;
    TCalculator* calculator_ = nullptr;
    std::vector<Change> changes_;
};

} // namespace movrelta
