// The tape keeper between a calculator and its file: the kept tape read
// once, corrections and undo, two windows on one tape, long tapes cut, and
// saving switched on. Runs on Linux and, in the Windows build, under Wine.
#include "calc/stateview.h"
#include "calc/tapefile.h"
#include "store/tapekeeper.h"
#include "store/tapestore.h"
#include "store/tapetext.h"
#include "tests/store/fixtures.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace movrelta;
namespace fs = std::filesystem;

namespace {

using namespace movrelta::store_fixtures;
using movrelta::test_support::readAll;
using movrelta::test_support::TempDir;
using movrelta::test_support::writeAll;

TEST(TapeKeeper, ReadsTheKeptTapeOnceAndKeepsEveryRecord) {
    TempDir dir;
    { TapeStore(dir.path()).rewrite(rowsUpTo(2)); }
    TapeKeeper keeper(dir.path());
    keeper.list().tapeRow(row(3));
    const std::vector<TapeRecord> wanted{row(1), row(2), TapeDivider{}, row(3)};
    EXPECT_EQ(withoutIds(keeper.list().records()), wanted);
    EXPECT_EQ(withoutIds(TapeStore(dir.path()).load()), wanted);
    keeper.setSaving(false);
    EXPECT_FALSE(pathExists(TapeStore(dir.path()).filePath()));
    keeper.setSaving(true);
    EXPECT_EQ(withoutIds(TapeStore(dir.path()).load()), wanted);
    keeper.clear();
    EXPECT_TRUE(TapeStore(dir.path()).load()->empty());
    EXPECT_TRUE(keeper.notice().empty());
}

// A tape file from elsewhere (another computer's, a browser's) taken in
// place of the tape: the list and, while it is kept, the file become it,
// with what its first calculation's dropped rows left; a text that is not
// a tape, or is longer than a kept tape may be, changes nothing.
TEST(TapeKeeper, TakesAnotherTapeFileInPlaceOfItsOwn) {
    const TapeLead lead{90, u'+', true, 1, 30, 30};
    const std::vector<TapeRecord> other{row(7), row(8), TapeDivider{}, row(9)};
    const std::string otherText = tapeFileText(other, lead);
    for (const bool saving : {true, false}) {
        SCOPED_TRACE(saving);
        TempDir dir;
        { TapeStore(dir.path()).rewrite(rowsUpTo(2)); }
        TapeKeeper keeper(dir.path());
        keeper.useSaving(saving);
        keeper.ensureLoaded();
        keeper.list().tapeRow(row(3));
        const std::vector<TapeRecord> before = withoutIds(keeper.list().records());

        std::string tooLong = otherText;
        tooLong.resize(TapeStore::maxFileBytes + 1, '\n');
        for (const std::string& bad : {std::string("not a tape\n"), tooLong}) {
            EXPECT_FALSE(keeper.replaceWith(bad));
            EXPECT_EQ(withoutIds(keeper.list().records()), before);
        }

        EXPECT_TRUE(keeper.replaceWith(otherText));
        EXPECT_EQ(withoutIds(keeper.list().records()), other);
        EXPECT_EQ(keeper.list().lead(), lead);
        EXPECT_FALSE(keeper.canUndo());
        EXPECT_TRUE(keeper.notice().empty());
        TapeStore store(dir.path());
        if (saving) {
            EXPECT_EQ(withoutIds(store.load()), other);
            EXPECT_EQ(store.lead(), lead);
        } else {
            EXPECT_EQ(readAll(store.filePath()), tapeFileText(rowsUpTo(2)));
        }
    }
}

// Corrections through the keeper, as a window (or a test) asks for them:
// the list, the file and the calculator's result follow, and undo puts
// back each change. (calc/correction's tests prove the arithmetic.)
TEST(TapeKeeper, CorrectsDeletesAndUndoes) {
    TempDir dir;
    StateView view;
    TCalculator calc(view, false);
    TapeKeeper keeper(dir.path());
    keeper.list().clock = [] {
        return at;
    };
    keeper.setCalculator(&calc);
    calc.setTapeObserver(&keeper.list());
    auto type = [&](const std::u16string& keys) {
        for (const char16_t k : keys) {
            if (k == u'時') {
                calc.partkey(1);
            } else {
                calc.keyproc(k);
            }
        }
    };
    type(u"1時+2時+3時+");
    // The field's own text, entered unchanged, is a cancel.
    keeper.correct(1, u"2時0分");
    EXPECT_FALSE(keeper.canUndo());
    EXPECT_FALSE(std::get<TapeRow>(keeper.list().records()[1]).original);
    auto results = [&] {
        std::vector<std::int32_t> out;
        for (const TapeRecord& r : keeper.list().records()) {
            out.push_back(std::holds_alternative<TapeRow>(r) ? std::get<TapeRow>(r).result : -1);
        }
        return out;
    };
    auto file = [&] {
        return TapeStore(dir.path()).load();
    };
    auto list = [&] {
        return std::vector<TapeRecord>(keeper.list().records().begin(),
                                       keeper.list().records().end());
    };
    keeper.correct(1, u"2:30");
    EXPECT_EQ(results(), (std::vector<std::int32_t>{60, 210, 390}));
    EXPECT_EQ(view.result, u"   0日   6時  30分  ");
    EXPECT_EQ(file(), list());
    EXPECT_EQ(std::get<TapeRow>(list()[1]).original, 120);

    EXPECT_THROW(keeper.correct(0, u"2時間4"), AmountError);
    EXPECT_THROW(keeper.correct(0, u"99999999日"), AmountError);
    keeper.correct(3, u"1時"); // no such line: nothing
    EXPECT_EQ(results(), (std::vector<std::int32_t>{60, 210, 390}));

    keeper.removeRow(0);
    EXPECT_EQ(results(), (std::vector<std::int32_t>{150, 330}));
    EXPECT_EQ(file(), list());
    keeper.undo();
    keeper.undo();
    EXPECT_EQ(results(), (std::vector<std::int32_t>{60, 180, 360}));
    EXPECT_EQ(view.result, u"   0日   6時   0分  ");
    EXPECT_FALSE(keeper.canUndo());

    // Once the calculation has ended, the result display is not touched.
    type(u"a");
    keeper.correct(0, u"0");
    EXPECT_EQ(results(), (std::vector<std::int32_t>{0, 120, 300, -1}));
    EXPECT_EQ(view.result, u"   0日   0時   0分  ");

    // Another window's row between them in the file stays, after them.
    const std::vector<TapeRecord> shown = list();
    ASSERT_TRUE(TapeStore(dir.path()).rewrite({shown[0], row(9), shown[1], shown[2]}));
    keeper.correct(0, u"1時");
    EXPECT_EQ(file(), (std::vector<TapeRecord>{list()[0], list()[1], list()[2], row(9)}));
    // Where the file does not hold them at all (edited by hand), the
    // correction is refused and nothing changes, in the list or the file.
    ASSERT_TRUE(TapeStore(dir.path()).rewrite({row(9)}));
    const std::vector<TapeRecord> unchanged = list();
    EXPECT_THROW(keeper.correct(0, u"2時"), Error);
    EXPECT_EQ(list(), unchanged);
    EXPECT_EQ(file(), (std::vector<TapeRecord>{row(9)}));

    // Recall puts a row's result into the entry.
    keeper.recall(1);
    EXPECT_EQ(view.entry, u"   0日   3時   0分  ");
}

// A window over a tape folder: its calculator and its keeper, typed into
// as a user would ("1時+2時+": 時 ends the hours).
struct Window {
    explicit Window(const std::string& folder) : keeper(folder) {
        keeper.list().clock = [] {
            return at;
        };
        keeper.setCalculator(&calc);
        calc.setTapeObserver(&keeper.list());
        keeper.ensureLoaded();
    }
    void type(const std::u16string& keys) {
        for (const char16_t k : keys) {
            if (k == u'時') {
                calc.partkey(1);
            } else {
                calc.keyproc(k);
            }
        }
    }
    // Each line's result in hours, -1 for a divider.
    std::vector<std::int32_t> hours() const {
        std::vector<std::int32_t> out;
        for (const TapeRecord& r : keeper.list().records()) {
            const TapeRow* row = std::get_if<TapeRow>(&r);
            out.push_back(row != nullptr ? row->result / 60 : -1);
        }
        return out;
    }

