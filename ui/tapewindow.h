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
#include "ui/commands.h"
#include "ui/keys.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace movrelta::ui {

struct TapeRowsAdded;

// What only a window can do for its tape.
class TapeWindowHost {
public:
    // Calls TapeWindowModel::retry() once, `delay` from now; a call not yet
    // made is replaced.
    virtual void retryAfter(std::chrono::milliseconds delay) = 0;
    // The last grace of a closing (TapeWindowModel::beginClosing) is over:
    // what waited is written, or its time has run out.
    virtual void closingOver() {}
    // Rows were added to the list: what the window does about them
    // (TapeWindowModel::rowsAdded), told after its view followed.
    virtual void rowsAdded(const TapeRowsAdded& added) { static_cast<void>(added); }
    // The status line reads otherwise now (TapeWindowModel::statusText):
    // the list changed, or the notice about keeping the tape.
    virtual void statusChanged() {}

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

// How a part of a line is drawn: in the text's colour, or in the accent
// (the mark of a corrected entry; the rounded entry, also in bold).
enum class TapeInk { plain, accent };
struct TapeSegment {
    std::u16string text;
    TapeInk ink = TapeInk::plain;
    bool bold = false;
};
// The one accent colour, as red, green and blue; a selected line is drawn
// in the selection's text colour instead.
inline constexpr std::uint8_t tapeAccent[3] = {0xb0, 0x40, 0x00};
// The entry cell of `line` in its parts, left to right: "※", the entry,
// " → " and the rounded entry; none for a divider.
std::vector<TapeSegment> entrySegments(const TapeLine& line);

// The columns' widths: time, key, entry, result, hours, each as wide as
// its widest text in the list's font (`measure` gives a text's width)
// with `padding` added for what the list draws around a cell's text.
struct TapeColumnWidths {
    int time = 0;
    int key = 0;
    int entry = 0;
    int result = 0;
    int hours = 0;
    int total() const { return time + key + entry + result + hours; }
};
TapeColumnWidths tapeColumnWidths(const std::function<int(std::u16string_view)>& measure,
                                  int padding = 0);

// The tape window's inside when it first opens: the columns and seven
// lines of `lineHeight`, with the list's frame and scroll bar, the buttons
// and the status line, in the units the columns were measured in.
struct TapeSize {
    int width = 0;
    int height = 0;
};
TapeSize tapeFirstSize(int columnsWidth, int lineHeight);

// The Save dialog of CSV に書き出す…: its title, the name it offers in the
// user's home, the kinds of file it lists (their labels show the
// pattern), and the extension added to a name typed without one.
struct TapeFileKind {
    std::u16string label;   // "CSV ファイル (*.csv)"
    std::u16string pattern; // "*.csv"
};
struct TapeSaveRequest {
    std::u16string title;
    std::u16string fileName;
    std::vector<TapeFileKind> kinds;
    std::u16string extension; // without its dot
};
TapeSaveRequest csvSaveRequest();

// What the tape window does after rows were put at lines `first` to
// `last`: the newest in view, and a single new row told to a screen
// reader ("新しい行: …"). Rows read from the kept tape before this run's,
// or put back by an undo or a correction (`replacing`), are no new rows.
struct TapeRowsAdded {
    bool scrollToNewest = false;
    std::u16string announcement; // empty: nothing is said
};

// How the correction field closes: Enter corrects the row; Escape,
// leaving the field, scrolling the rows under it or a new scale cancel.
enum class CorrectionEnd { enter, escape, left, scrolled, rescaled };
// The keys that close the field (Enter, Escape); every other is the
// field's own.
std::optional<CorrectionEnd> correctionKey(Key key);

// The correction field as a screen reader names and describes it.
struct TapeFieldTexts {
    std::u16string name;
    std::u16string description;

