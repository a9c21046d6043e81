// The tape window's model: what the tape window does whatever draws it.
// It owns the tape (store/tapekeeper.h), says what each line shows, what
// the status line reads, which row commands there are, their keys and
// when each can be used, what the clear question asks, the CSV file and
// its texts, and which row is current after a deletion. It tells its
// window when to try again what waits for the tape's lock or the disk,
// and gives the rows still waiting a last short chance when the
// calculator closes.
#pragma once

#include "store/settings.h"
#include "store/tapekeeper.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace movrelta {

// What only a window can do for its tape.
class TapeWindowHost {
public:
    // Calls TapeWindowModel::retry() once, `delay` from now; a call not yet
    // made is replaced.
    virtual void retryAfter(std::chrono::milliseconds delay) = 0;

protected:
    ~TapeWindowHost() = default;
};

// One line of the tape as the window shows it. A divider (an all clear)
// has no cells.
struct TapeLine {
    bool divider = true;
    std::u16string time; // "14:03", with the date on the first row of a day
    std::u16string key;
    std::u16string entry;   // as typed
    std::u16string rounded; // where rounding changed the entry, else empty
    std::u16string result;
    std::u16string hours; // "7.75"
    // The user corrected the entry; what it was, for the tooltip.
    bool corrected = false;
    std::u16string correction;

    // The columns as text: "※2時0分 → 2時15分", "= 4時15分", "4.25時間".
    std::u16string entryCell() const;
    std::u16string resultCell() const;
    std::u16string hoursCell() const;
};

// Line `line` of `records` as the tape window shows it; a line past the end
// is a divider.
TapeLine tapeLineAt(const std::deque<TapeRecord>& records, std::size_t line);

// The commands on a row of the tape, in the row menu's order.
enum class TapeCommand { correct, remove, undo, recall, copy };

// The keys the tape's list takes, whatever toolkit reads them.
enum class TapeKey { other, c, z, f2, del, enter };

struct TapeCommandItem {
    TapeCommand command;
    std::string_view text;     // UTF-8
    std::string_view shortcut; // the key as a menu shows it
    TapeKey key;
    bool ctrl;
    // A separator goes before this item in the menu.
    bool separated = false;
};

extern const std::array<TapeCommandItem, 5> tapeCommands;

// The command a key on the list gives, if any.
std::optional<TapeCommand> tapeCommandFor(TapeKey key, bool ctrl);

class TapeWindowModel {
public:
    // How long rows still waiting may hold up the calculator's closing.
    static constexpr std::chrono::milliseconds closingGrace{1000};
    // The name the CSV file is first offered under, in the user's home.
    static constexpr std::string_view csvFileName = "tape.csv";

    // The tape kept in `directory` (TapeStore::defaultDirectory() for the
    // user's own), for the window `host`.
    TapeWindowModel(std::string directory, TapeWindowHost& host);
    // Rows still waiting are tried again for at most closingGrace.
    ~TapeWindowModel();

    TapeWindowModel(const TapeWindowModel&) = delete;
    TapeWindowModel& operator=(const TapeWindowModel&) = delete;

    TapeKeeper& keeper() { return keeper_; }
    const TapeKeeper& keeper() const { return keeper_; }
    TapeList& list() { return keeper_.list(); }
    const TapeList& list() const { return keeper_.list(); }
    std::size_t lines() const { return keeper_.list().records().size(); }

    // The window's timer came: what waits is tried again (and, when it
    // still cannot be written, the timer asked for anew).
    void retry() { keeper_.retry(); }

    // The line at `line`; a divider past the end.
    TapeLine line(std::size_t line) const;
    // True when `line` is a row (not a divider, not past the end): the row
    // commands work on it.
    bool isRow(std::size_t line) const;
    // "4 行", and the notice about keeping the tape after two spaces.
    std::u16string statusText() const;

    // Whether a row command can be used now, with `onRow` telling whether
    // the current line is a row.
    bool enabled(TapeCommand command, bool onRow) const;
    // The line to make current after the row at `line` was deleted: the
    // one that took its place, or the last; none when the tape is empty.
    std::optional<std::size_t> lineAfterRemoval(std::size_t line) const;

    // Tab-separated text of the given lines (kept in order), or of all.
    std::string tsv(const std::vector<std::size_t>& lines) const;
    std::string tsvAll() const;

    // クリア asks first when the tape holds more than one row.
    bool clearNeedsAsking() const { return list().rows() > 1; }
    std::u16string clearQuestion() const;

    // Writes the CSV file to `path` (UTF-8). Throws Error with a message
    // for the user when it cannot be written; an existing file is then
    // left as it was.
    void writeCsv(const std::string& path) const;

private:
    TapeKeeper keeper_;
    TapeWindowHost& host_;
};

} // namespace movrelta