    StateView view;
    TCalculator calc{view, false};
    TapeKeeper keeper;
};

// Each row's result in hours, in the order of the file, -1 for a divider.
std::vector<std::int32_t> fileHours(const std::string& folder) {
    std::vector<std::int32_t> out;
    for (const TapeRecord& r : readTapeFile(readAll(TapeStore(folder).filePath())).records) {
        const TapeRow* row = std::get_if<TapeRow>(&r);
        out.push_back(row != nullptr ? row->result / 60 : -1);
    }
    return out;
}

using Hours = std::vector<std::int32_t>;

// Two windows on one tape, each correcting: a correction works on its
// calculation as the file holds it now, found by the calculation's
// identity, and keeps every other row; one that no longer fits what the
// file holds is refused, and the window then shows what the file holds.
TEST(TapeKeeper, TwoWindowsCorrectingOneTapeKeepEveryRow) {
    TempDir dir;
    Window a(dir.path());
    a.type(u"1時+2時+");
    Window b(dir.path()); // reads A's rows
    b.type(u"5時+");
    a.type(u"7時+");
    EXPECT_EQ(fileHours(dir.path()), (Hours{1, 3, -1, 5, 10}));

    // A corrects its first row after B appended: its calculation is the
    // three rows of its own, B's row stays as it was.
    a.keeper.correct(0, u"3時");
    EXPECT_EQ(a.hours(), (Hours{3, 5, 12}));
    EXPECT_EQ(a.view.result, u"   1日   4時  15分  ");
    EXPECT_EQ(fileHours(dir.path()), (Hours{3, 5, 12, -1, 5}));

    // B's copy of A's calculation is out of date: refused, and B shows
    // A's calculation as the file holds it, A's third row included.
    EXPECT_EQ(b.hours(), (Hours{1, 3, -1, 5}));
    EXPECT_THROW(b.keeper.correct(1, u"4時"), Error);
    EXPECT_EQ(b.hours(), (Hours{3, 5, 12, -1, 5}));
    EXPECT_EQ(b.view.result, u"   0日   5時   0分  ") << "B's own result is not A's";
    EXPECT_EQ(fileHours(dir.path()), (Hours{3, 5, 12, -1, 5}));
    // Tried again, it applies.
    b.keeper.correct(1, u"4時");
    EXPECT_EQ(fileHours(dir.path()), (Hours{3, 7, 14, -1, 5}));

    // Both correct B's calculation; the file edited by hand in between
    // (a row added at the end) keeps that row too.
    ASSERT_EQ(appendToFile(TapeStore(dir.path()).filePath(), tapeFileLine(row(9 * 60))),
              FileFault::none);
    b.keeper.correct(4, u"6時");
    EXPECT_EQ(b.view.result, u"   0日   6時   0分  ");
    EXPECT_EQ(fileHours(dir.path()), (Hours{3, 7, 14, -1, 6, 9}));
    // A's first row is as B left it: A's correction applies to the
    // calculation as B corrected it.
    a.keeper.correct(0, u"1時");
    EXPECT_EQ(a.hours(), (Hours{1, 5, 12}));
    EXPECT_EQ(fileHours(dir.path()), (Hours{1, 5, 12, -1, 6, 9}));

    // Every row either made is in the file, with both windows' corrections.
    const std::vector<TapeRecord> kept =
        readTapeFile(readAll(TapeStore(dir.path()).filePath())).records;
    EXPECT_EQ(std::get<TapeRow>(kept[0]).original, 60);
    EXPECT_EQ(std::get<TapeRow>(kept[1]).original, 120);
    EXPECT_EQ(std::get<TapeRow>(kept[4]).original, 300);

    // A third window reads each calculation whole, rows of the two windows
    // that came in turn put together (the row added by hand, without an
    // identity, is one of its own).
    Window c(dir.path());
    EXPECT_EQ(c.hours(), (Hours{1, 5, 12, -1, 6, -1, 9}));
    // Undo in A puts back A's rows only.
    a.keeper.undo();
    EXPECT_EQ(fileHours(dir.path()), (Hours{3, 7, 14, -1, 6, 9}));
}

// A window told that another one wrote the file (a browser's other tab)
// shows what the file holds at once, the calculation its calculator is
// still in last, and goes on from there: its next rows follow that
// calculation, and a correction and its undo work on the file as it is.
TEST(TapeKeeper, ReloadShowsTheRowsAnotherWindowKept) {
    TempDir dir;
    Window a(dir.path());
    a.type(u"1時+2時+");
    Window b(dir.path());
    b.type(u"5時+");
    EXPECT_EQ(a.hours(), (Hours{1, 3}));
    a.keeper.reload();
    EXPECT_EQ(a.hours(), (Hours{5, -1, 1, 3}));
    a.keeper.correct(2, u"3時");
    EXPECT_EQ(a.view.result, u"   0日   5時   0分  ");
    a.keeper.reload();
    EXPECT_EQ(a.hours(), (Hours{5, -1, 3, 5}));
    a.type(u"7時+");
    EXPECT_EQ(a.hours(), (Hours{5, -1, 3, 5, 12}));
    EXPECT_EQ(fileHours(dir.path()), (Hours{3, 5, -1, 5, 12}));
    a.keeper.undo();
    EXPECT_EQ(fileHours(dir.path()), (Hours{1, 3, 10, -1, 5}));

    // After an all clear nothing is moved.
    b.type(u"a");
    b.keeper.reload();
    EXPECT_EQ(b.hours(), (Hours{1, 3, 10, -1, 5, -1}));
    // Not kept: the list is this window's own.
    b.keeper.useSaving(false);
    a.type(u"1時+");
    b.keeper.reload();
    EXPECT_EQ(b.hours(), (Hours{1, 3, 10, -1, 5, -1}));
}

// A full tape: rows drop at the front as new ones come.
TEST(TapeKeeper, AFullTapeCorrectsAndUndoesAsAShortOne) {
    for (const bool saving : {true, false}) {
        SCOPED_TRACE(saving ? "kept in the file" : "in the list only");
        TempDir dir;
        Window w(dir.path());
        w.keeper.setSaving(saving);
        // One calculation of 10,005 rows: its first five are dropped.
        const auto rows = static_cast<std::int32_t>(tapeRowLimit) + 5;
        for (std::int32_t i = 0; i < rows; ++i) {
            w.type(u"1時+");
        }
        Hours wanted;
        for (std::int32_t h = 6; h <= rows; ++h) {
            wanted.push_back(h);
        }
        ASSERT_EQ(w.hours(), wanted);

        // Its first row kept, corrected to the same amount written another
        // way, changes no result; to another amount, each result by as much.
        w.keeper.correct(0, u"1:00");
        EXPECT_EQ(w.hours(), wanted);
        w.keeper.correct(0, u"2時");
        EXPECT_EQ(w.hours().front(), 7);
        EXPECT_EQ(w.hours().back(), rows + 1);
        EXPECT_EQ(w.view.result, u"1291日   0時  45分  ");

        w.keeper.undo();
        w.keeper.undo();
        EXPECT_EQ(w.hours(), wanted);

        // New rows drop more at the front; undo still finds its change.
        w.keeper.correct(10, u"3時");
        EXPECT_EQ(w.hours()[10], 18);
        w.type(u"1時+1時+");
        EXPECT_EQ(w.hours()[8], 18);
        w.keeper.undo();
        EXPECT_EQ(w.hours()[8], 16);
        EXPECT_EQ(w.hours().front(), 8);
        EXPECT_EQ(w.hours().back(), rows + 2);
        if (saving) {
            EXPECT_EQ(fileHours(dir.path()).back(), rows + 2);
        }
    }
}

// A kept tape longer than the tape keeps: read, the file is cut to its
// last rows, and the calculation it cut is still worked out from what its
// first rows left.
TEST(TapeKeeper, ACalculationCutWhenTheFileIsReadKeepsItsResults) {
    TempDir dir;
    const auto rows = static_cast<std::int32_t>(tapeRowLimit + TapeStore::compactMargin) + 5;
    std::vector<TapeRecord> file;
    for (std::int32_t i = 1; i <= rows; ++i) {
        TapeRow r = row(60 * i);
        r.entry = 60;
        r.rounded = 60;
        r.mode = i == 1 ? 0 : 1;
        r.input = TapeInput{};
        r.calculation = 7;
        file.emplace_back(r);
    }
    ASSERT_TRUE(TapeStore(dir.path()).rewrite(file));
    Window w(dir.path());
    ASSERT_EQ(w.hours().front(), rows - static_cast<std::int32_t>(tapeRowLimit) + 1);
    ASSERT_EQ(fileHours(dir.path()).size(), tapeRowLimit) << "the file cut as it was read";
    w.keeper.correct(0, u"1:00");
    EXPECT_EQ(w.hours().front(), rows - static_cast<std::int32_t>(tapeRowLimit) + 1);
    EXPECT_EQ(w.hours().back(), rows);
    w.keeper.correct(0, u"3時");
    EXPECT_EQ(w.hours().back(), rows + 2);
    EXPECT_EQ(fileHours(dir.path()).back(), rows + 2);
}

Hours counting(std::int32_t from, std::int32_t to) {
    Hours hours;
    for (std::int32_t h = from; h <= to; ++h) {
        hours.push_back(h);
    }
    return hours;
}

// A calculation cut by a rewrite of the file, however it was rewritten, is
// still worked out from what its dropped rows left after the next start,
// and after a correction has rewritten the file again: corrected to the
// same amount its first row changes no result, corrected to another each
// result by as much.
TEST(TapeKeeper, ACalculationCutByARewriteKeepsItsResultsAfterARestart) {
    const struct {
        const char* name;
        std::int32_t rows; // in the calculation, in all
        std::function<void(const std::string&)> rewrite;
    } ways[] = {
        {"cut as the file is read", fullFile + 5,
         [](const std::string& folder) {
             writeAll(TapeStore(folder).filePath(), tapeFileText(hourRows(fullFile + 5, 7)));
             Window w(folder);
         }},
        {"compacted as a row is appended", fullFile + 1,
         [](const std::string& folder) {
             const std::vector<TapeRecord> all = hourRows(fullFile + 1, 7);
             TapeStore store(folder);
             ASSERT_TRUE(store.rewrite({all.begin(), all.end() - 2}));
             ASSERT_TRUE(store.append(all[all.size() - 2]));
             ASSERT_TRUE(store.append(all.back()));
         }},
        {"adopted as keeping is switched on again", fullFile + 5,
         [](const std::string& folder) {
             writeAll(TapeStore(folder).filePath(), tapeFileText(hourRows(fullFile + 5, 7)));
             Window w(folder);
             w.keeper.setSaving(false);
             w.keeper.setSaving(true);
         }},
        {"corrected once already", fullFile + 5,
         [](const std::string& folder) {
             writeAll(TapeStore(folder).filePath(), tapeFileText(hourRows(fullFile + 5, 7)));
             Window w(folder);
             w.keeper.correct(1, u"3時");
             w.keeper.correct(1, u"1時");
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        TempDir dir;
        way.rewrite(dir.path());
        const Hours wanted = counting(way.rows - limitRows + 1, way.rows);
        ASSERT_EQ(fileHours(dir.path()), wanted);

        Window w(dir.path());
        ASSERT_EQ(w.hours(), wanted);
        w.keeper.correct(0, u"1:00");
        EXPECT_EQ(w.hours(), wanted);
        EXPECT_EQ(fileHours(dir.path()), wanted);
        w.keeper.correct(0, u"3時");
        EXPECT_EQ(w.hours(), counting(way.rows - limitRows + 3, way.rows + 2));
        EXPECT_EQ(fileHours(dir.path()), w.hours());

        Window again(dir.path());
        EXPECT_EQ(again.hours(), w.hours());
        again.keeper.correct(0, u"1時");
        EXPECT_EQ(again.hours(), wanted);
        EXPECT_EQ(fileHours(dir.path()), wanted);
    }
}

// The cut calculation deleted row by row: what its dropped rows left goes
// with it, and the calculation after it, first now, is worked out from its
// own start; undone, the calculation comes back with it.
TEST(TapeKeeper, DeletingACutCalculationTakesWhatItsDroppedRowsLeftAlong) {
    const std::int32_t cut = fullFile - limitRows + 3; // rows, two of them kept
    std::vector<TapeRecord> file = hourRows(cut, 7);
    file.emplace_back(TapeDivider{});
    const std::vector<TapeRecord> next = hourRows(limitRows - 2, 8);
    file.insert(file.end(), next.begin(), next.end());
    Hours wanted{cut - 1, cut, -1};
    const Hours nextHours = counting(1, limitRows - 2);
    wanted.insert(wanted.end(), nextHours.begin(), nextHours.end());

    for (const bool saving : {true, false}) {
        SCOPED_TRACE(saving ? "kept in the file" : "in the list only");
        TempDir dir;
        writeAll(TapeStore(dir.path()).filePath(), tapeFileText(file));
        Window w(dir.path());
        w.keeper.setSaving(saving);
        ASSERT_EQ(w.hours(), wanted);

        w.keeper.removeRow(0);
        EXPECT_EQ(w.hours().front(), cut - 1);
        w.keeper.removeRow(0);
        EXPECT_EQ(w.hours(), nextHours);
        w.keeper.correct(0, u"1:00");
        EXPECT_EQ(w.hours(), nextHours);
        if (saving) {
            EXPECT_EQ(fileHours(dir.path()), nextHours);
            Window again(dir.path());
            again.keeper.correct(0, u"1:00");
            EXPECT_EQ(again.hours(), nextHours);
        }

        w.keeper.undo();
        w.keeper.undo();
        EXPECT_EQ(w.hours().front(), cut - 1);
        w.keeper.undo();
        EXPECT_EQ(w.hours(), wanted);
        w.keeper.correct(0, u"3時");
        EXPECT_EQ(w.hours().front(), cut + 1);
        EXPECT_EQ(w.hours()[1], cut + 2);
        if (saving) {
            Window again(dir.path());
            EXPECT_EQ(again.hours(), w.hours());
            again.keeper.correct(0, u"1時");
            EXPECT_EQ(again.hours(), wanted);
        }
    }
}

// Deleting a calculation's only row and typing on: undo puts the row back
// and works out the rows typed since, and the result display follows.
TEST(TapeKeeper, UndoingTheDeletionOfAnOnlyRowReworksTheRowsTypedSince) {
    TempDir dir;
    Window w(dir.path());
    w.type(u"4時+a1時+");
    w.keeper.removeRow(2);
    EXPECT_EQ(w.view.result, u"   0日   0時   0分  ");
    w.type(u"2時+");
    EXPECT_EQ(w.hours(), (Hours{4, -1, 2}));
    w.keeper.undo();
    EXPECT_EQ(w.hours(), (Hours{4, -1, 1, 3}));
    EXPECT_EQ(w.view.result, u"   0日   3時   0分  ");
    EXPECT_EQ(fileHours(dir.path()), (Hours{4, -1, 1, 3}));

    // A calculation's only row deleted, not the last one: it comes back
    // where it stood, in the list and the file.
    w.type(u"a5時+");
    w.keeper.removeRow(0);
    EXPECT_EQ(w.hours(), (Hours{1, 3, -1, 5}));
    EXPECT_EQ(fileHours(dir.path()), (Hours{1, 3, -1, 5}));
    w.keeper.undo();
    EXPECT_EQ(w.hours(), (Hours{4, -1, 1, 3, -1, 5}));
    EXPECT_EQ(fileHours(dir.path()), (Hours{4, -1, 1, 3, -1, 5}));
    EXPECT_EQ(w.view.result, u"   0日   5時   0分  ");
}

// A pasted list's rows are one change: one undo takes them all back and
// works out the rows typed since; the file gets them in one write.
TEST(TapeKeeper, OneUndoTakesBackAPastedList) {
    TempDir dir;
    Window w(dir.path());
    w.type(u"1時+");
    w.calc.addAmounts({120, 180});
    EXPECT_EQ(w.hours(), (Hours{1, 3, 6}));
    EXPECT_EQ(fileHours(dir.path()), (Hours{1, 3, 6}));
    w.type(u"4時+");
    w.keeper.undo();
    EXPECT_EQ(w.hours(), (Hours{1, 5}));
    EXPECT_EQ(fileHours(dir.path()), (Hours{1, 5}));
    EXPECT_EQ(w.view.result, u"   0日   5時   0分  ");
    EXPECT_FALSE(w.keeper.canUndo());

    // A list that began its calculation: undone with nothing typed since,
    // the calculation is empty and so is the result.
    w.type(u"a");
    w.calc.addAmounts({120, 180});
    EXPECT_EQ(w.hours(), (Hours{1, 5, -1, 2, 5}));
    w.keeper.undo();
    EXPECT_EQ(w.hours(), (Hours{1, 5, -1}));
    EXPECT_EQ(fileHours(dir.path()), (Hours{1, 5, -1}));
    EXPECT_EQ(w.view.result, u"   0日   0時   0分  ");
    // The next row goes on in that calculation.
    w.type(u"2時+");
    EXPECT_EQ(w.hours(), (Hours{1, 5, -1, 2}));

    // Undone after the calculation ended: the calculation goes with its
    // divider, and the result display is not touched.
    w.type(u"a");
    w.calc.addAmounts({60});
    w.type(u"a3時+");
    EXPECT_EQ(w.hours(), (Hours{1, 5, -1, 2, -1, 1, -1, 3}));
    w.keeper.undo();
    EXPECT_EQ(w.hours(), (Hours{1, 5, -1, 2, -1, 3}));
    EXPECT_EQ(fileHours(dir.path()), (Hours{1, 5, -1, 2, -1, 3}));
    EXPECT_EQ(w.view.result, u"   0日   3時   0分  ");
}

TEST(TapeKeeper, CorrectsAScalingsFactorsAndDeletesIt) {
    TempDir dir;
    Window w(dir.path());
    StateView& view = w.view;
    TapeKeeper& keeper = w.keeper;
    view.mode = rounding::none;
    w.type(u"40時=");
    w.calc.scale(readScaling(u"×31÷7 四捨五入"));
    const auto& row = std::get<TapeRow>(keeper.list().records()[1]);
    EXPECT_EQ(tapeEntryText(row), u"× 31 ÷ 7 四捨五入");
    EXPECT_EQ(tapeKeyText(row), u"");
    EXPECT_EQ(tapeLineText(TapeRecord{row}).substr(6),
              u"× 31 ÷ 7 四捨五入  = 22日6時39分  177.15時間");

    // F2 starts from the entry text and reads the same form back.
    keeper.correct(1, u"× 31 ÷ 7 切り捨て");
    EXPECT_EQ(std::get<TapeRow>(keeper.list().records()[1]).result, 10628);
    EXPECT_EQ(view.result, u"  22日   6時  38分  ");
    EXPECT_EQ(TapeStore(dir.path()).load(), std::vector<TapeRecord>(keeper.list().records().begin(),
                                                                    keeper.list().records().end()));
    EXPECT_THROW(keeper.correct(1, u"÷ 0"), DivideByZeroError);
    EXPECT_THROW(keeper.correct(1, u"2時"), ScalingTextError);
    EXPECT_EQ(std::get<TapeRow>(keeper.list().records()[1]).result, 10628);

    keeper.removeRow(1);
    EXPECT_EQ(keeper.list().records().size(), 1u);
    EXPECT_EQ(view.result, u"   5日   1時  15分  ");
    keeper.undo();
    keeper.undo();
    EXPECT_EQ(std::get<TapeRow>(keeper.list().records()[1]).result, 10629);
    EXPECT_EQ(view.result, u"  22日   6時  39分  ");
}

// A scaling's row corrected with F2 is marked "※" as any corrected row,
// tells the scaling it had first however often it is corrected, and the
// kept file holds both; the scaling after it only follows, unmarked.
TEST(TapeKeeper, ACorrectedScalingIsMarkedWithTheScalingItHadFirst) {
    TempDir dir;
    Window w(dir.path());
    StateView& view = w.view;
    TapeKeeper& keeper = w.keeper;
    view.mode = rounding::none;
    w.type(u"40時=");
    w.calc.scale(readScaling(u"×31÷7 四捨五入"));
    w.calc.scale(readScaling(u"×2"));
    const auto row = [&keeper](std::size_t line) {
        return std::get<TapeRow>(keeper.list().records()[line]);
    };
    EXPECT_FALSE(row(1).corrected());
    EXPECT_EQ(tapeCorrectionText(row(1)), u"");

    keeper.correct(1, u"× 30 ÷ 7");
    keeper.correct(1, u"× 29 ÷ 7 切り上げ");
    EXPECT_TRUE(row(1).corrected());
    EXPECT_EQ(tapeLineText(TapeRecord{row(1)}).substr(6),
              u"※× 29 ÷ 7 切り上げ  = 21日2時58分  165.72時間");
    EXPECT_EQ(tapeCorrectionText(row(1)), u"訂正済み、元の入力 × 31 ÷ 7 四捨五入");
    EXPECT_FALSE(row(2).corrected());
    EXPECT_EQ(view.result, u"  42日   5時  56分  ");

    const auto kept = TapeStore(dir.path()).load();
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 3u);
    EXPECT_EQ(std::get<TapeRow>((*kept)[1]), row(1));
    EXPECT_EQ(std::get<TapeRow>((*kept)[2]), row(2));
}

struct AdoptCase {
    const char* name;
    std::string existing; // what the file holds; "" for no file
    bool isTape;
};

class SwitchingKeepingOn : public testing::TestWithParam<AdoptCase> {};

// テープを保存する switched on: a tape in the file is kept and this run's
// rows follow it; anything else is set aside first, never overwritten.
TEST_P(SwitchingKeepingOn, KeepsATapeAndSetsAsideWhatIsNot) {
    TempDir dir;
    TapeStore store(dir.path());
    if (!GetParam().existing.empty()) {
        writeAll(store.filePath(), GetParam().existing);
    }
    TapeKeeper keeper(dir.path());
    keeper.useSaving(false);
    keeper.list().tapeRow(row(50));
    keeper.setSaving(true);
    EXPECT_FALSE(keeper.waiting());

    std::vector<TapeRecord> wanted;
    if (GetParam().isTape) {
        wanted = readTapeFile(GetParam().existing).records;
        wanted.emplace_back(TapeDivider{});
    }
    wanted.emplace_back(row(50));
    expectWholeTape(store, wanted);
    bool setAside = false;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        if (entry.path().filename().string().rfind("tape.damaged-", 0) == 0) {
            setAside = true;
            EXPECT_EQ(readAll(entry.path().string()), GetParam().existing);
        }
    }
    EXPECT_EQ(setAside, !GetParam().isTape && !GetParam().existing.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchingKeepingOn,
    testing::Values(AdoptCase{"NoFile", "", false},
                    AdoptCase{"LongerHistory", tapeFileText(rowsUpTo(300)), true},
                    AdoptCase{"NotATape", "my notes\nnot to be lost\n", false}),
    [](const testing::TestParamInfo<AdoptCase>& param) { return std::string(param.param.name); });

#if !defined(_WIN32)
TEST(SwitchingKeepingOn, NeverWritesThroughALinkToAnotherFile) {
    TempDir dir;
    TapeStore store(dir.path("data"));
    fs::create_directory(dir.path("data"));
    writeAll(dir.path("other"), "someone else's file\n");
    fs::create_symlink(dir.path("other"), store.filePath());
    TapeKeeper keeper(dir.path("data"));
    keeper.useSaving(false);
    keeper.list().tapeRow(row(1));
    keeper.setSaving(true);
    EXPECT_EQ(readAll(dir.path("other")), "someone else's file\n");
    expectWholeTape(store, rowsUpTo(1));
}
#endif

} // namespace