    friend bool operator==(const TapeFieldTexts&, const TapeFieldTexts&) = default;
};
TapeFieldTexts correctionFieldTexts();

// The tape window's layout in device-independent units: the list at the
// top, under it the buttons (すべてコピー and CSV に書き出す… at the left,
// クリア at the right) and the status line, `tapeMargin` apart and round
// them.
inline constexpr int tapeMargin = 6;
inline constexpr int tapeButtonHeight = 24;
inline constexpr int tapeStatusHeight = 16;
struct TapeButton {
    ui::Command command;
    std::string_view text; // UTF-8
    int width;
    bool atRight = false;
};
extern const std::array<TapeButton, 3> tapeButtons;

// The row command a key gives in the tape window: on its list
// (`onList`) every key of the row menu, on its other controls only the
// keys the table gives the whole window (Ctrl+Z); none for any other key,
// for a key with Alt, or with Ctrl where the table has none. Shift is not
// looked at. The correction field keeps every key for itself.
std::optional<ui::Command> tapeKeyCommand(Key key, Modifiers mods, bool onList);
// A row activated: double-clicked, or Enter on the list where the toolkit
// hands Enter over as a dialog's default action. It does what Enter does
// on the list (the row's result into the calculator's entry).
ui::Command tapeActivateCommand();

// A rectangle and a point in the tape's list, in the front end's own
// pixels (the list's client area or the screen, as long as both are).
struct TapeRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
struct TapePoint {
    int x = 0;
    int y = 0;

    friend bool operator==(const TapePoint&, const TapePoint&) = default;
};

// Where the row menu the keyboard asks for (Shift+F10, the menu key)
// opens: at the centre of the part of the current line `row` the list
// `list` shows, as the form's menu opens at the centre of its focused
// control (ui::keyboardMenuPoint); at the centre of the list when no line
// is current or the current one is scrolled out of sight. The menu's
// top-left corner goes there.
TapePoint rowMenuPoint(std::optional<TapeRect> row, TapeRect list);

// What a command works on: the list's current line and the selected ones.
struct TapeSelection {
    std::optional<std::size_t> current;
    std::vector<std::size_t> selected;
};

// The list's current and selected lines where the toolkit keeps none (a
// web page's list), as a desktop's list box keeps them: a click makes a
// line current and the only one selected; with Ctrl it adds the line or
// takes it out, with Shift it selects from the line last clicked alone or
// with Ctrl; a click of another button on a selected line leaves the
// selection as it is. The arrows, Home and End move the current line,
// alone selected.
class TapeListSelection {
public:
    void click(std::size_t line, bool ctrl, bool shift, bool primary = true);
    // True when `key` moves the current line among `lines`.
    bool move(Key key, Modifiers mods, std::size_t lines);
    // `line` current and the only one selected; none: nothing.
    void select(std::optional<std::size_t> line);
    // The list has `lines` lines now: what is past them goes.
    void fit(std::size_t lines);
    const TapeSelection& selection() const { return selection_; }
    bool isSelected(std::size_t line) const;

private:
    TapeSelection selection_;
    std::optional<std::size_t> anchor_;
};

// A question the window asks before a command goes on: yes runs `then`.
struct TapeQuestion {
    std::u16string title;
    std::u16string text;
    std::u16string yes;
    std::u16string no; // the default button
    ui::Command then;
};

// The correction field to open: over the entry of line `line`, starting
// with `text` (all of it selected), named and described by `texts`.
struct TapeCorrectionField {
    std::size_t line = 0;
    std::u16string text;
    TapeFieldTexts texts;

    friend bool operator==(const TapeCorrectionField&, const TapeCorrectionField&) = default;
};

// What the window does after a command ran, besides showing the tape's
// list as it now is, in this order.
struct TapeNext {
    // Take the correction field away as it is: the model has closed it
    // unchanged (as Escape does), and does not hear of it again.
    bool dropCorrection = false;
    // The line to make current and the only one selected.
    std::optional<std::size_t> select;
    // Open the correction field, at the current line.
    std::optional<TapeCorrectionField> correction;
    // Put this on the clipboard (UTF-8).
    std::optional<std::string> clipboard;
    std::optional<TapeQuestion> question;
    // Ask for a file with csvSaveRequest(), then writeCsv() there.
    bool askForCsvFile = false;
};

class TapeWindowModel final : private TapeList::Watcher {
public:
    // How long rows still waiting may hold up the calculator's closing,
    // and how often they are tried meanwhile.
    static constexpr std::chrono::milliseconds closingGrace{1000};
    static constexpr std::chrono::milliseconds closingPause{20};
    // The name the CSV file is first offered under, in the user's home.
    static constexpr std::string_view csvFileName = "tape.csv";

    // The tape kept in `directory` (TapeStore::defaultDirectory() for the
    // user's own), for the window `host`.
    TapeWindowModel(std::string directory, TapeWindowHost& host);
    // What waits is tried once more; nothing is waited for here.
    ~TapeWindowModel();

