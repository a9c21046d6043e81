// The tape window's model, whatever draws it: run on Linux and, in the
// Windows build, under Wine.
#include "store/files.h"
#include "store/tapestore.h"
#include "store/tapetext.h"
#include "tests/support/tempdir.h"
#include "tests/support/timezone.h"
#include "ui/tapewindow.h"
#include "worktime/errors.h"
#include "worktime/scale.h"
#include "worktime/text.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace movrelta;
namespace fs = std::filesystem;

namespace {

using movrelta::test_support::TempDir;

TapeRow row(std::int32_t result) {
    TapeRow r;
    r.key = u'+';
    r.entry = result;
    r.rounded = result;
    r.unit = 15;
    r.mode = 2;
    r.result = result;
    r.input = TapeInput{};
    r.input->minute = result % 60;
    return r;
}

// A window that only remembers the timer it was asked for.
class FakeHost final : public ui::TapeWindowHost {
public:
    void retryAfter(std::chrono::milliseconds delay) override { asked.push_back(delay); }
    void closingOver() override { over = true; }
    void rowsAdded(const ui::TapeRowsAdded& rows) override { added.push_back(rows); }
    void statusChanged() override { ++statuses; }
    std::vector<std::chrono::milliseconds> asked;
    int statuses = 0;
    bool over = false;
    std::vector<ui::TapeRowsAdded> added;
};

// The rows in the kept file, read as another window would.
std::vector<TapeRecord> kept(const TempDir& dir) {
    return TapeStore(dir.path()).load().value_or(std::vector<TapeRecord>{});
}

// Another window holds the tape's lock: the rows recorded meanwhile wait
// for the window's timer, and that timer alone writes them once the lock
// is let go; no further row is needed.
TEST(TapeWindowModel, RowsHeldBackByALockAreWrittenByTheRetryTimer) {
    TempDir dir;
    ASSERT_TRUE(TapeStore(dir.path()).rewrite({})); // the lock file exists
    FileLock other(dir.path("tape.lock"));
    ASSERT_TRUE(other.tryLock());
    FakeHost host;
    ui::TapeWindowModel model(dir.path(), host);
    model.keeper().ensureLoaded();
    model.list().tapeRow(row(60));
    model.list().tapeRow(row(120));
    ASSERT_FALSE(host.asked.empty());
    EXPECT_EQ(host.asked.back(), std::chrono::milliseconds(250)); // soon: only a lock
    EXPECT_EQ(model.keeper().waitingRows(), 2U);

    // The timer comes while the lock is still held: asked for again.
    host.asked.clear();
    model.retry();
    EXPECT_FALSE(host.asked.empty());
    EXPECT_EQ(model.keeper().waitingRows(), 2U);

    other.unlock();
    host.asked.clear();
    model.retry();
    EXPECT_TRUE(host.asked.empty()); // nothing left to try
    EXPECT_FALSE(model.keeper().waiting());
    const auto& shown = model.list().records();
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(kept(dir), std::vector<TapeRecord>(shown.begin(), shown.end()));
}

// The calculator closes while another window holds the lock: its rows get
// the closing grace on the window's timer, never by waiting in the model,
// and are written when the lock is let go within it; a lock held on past
// it ends the closing all the same, the rows unwritten.
TEST(TapeWindowModel, ClosingTriesOnTheWindowsTimerForTheGrace) {
    for (const bool letGoInTime : {true, false}) {
        TempDir dir;
        ASSERT_TRUE(TapeStore(dir.path()).rewrite({}));
        FileLock other(dir.path("tape.lock"));
        ASSERT_TRUE(other.tryLock());
        FakeHost host;
        ui::TapeWindowModel model(dir.path(), host);
        model.keeper().ensureLoaded();
        model.list().tapeRow(row(30));
        const std::vector<TapeRecord> shown(model.list().records().begin(),
                                            model.list().records().end());
        host.asked.clear();
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(model.beginClosing());
        EXPECT_LT(std::chrono::steady_clock::now() - start, ui::TapeWindowModel::closingGrace / 2);
        ASSERT_EQ(host.asked, std::vector{ui::TapeWindowModel::closingPause});
        // The window's timer, as its event loop would run it.
        while (!host.over) {
            ASSERT_FALSE(host.asked.empty()) << "no timer asked for while closing";
            const auto delay = host.asked.back();
            host.asked.clear();
            std::this_thread::sleep_for(delay);
            if (letGoInTime &&
                std::chrono::steady_clock::now() - start > ui::TapeWindowModel::closingGrace / 4) {
                other.unlock();
            }
            model.retry();
        }
        const auto took = std::chrono::steady_clock::now() - start;
        if (letGoInTime) {
            EXPECT_EQ(kept(dir), shown);
            EXPECT_LT(took, ui::TapeWindowModel::closingGrace);
        } else {
            EXPECT_TRUE(kept(dir).empty());
            EXPECT_GE(took, ui::TapeWindowModel::closingGrace);
        }
    }
}

// A tape of a few records in a folder of its own, not kept on disk.
struct Tape {
    TempDir dir;
    FakeHost host;
    ui::TapeWindowModel model{dir.path(), host};

    explicit Tape(const std::vector<TapeRecord>& records) {
        model.keeper().useSaving(false);
        model.list().clock = [] {
            return TapeTime{2026, 12, 15, 14, 3, 0, 540};
        };
        for (const TapeRecord& record : records) {
            if (const auto* r = std::get_if<TapeRow>(&record)) {
                model.list().tapeRow(*r);
            } else {
                model.list().tapeDivider();
            }
        }
    }
};

TapeRow rounded(std::int32_t entry, std::int32_t to, std::int32_t result) {
    TapeRow r = row(result);
    r.entry = entry;
    r.rounded = to;
    return r;
}

TapeRow corrected(std::int32_t entry, std::int32_t was) {
    TapeRow r = row(entry);
    r.original = was;
    return r;
}

// 40 h × 31 ÷ 7 corrected to × 30 ÷ 7.
TapeRow rescaled() {
    TapeRow r = scaleTapeRow(2400, readScaling(u"× 30 ÷ 7"), 10286, 465);
    r.originalScaling = readScaling(u"× 31 ÷ 7");
    return r;
}

struct LineCase {
    const char* name;
    TapeRecord record;
    const char16_t* entry;
    const char16_t* result;
    const char16_t* hours;
};

// What each column shows: the entry as typed with "→" and the rounded
// entry where rounding changed it, "※" before a corrected one; "= " before
// the result; the result in hours.
TEST(TapeWindowModel, ALinesCells) {
    const LineCase cases[] = {
        {"plain", row(120), u"2時0分", u"= 2時0分", u"2.00時間"},
        {"rounded", rounded(127, 135, 135), u"2時7分 → 2時15分", u"= 2時15分", u"2.25時間"},
        {"corrected", corrected(90, 60), u"※1時30分", u"= 1時30分", u"1.50時間"},
        {"corrected scaling", rescaled(), u"※× 30 ÷ 7 四捨五入", u"= 22日0時56分", u"171.43時間"},
        {"negative", row(-30), u"-0時30分", u"= -0時30分", u"-0.50時間"},
        {"divider", TapeDivider{}, u"", u"", u""},
    };
    for (const LineCase& c : cases) {
        Tape tape({row(1), c.record});
        const ui::TapeLine line = tape.model.line(1);
        EXPECT_EQ(line.entryCell(), c.entry) << c.name;
        EXPECT_EQ(line.resultCell(), c.result) << c.name;
        EXPECT_EQ(line.hoursCell(), c.hours) << c.name;
        EXPECT_EQ(line.divider, tape.model.isRow(1) == false) << c.name;
    }
    Tape tape({corrected(90, 60)});
    EXPECT_EQ(tape.model.line(0).correction, u"訂正済み、元の入力 1時0分");
    EXPECT_EQ(Tape({rescaled()}).model.line(0).correction, u"訂正済み、元の入力 × 31 ÷ 7 四捨五入");
    // The time in the zone the clock is in now, with the date on a day's
    // first row.
    {
        const test_support::TimeZone utc("UTC0");
        EXPECT_EQ(tape.model.line(0).time, u"2026/12/15 05:03");
    }
    EXPECT_TRUE(tape.model.line(5).divider);
    EXPECT_FALSE(tape.model.isRow(5));
}

// The status line counts rows, not dividers, and tells the notice after.
TEST(TapeWindowModel, StatusLine) {
    Tape tape({row(1), row(2), TapeDivider{}, row(3)});
    EXPECT_EQ(tape.model.statusText(), u"3 行");
    EXPECT_TRUE(tape.model.clearNeedsAsking());
    EXPECT_EQ(tape.model.clearQuestion(), u"テープの 3 行をすべて消しますか？");
    EXPECT_FALSE(Tape({row(1)}).model.clearNeedsAsking());
}

// The row commands: the menu's order, keys and labels, and when each can
// be used; the line current after a deletion.
TEST(TapeWindowModel, RowCommands) {
    const auto menuOf = [](const std::vector<ui::MenuItem>& items) {
        std::vector<std::string> menu;
        for (const ui::MenuItem& item : items) {
            menu.push_back(toUtf8(item.text) + "\t" + item.shortcut + (item.enabled ? "" : " -") +
                           (item.separatorAfter ? "|" : ""));
        }
        return menu;
    };
    // The keys: on the list every row command's, elsewhere in the window
    // Ctrl+Z only; Alt never, Shift not looked at.
    struct KeyCase {
        ui::Key key;
        ui::Modifiers mods;
        bool onList;
        std::optional<ui::Command> command;
    };
    const ui::Modifiers none{};
    const ui::Modifiers ctrl{false, true, false};
    const ui::Modifiers shift{true, false, false};
    const ui::Modifiers alt{false, false, true};
    const KeyCase keys[] = {
        {ui::Key::f2, none, true, ui::Command::tapeCorrect},
        {ui::Key::del, none, true, ui::Command::tapeRemove},
        {ui::Key::z, ctrl, true, ui::Command::tapeUndo},
        {ui::Key::c, ctrl, true, ui::Command::tapeCopy},
        {ui::Key::enter, none, true, ui::Command::tapeRecall},
        {ui::Key::del, shift, true, ui::Command::tapeRemove},
        {ui::Key::z, ctrl, false, ui::Command::tapeUndo},
        {ui::Key::c, ctrl, false, std::nullopt},
        {ui::Key::f2, none, false, std::nullopt},
        {ui::Key::enter, none, false, std::nullopt},
        {ui::Key::c, none, true, std::nullopt},
        {ui::Key::f2, ctrl, true, std::nullopt},
        {ui::Key::f2, alt, true, std::nullopt},
        {ui::Key::z, {false, true, true}, true, std::nullopt},
        {ui::Key::none, none, true, std::nullopt},
        {ui::Key::f1, none, true, std::nullopt},
    };
    for (const KeyCase& k : keys) {
        EXPECT_EQ(ui::tapeKeyCommand(k.key, k.mods, k.onList), k.command)
            << ui::keyName(k.key) << " ctrl " << k.mods.ctrl << " alt " << k.mods.alt
            << " on the list " << k.onList;
    }
    // A row double-clicked (or Enter handed over as a default action) does
    // what Enter does on the list.
    EXPECT_EQ(ui::tapeActivateCommand(), ui::Command::tapeRecall);

    Tape tape({row(60), row(120), row(180)});
    // Nothing to undo yet.
    EXPECT_EQ(menuOf(tape.model.rowMenu(0)),
              (std::vector<std::string>{"訂正…\tF2", "削除\tDel", "元に戻す\tCtrl+Z -|",
                                        "計算機の入力へ\tEnter", "コピー\tCtrl+C"}));
    tape.model.keeper().removeRow(2);
    // No current line, or one past the rows: the row's commands are off.
    const std::vector<std::string> offRow{"訂正…\tF2 -", "削除\tDel -", "元に戻す\tCtrl+Z|",
                                          "計算機の入力へ\tEnter -", "コピー\tCtrl+C"};
    EXPECT_EQ(menuOf(tape.model.rowMenu(std::nullopt)), offRow);
    EXPECT_EQ(menuOf(tape.model.rowMenu(2)), offRow);
    EXPECT_EQ(tape.model.lineAfterRemoval(2), 1U); // the last
    EXPECT_EQ(tape.model.lineAfterRemoval(0), 0U); // the one that took its place
    tape.model.keeper().clear();
    EXPECT_EQ(tape.model.lineAfterRemoval(0), std::nullopt);
}

// The row menu the keyboard asks for opens at the centre of what the list
// shows of the current line, else at the list's centre; in whatever pixels
// the front end gives (here a list at 10,20 of 200x100, lines 16 high).
TEST(TapeWindowModel, TheKeyboardsRowMenuOpensAtTheCurrentLine) {
    const ui::TapeRect list{10, 20, 200, 100};
    const struct {
        const char* name;
        std::optional<ui::TapeRect> row;
        ui::TapePoint at;
    } cases[] = {
        {"the first line", ui::TapeRect{10, 20, 200, 16}, {110, 28}},
        {"a line further down", ui::TapeRect{10, 68, 200, 16}, {110, 76}},
        {"a line wider than the list", ui::TapeRect{-40, 36, 400, 16}, {110, 44}},
        {"half under the bottom edge", ui::TapeRect{10, 112, 200, 16}, {110, 116}},
        {"half above the top edge", ui::TapeRect{10, 12, 200, 16}, {110, 24}},
        {"scrolled out below", ui::TapeRect{10, 120, 200, 16}, {110, 70}},
        {"scrolled out above", ui::TapeRect{10, -200, 200, 16}, {110, 70}},
        {"an empty rectangle", ui::TapeRect{10, 40, 0, 0}, {110, 70}},
        {"no current line", std::nullopt, {110, 70}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::rowMenuPoint(c.row, list), c.at) << c.name;
    }
}

// Copying gives the lines in order, whatever order they were selected in.
TEST(TapeWindowModel, CopiesTheLinesInOrder) {
    Tape tape({row(60), row(120), row(180)});
    EXPECT_EQ(tape.model.tsv({2, 0}), tape.model.tsv({0, 2}));
    EXPECT_EQ(tape.model.tsv({0, 1, 2}), tape.model.tsvAll());
    EXPECT_NE(tape.model.tsv({0}), tape.model.tsvAll());
}

// A CSV file that cannot be written: the path and the reason, and no file.
TEST(TapeWindowModel, ACsvFileThatCannotBeWritten) {
    Tape tape({row(60)});
    const std::string folder = tape.dir.path("csv");
    fs::create_directories(folder);
    const std::string path = tape.dir.path("notafolder") + "/tape.csv";
    std::ofstream(tape.dir.path("notafolder")) << "a file";
    try {
        tape.model.writeCsv(path);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(
            error.message().rfind(u"CSV ファイルを書き出せません: " + fromUtf8(path) + u" (", 0),
            0U);
    }
    tape.model.writeCsv(folder + "/tape.csv");
    EXPECT_TRUE(fs::exists(folder + "/tape.csv"));
}

// A tape carried to another computer: saved in the kept tape's format and
// opened there; a file that is no tape, or one refused for its size, shows
// the message and changes nothing. An opened file is removed.
TEST(TapeWindowModel, ATapeFileSavedAndOpened) {
    Tape from({row(60), TapeDivider{}, row(120)});
    const std::string path = from.dir.path("saved-tape");
    from.model.saveFile(path);
    Tape to({row(600)});
    to.model.openFile(path);
    EXPECT_EQ(to.model.tsvAll(), from.model.tsvAll());
    EXPECT_FALSE(fs::exists(path));

    std::ofstream(path) << "no tape";
    for (const std::string& opened : {path, std::string()}) {
        try {
            to.model.openFile(opened);
            ADD_FAILURE() << "no error for '" << opened << "'";
        } catch (const Error& error) {
            EXPECT_EQ(toUtf8(error.message()), "このファイルはテープとして読めません");
        }
        EXPECT_EQ(to.model.tsvAll(), from.model.tsvAll());
    }
    EXPECT_THROW(from.model.saveFile(from.dir.path("none") + "/tape"), Error);
}

// What follows rows put into the list: only rows added after the last
// line are new, and only a single one is told to a screen reader, in the
// words it says for the line.
TEST(TapeWindowModel, NewRowsComeIntoViewAndOneIsAnnounced) {
    Tape tape({row(60), TapeDivider{}, rounded(127, 135, 135)});
    struct Case {
        const char* name;
        std::size_t first;
        std::size_t last;
        bool replacing;
        bool scrolls;
        bool announced;
    };
    const Case cases[] = {
        {"one row recorded", 2, 2, false, true, true},
        {"two at once", 1, 2, false, true, false},
        {"the kept tape put before", 0, 1, false, false, false},
        {"an undo or a correction", 2, 2, true, false, false},
    };
    for (const Case& c : cases) {
        const ui::TapeRowsAdded added = tape.model.rowsAdded(c.first, c.last, c.replacing);
        EXPECT_EQ(added.scrollToNewest, c.scrolls) << c.name;
        EXPECT_EQ(added.announcement,
                  c.announced ? u"新しい行: " + tapeAccessibleText(tape.model.list().records()[2])
                              : u"")
            << c.name;
    }
    EXPECT_EQ(tape.model.rowsAdded(1, 1, false).announcement, u"");
    Tape divided({row(60), TapeDivider{}});
    EXPECT_EQ(divided.model.rowsAdded(1, 1, false).announcement, u"新しい行: 区切り（全消去）");
    // A pasted list's rows, recorded one at a time, come into view unsaid.
    Tape pasted({row(60)});
    pasted.model.list().tapeGroupBegin();
    pasted.model.list().tapeRow(row(120));
    const ui::TapeRowsAdded inList = pasted.model.rowsAdded(1, 1, false);
    EXPECT_TRUE(inList.scrollToNewest);
    EXPECT_EQ(inList.announcement, u"");
    pasted.model.list().tapeGroupEnd();
}

// The window's view follows the list through the model, and then the
// host hears of new rows: not of the rows a correction or an undo puts in
// place, nor once the view has gone. The status line is told after every
// change of the list.
TEST(TapeWindowModel, TellsTheHostOfNewRowsAfterTheView) {
    struct View final : TapeList::Watcher {
        explicit View(const FakeHost& h) : host(h) {}
        void inserting(std::size_t, std::size_t) override {}
        void inserted() override { heardBefore.push_back(host.added.size()); }
        void removingFront(std::size_t) override {}
        void removed() override {}
        void resetting() override {}
        void reset() override { ++resets; }
        void replacing(std::size_t, std::size_t, std::size_t) override {}
        void replaced(std::size_t, std::size_t, std::size_t) override { ++replaced_; }
        const FakeHost& host;
        std::vector<std::size_t> heardBefore;
        int resets = 0;
        int replaced_ = 0;
    };
    Tape tape({});
    View view(tape.host);
    tape.model.follow(&view);
    tape.model.list().tapeRow(row(60));
    tape.model.list().tapeRow(row(120));
    EXPECT_EQ(view.heardBefore, (std::vector<std::size_t>{0, 1}));
    ASSERT_EQ(tape.host.added.size(), 2U);
    EXPECT_TRUE(tape.host.added[1].scrollToNewest);
    EXPECT_EQ(tape.host.added[1].announcement,
              u"新しい行: " + tapeAccessibleText(tape.model.list().records()[1]));
    EXPECT_EQ(tape.host.statuses, 2);
    tape.model.keeper().correct(0, u"2時");
    EXPECT_EQ(view.replaced_, 1);
    EXPECT_EQ(tape.host.added.size(), 2U);
    EXPECT_EQ(tape.host.statuses, 3);
    tape.model.keeper().clear();
    EXPECT_EQ(view.resets, 1);
    EXPECT_EQ(tape.host.statuses, 4);
    tape.model.follow(nullptr);
    tape.model.list().tapeRow(row(60));
    EXPECT_EQ(view.heardBefore.size(), 2U);
    EXPECT_EQ(tape.host.added.size(), 3U);
}

// Opening the window reads the kept tape, once, and brings the newest
// row into view, each time it opens.
TEST(TapeWindowModel, OpeningReadsTheKeptTapeAndShowsTheNewest) {
    TempDir dir;
    { TapeStore(dir.path()).rewrite({row(60), row(120)}); }
    FakeHost host;
    ui::TapeWindowModel model(dir.path(), host);
    model.opened();
    EXPECT_EQ(model.lines(), 2U);
    ASSERT_EQ(host.added.size(), 2U); // the kept rows put in, then the opening
    EXPECT_TRUE(host.added[1].scrollToNewest);
    EXPECT_EQ(host.added[1].announcement, u"");
    model.opened();
    EXPECT_EQ(model.lines(), 2U);
    ASSERT_EQ(host.added.size(), 3U);
    EXPECT_TRUE(host.added[2].scrollToNewest);
}

// The correction field: opened over a row only, with its entry; Enter
// corrects the row, every other way out leaves it as it was; the row is
// current again after, also when the text could not be read.
TEST(TapeWindowModel, CorrectionField) {
    const auto entryOf = [](const Tape& tape, std::size_t line) {
        return tape.model.line(line).entry;
    };
    std::vector<std::size_t> backOn;
    const auto back = [&backOn](std::size_t line) {
        backOn.push_back(line);
    };
    for (const ui::CorrectionEnd how : {ui::CorrectionEnd::escape, ui::CorrectionEnd::left,
                                        ui::CorrectionEnd::scrolled, ui::CorrectionEnd::rescaled}) {
        Tape tape({row(60), TapeDivider{}, row(120)});
        EXPECT_EQ(tape.model.beginCorrection(1), std::nullopt); // a divider
        EXPECT_EQ(tape.model.correcting(), std::nullopt);
        EXPECT_EQ(tape.model.beginCorrection(2), u"2時0分");
        EXPECT_EQ(tape.model.correcting(), 2U);
        backOn.clear();
        tape.model.endCorrection(how, u"3時", back);
        EXPECT_EQ(backOn, std::vector<std::size_t>{2});
        EXPECT_EQ(entryOf(tape, 2), u"2時0分");
        EXPECT_EQ(tape.model.correcting(), std::nullopt);
        // Closed: a second end does nothing.
        tape.model.endCorrection(ui::CorrectionEnd::enter, u"4時", back);
        EXPECT_EQ(backOn, std::vector<std::size_t>{2});
        EXPECT_EQ(entryOf(tape, 2), u"2時0分");
    }
    Tape tape({row(60), row(120)});
    ASSERT_TRUE(tape.model.beginCorrection(0));
    backOn.clear();
    tape.model.endCorrection(ui::CorrectionEnd::enter, u"3時", back);
    EXPECT_EQ(entryOf(tape, 0), u"3時0分");
    ASSERT_TRUE(tape.model.beginCorrection(1));
    EXPECT_THROW(tape.model.endCorrection(ui::CorrectionEnd::enter, u"three", back), Error);
    EXPECT_EQ(backOn, (std::vector<std::size_t>{0, 1})); // current again, refused or not
    EXPECT_EQ(tape.model.correcting(), std::nullopt);
    EXPECT_EQ(entryOf(tape, 1), u"2時0分");
    // Its keys: Enter corrects, Escape cancels, every other is the field's.
    EXPECT_EQ(ui::correctionKey(ui::Key::enter), ui::CorrectionEnd::enter);
    EXPECT_EQ(ui::correctionKey(ui::Key::escape), ui::CorrectionEnd::escape);
    for (const ui::Key key : {ui::Key::none, ui::Key::tab, ui::Key::f2, ui::Key::del, ui::Key::z}) {
        EXPECT_EQ(ui::correctionKey(key), std::nullopt) << ui::keyName(key);
    }
    const ui::TapeFieldTexts field = ui::correctionFieldTexts();
    EXPECT_EQ(field.name, u"訂正する入力");
    EXPECT_EQ(field.description, u"貼り付けと同じ書き方で入力し、Enter で訂正、Esc で取り消し");
}

// How a line is drawn and how wide the window first opens: the rounded
// entry in the accent and bold, the mark of a correction in the accent;
// each column as wide as its widest text with the list's padding.
TEST(TapeWindowModel, LineSegmentsAndColumns) {
    Tape tape({row(60), TapeDivider{}, rounded(127, 135, 135)});
    ui::TapeLine line = tape.model.line(2);
    line.corrected = true;
    const std::vector<ui::TapeSegment> segments = ui::entrySegments(line);
    ASSERT_EQ(segments.size(), 3U);
    EXPECT_EQ(segments[0].text, u"※");
    EXPECT_EQ(segments[0].ink, ui::TapeInk::accent);
    EXPECT_EQ(segments[1].text, u"2時7分");
    EXPECT_EQ(segments[1].ink, ui::TapeInk::plain);
    EXPECT_EQ(segments[2].text, u" → 2時15分");
    EXPECT_EQ(segments[2].ink, ui::TapeInk::accent);
    EXPECT_TRUE(segments[2].bold);
    std::u16string joined;
    for (const ui::TapeSegment& segment : segments) {
        joined += segment.text;
    }
    EXPECT_EQ(joined, line.entryCell());
    EXPECT_TRUE(ui::entrySegments(tape.model.line(1)).empty());

    // One unit a character: the widths follow the widest texts.
    const ui::TapeColumnWidths c = ui::tapeColumnWidths(
        [](std::u16string_view text) { return static_cast<int>(text.size()); }, 4);
    EXPECT_EQ(c.time, 18 + 4);
    EXPECT_EQ(c.key, 2 + 4);
    EXPECT_EQ(c.hours, 10 + 4); // "-9999.99時間"
    EXPECT_GT(c.entry, c.result);
    const ui::TapeSize first = ui::tapeFirstSize(c.total(), 20);
    EXPECT_GT(first.width, c.total());
    EXPECT_GT(first.height, 7 * 20);
}

// CSV に書き出す…: both windows' Save dialogs offer the same kinds and add
// ".csv" to a name typed without it.
TEST(TapeWindowModel, CsvSaveRequest) {
    const ui::TapeSaveRequest request = ui::csvSaveRequest();
    EXPECT_EQ(request.title, u"CSV に書き出す");
    EXPECT_EQ(request.fileName, u"tape.csv");
    EXPECT_EQ(request.extension, u"csv");
    ASSERT_EQ(request.kinds.size(), 2U);
    EXPECT_EQ(request.kinds[0].label, u"CSV ファイル (*.csv)");
    EXPECT_EQ(request.kinds[0].pattern, u"*.csv");
    EXPECT_EQ(request.kinds[1].label, u"すべてのファイル (*)");
    EXPECT_EQ(request.kinds[1].pattern, u"*");
}

// What each command does to the tape and what the window does next: the
// row after a deletion, the correction field with its entry, the clipboard
// (left alone when nothing is selected), the clear question with the
// choice it defaults to, the Save dialog; commands needing a row do
// nothing on a divider or none.
TEST(TapeWindowModel, WhatACommandDoesNext) {
    Tape tape({row(60), TapeDivider{}, row(120), row(180)});
    const auto lines = [&tape] {
        return tape.model.lines();
    };

    ui::TapeNext next = tape.model.run(ui::Command::tapeCorrect, {1, {1}});
    EXPECT_EQ(next.correction, std::nullopt);
    EXPECT_FALSE(next.dropCorrection);
    next = tape.model.run(ui::Command::tapeCorrect, {2, {2}});
    const ui::TapeFieldTexts field = ui::correctionFieldTexts();
    EXPECT_EQ(next.correction, (ui::TapeCorrectionField{2, u"2時0分", field}));
    EXPECT_FALSE(next.dropCorrection);
    EXPECT_EQ(tape.model.correcting(), 2U);
    // 訂正 again with the field open, on another row: the field there is
    // closed unchanged first, and the new one opens at the current line;
    // on a divider it only closes.
    next = tape.model.run(ui::Command::tapeCorrect, {3, {3}});
    EXPECT_TRUE(next.dropCorrection);
    EXPECT_EQ(next.correction, (ui::TapeCorrectionField{3, u"3時0分", field}));
    EXPECT_EQ(tape.model.correcting(), 3U);
    EXPECT_EQ(tape.model.line(2).entry, u"2時0分");
    next = tape.model.run(ui::Command::tapeCorrect, {1, {1}});
    EXPECT_TRUE(next.dropCorrection);
    EXPECT_EQ(next.correction, std::nullopt);
    EXPECT_EQ(tape.model.correcting(), std::nullopt);

    next = tape.model.run(ui::Command::tapeRemove, {std::nullopt, {}});
    EXPECT_EQ(lines(), 4U);
    next = tape.model.run(ui::Command::tapeRemove, {3, {3}});
    EXPECT_EQ(lines(), 3U);
    EXPECT_EQ(next.select, 2U); // the last, as the deleted one was
    EXPECT_TRUE(tape.model.commandContext(false).canUndo);
    tape.model.run(ui::Command::tapeUndo, {});
    EXPECT_EQ(lines(), 4U);
    tape.model.run(ui::Command::tapeUndo, {}); // nothing left to undo
    EXPECT_EQ(lines(), 4U);

    EXPECT_EQ(tape.model.run(ui::Command::tapeCopy, {0, {}}).clipboard, std::nullopt);
    EXPECT_EQ(tape.model.run(ui::Command::tapeCopy, {0, {3, 0}}).clipboard, tape.model.tsv({0, 3}));
    EXPECT_EQ(tape.model.run(ui::Command::tapeCopyAll, {}).clipboard, tape.model.tsvAll());
    EXPECT_TRUE(tape.model.run(ui::Command::tapeExportCsv, {}).askForCsvFile);

    next = tape.model.run(ui::Command::tapeClear, {});
    ASSERT_TRUE(next.question);
    EXPECT_EQ(next.question->text, u"テープの 3 行をすべて消しますか？");
    EXPECT_EQ(next.question->yes, u"消す");
    EXPECT_EQ(next.question->no, u"キャンセル");
    EXPECT_EQ(lines(), 4U); // asked first
    tape.model.run(next.question->then, {});
    EXPECT_EQ(lines(), 0U);
    Tape one({row(60)});
    EXPECT_FALSE(one.model.run(ui::Command::tapeClear, {}).question);
    EXPECT_EQ(one.model.lines(), 0U);
}

// The selection a page's list keeps, step by step: clicks alone, with
// Ctrl and with Shift, another button, the keys that move, and lines that
// went.
TEST(TapeListSelection, FollowsClicksAndKeysAsAListBox) {
    using Lines = std::vector<std::size_t>;
    ui::TapeListSelection list;
    const ui::Modifiers none{};
    const auto state = [&list] {
        std::vector<std::size_t> selected = list.selection().selected;
        std::sort(selected.begin(), selected.end());
        return std::make_pair(list.selection().current, selected);
    };
    const auto is = [](std::optional<std::size_t> current, Lines selected) {
        return std::make_pair(current, selected);
    };
    EXPECT_FALSE(list.move(ui::Key::down, none, 0));
    EXPECT_TRUE(list.move(ui::Key::up, none, 5));
    EXPECT_EQ(state(), is(0, {0}));
    list.click(1, false, true); // Shift from the anchor
    EXPECT_EQ(state(), is(1, {0, 1}));
    list.click(3, true, false); // Ctrl adds, and anchors
    EXPECT_EQ(state(), is(3, {0, 1, 3}));
    list.click(1, false, false, false); // another button on a selected line
    EXPECT_EQ(state(), is(3, {0, 1, 3}));
    list.click(0, true, false); // Ctrl takes out
    EXPECT_EQ(state(), is(0, {1, 3}));
    list.click(2, false, true);
    EXPECT_EQ(state(), is(2, {0, 1, 2}));
    list.click(4, false, false, false); // another button elsewhere selects
    EXPECT_EQ(state(), is(4, {4}));
    EXPECT_TRUE(list.move(ui::Key::down, none, 5)); // at the end already
    EXPECT_EQ(state(), is(4, {4}));
    EXPECT_TRUE(list.move(ui::Key::home, none, 5));
    EXPECT_EQ(state(), is(0, {0}));
    EXPECT_TRUE(list.move(ui::Key::end, {true, false, false}, 5));
    EXPECT_EQ(state(), is(4, {4}));
    EXPECT_TRUE(list.move(ui::Key::up, none, 5));
    EXPECT_EQ(state(), is(3, {3}));
    EXPECT_FALSE(list.move(ui::Key::down, {false, false, true}, 5));
    EXPECT_FALSE(list.move(ui::Key::f2, none, 5));
    list.click(1, false, true);
    list.fit(2);
    EXPECT_EQ(state(), is(1, {1}));
    list.fit(0);
    EXPECT_EQ(state(), is(std::nullopt, {}));
    list.click(1, false, true); // no anchor left: as a click alone
    EXPECT_EQ(state(), is(1, {1}));
}

} // namespace