    TapeWindowModel(const TapeWindowModel&) = delete;
    TapeWindowModel& operator=(const TapeWindowModel&) = delete;

    // The window's view of the list, which the model tells of every change
    // (TapeList::Watcher) before the host hears of new rows; none: none.
    void follow(TapeList::Watcher* view) { view_ = view; }

    TapeKeeper& keeper() { return keeper_; }
    const TapeKeeper& keeper() const { return keeper_; }
    TapeList& list() { return keeper_.list(); }
    const TapeList& list() const { return keeper_.list(); }
    std::size_t lines() const { return keeper_.list().records().size(); }

    // The window opens, or is raised: the kept tape is read if it has not
    // been yet, and the window told to bring the newest row into view.
    void opened();

    // The window's timer came: what waits is tried again (and, when it
    // still cannot be written, the timer asked for anew).
    void retry();

    // The calculator closes. Rows still waiting for another window's lock
    // get closingGrace more, tried every closingPause by the window's timer
    // (retryAfter, retry); true while they wait, and the host is told
    // closingOver() when they are written or the grace has run out. Never
    // waits itself: the window's event loop goes on meanwhile.
    bool beginClosing();

    // The line at `line`; a divider past the end.
    TapeLine line(std::size_t line) const;
    // True when `line` is a row (not a divider, not past the end): the row
    // commands work on it.
    bool isRow(std::size_t line) const;
    // "4 行", and the notice about keeping the tape after two spaces.
    std::u16string statusText() const;

    // What the row commands' states depend on (ui::commandState), with
    // `onRow` telling whether the current line is a row.
    ui::CommandContext commandContext(bool onRow) const;
    // The row menu, top to bottom, over the list's current line.
    std::vector<ui::MenuItem> rowMenu(std::optional<std::size_t> current) const;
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
    // The tape as the window shows it, written to `path` in the kept
    // tape's file format (a tape carried to another computer or a
    // browser). Throws Error when it cannot be written.
    void saveFile(const std::string& path) const;
    // The tape file at `path` (empty: one refused before it was read, past
    // the size a kept tape may have) becomes the tape (TapeKeeper::
    // replaceWith); the file is removed. Throws Error, changing nothing,
    // for a file that cannot be read or is no tape.
    void openFile(const std::string& path);

    // Runs `command` on `selection`: the tape changes, and what the window
    // does next is said. Failures (a row the calculator cannot take) are
    // thrown and change nothing.
    TapeNext run(ui::Command command, const TapeSelection& selection);

    // Rows were put at lines `first` to `last` of the list.
    TapeRowsAdded rowsAdded(std::size_t first, std::size_t last, bool replacing) const;

    // The correction field opens over `line` when it is a row: the text it
    // starts with. Another one open is closed unchanged first. (訂正 goes
    // through run(), which says so to the window.)
    std::optional<std::u16string> beginCorrection(std::size_t line);
    // The line the field is open over, if it is.
    std::optional<std::size_t> correcting() const { return correcting_; }
    // Closes the field, which held `text`: first `backOn` is told the line
    // it was over, to make current again; then Enter corrects the row,
    // which throws Error for text that cannot be read: the field is closed
    // all the same, the row unchanged and current. Nothing when the field
    // was not open.
    void endCorrection(CorrectionEnd how, const std::u16string& text,
                       const std::function<void(std::size_t line)>& backOn = {});

private:
    // TapeList::Watcher
    void inserting(std::size_t first, std::size_t last) override;
    void inserted() override;
    void removingFront(std::size_t count) override;
    void removed() override;
    void resetting() override;
    void reset() override;
    void replacing(std::size_t first, std::size_t count, std::size_t with) override;
    void replaced(std::size_t first, std::size_t count, std::size_t with) override;

    TapeKeeper keeper_;
    TapeWindowHost& host_;
    TapeList::Watcher* view_ = nullptr;
    // The lines being inserted, between inserting() and inserted().
    std::size_t insertedFirst_ = 0;
    std::size_t insertedLast_ = 0;
    std::optional<std::size_t> correcting_;
    // While closing: when the grace runs out.
    std::optional<std::chrono::steady_clock::time_point> closingUntil_;
};

} // namespace movrelta::ui
