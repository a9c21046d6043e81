/*
 * Checks that correcting or deleting a row of a recorded calculation gives the tape that typing
 * the changed keys would have given. Keys are typed through the test support to get rows,
 * recomputeCalculation or reworkCalculation works on those rows, and the outcome is set against a
 * second typed tape or worked numbers. No expected tape is stored, so typing itself is the
 * measure. Further tests cover the first entry kept through repeated corrections, rows put back,
 * and the errors for rows that cannot be worked out again.
 */
#include "calc/correction.h"
#include "calc/stateview.h"
#include "tests/support/typing.h"
#include "worktime/forms.h"
#include "worktime/text.h"

#include <climits>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using movrelta::TapeRow;

namespace {

// Keeps only the rows of the typed calculation; `day` is the length of a day in minutes, which
// decides what an amount with 日 is worth.
std::vector<TapeRow> typed(const std::string& keys, bool rpn, std::int32_t day) {
    return movrelta::testing::typeCalculation(keys, rpn, day).rows;
}

// Puts the rows in their kept form, one to a line, so that a failed comparison prints readable
// lines that differ at the row concerned.
std::string describe(const std::vector<TapeRow>& rows) {
    std::string text;
    for (const TapeRow& row : rows) {
        text += movrelta::encodeTapeRecord(row) + "\n";
    }
    return text;
}

} // namespace

// Each correction is proved against the tape of the keys typed with the
// corrected amount pasted as that row's entry, or with the row left out.
// RPN entries are typed whole: one that overwrites only some parts of the
// entry before stays as recorded.
TEST(RecomputeCalculation, GivesTheTapeOfTheCorrectedKeys) {
    // `row` counts from zero over the rows of `keys`, and `correctedKeys` is the same typing with
    // that one change made. The wrapping case adds 300 minutes to an entry of 2147483647, past the
    // top of std::int32_t, and the correction has to end where typing ends.
    const struct {
        const char* name;
        bool rpn;
        std::int32_t day;
        const char* keys;
        std::size_t row;
        const char* correction; // nullptr: the row is deleted
        const char* correctedKeys;
    } cases[] = {
        {"first row", false, 465, "2時37分+5時10分=", 0, "1時50分", "[1時50分]+5時10分="},
        {"last row", false, 465, "2時37分+5時10分=", 1, "4時", "2時37分+[4時]="},
        {"a middle row, 貼り付け forms", false, 465, "1時+2時-30分=", 1, "2:45",
         "1時+[2:45]-30分="},
        {"rows after =", false, 465, "1日+2時=5時-1時=", 0, "3時", "[3時]+2時=5時-1時="},
        {"= with nothing pending copies the entry", false, 465, "1日+=5時=+30分=", 2, "6時",
         "1日+=[6時]=+30分="},
        {"deleting = makes a pending operator apply", false, 465, "1日+=5時=+30分=", 1, nullptr,
         "1日+5時=+30分="},
        {"deleting the first row: the next is rounded down", false, 465,
         "2時37分+5時10分-1時7分=", 0, nullptr, "5時10分-1時7分="},
        {"deleting a middle row", false, 465, "2時37分+5時10分-1時7分=", 1, nullptr,
         "2時37分+1時7分="},
        {"a mode the user chose stays", false, 465, "2時37分+<2>5時10分+1時7分=", 0, nullptr,
         "<2>5時10分+1時7分="},
        {"round down chosen again stays", false, 465, "2時37分+<0>5時10分+1時7分=", 0, "1時",
         "[1時]+<0>5時10分+1時7分="},
        {"clear entry: the next key copies", false, 465, "5時+c+=", 0, "1時", "[1時]+c+="},
        {"correcting the copying row", false, 465, "5時+c+=", 1, "1時", "5時+c[1時]+="},
        {"a deleted row's clear entry stays", false, 465, "5時+c+=", 1, nullptr, "5時+c="},
        {"recalled entry", false, 465, "1日+ma2時+r-30分=", 0, "3時", "1日+ma[3時]+r-30分="},
        {"correcting a recalled entry", false, 465, "1日+ma2時+r-30分=", 1, "-2時",
         "1日+ma2時+[-2時]-30分="},
        {"a recalled amount rounded down once first", false, 465, "<2>1時-2時37分=ma10分+r+5分=", 0,
         nullptr, "<2>1時-2時37分=mar+5分="},
        {"rpn", true, 465, "1日\\r0日2時0分-", 0, "3時", "[3時]\\r0日2時0分-"},
        {"rpn, the second entry", true, 465, "1日\\r0日2時0分-", 1, "30分", "1日\\r[30分]-"},
        {"rpn carries the corrected entry", true, 465, "2時37分\\r+0日1時0分-", 0, "1時20分",
         "[1時20分]\\r+0日1時0分-"},
        {"rpn, deleting before a carried entry", true, 465, "2時37分\\r+0日1時0分-", 0, nullptr,
         "+0日1時0分-"},
        {"another day length", false, 480, "1日2時37分+1日=", 1, "1日3時", "1日2時37分+[1日3時]="},
        {"another day length, first row deleted", false, 480, "1日2時37分+1日7分=", 0, nullptr,
         "1日7分="},
        {"the sum wraps", false, 465, "1時+5時=", 0, "2147483647分", "[2147483647分]+5時="},
        {"negative correction", false, 465, "1時+5時=", 1, "−0日5時0分", "1時+[−0日5時0分]="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TapeRow> rows = typed(c.keys, c.rpn, c.day);
        // Guards the indexing below. A failed ASSERT leaves the whole test, so the cases after it
        // do not run.
        ASSERT_LT(c.row, rows.size());
        std::optional<std::int32_t> entry;
        // An entry left without a value is how recomputeCalculation is told to delete the row. A
        // correction is read with the case's own day length: "1日3時" at 480 minutes a day is 660
        // minutes.
        if (c.correction != nullptr) {
            entry = movrelta::readAmount(movrelta::fromUtf8(c.correction), c.day);
        }
        std::vector<TapeRow> corrected = movrelta::recomputeCalculation(rows, c.row, entry);
        if (entry) {
            // A corrected row remembers the entry it had before, which a freshly typed row does
            // not. It is checked here and then cleared, or the comparison below would fail on that
            // field alone.
            EXPECT_EQ(corrected[c.row].original, rows[c.row].entry);
            corrected[c.row].original.reset();
        }
        const std::vector<TapeRow> expected = typed(c.correctedKeys, c.rpn, c.day);
        EXPECT_EQ(describe(corrected), describe(expected));
        EXPECT_EQ(corrected, expected);
    }
}

// The first entry, 120 minutes, is replaced by 60 and then by 90. `original` must still say 120
// and not the 60 in between, and the next result follows the latest entry: 90 + 180 = 270.
TEST(RecomputeCalculation, KeepsTheFirstOriginalThroughLaterCorrections) {
    const std::vector<TapeRow> rows = typed("2時+3時=", false, 465);
    const auto once = movrelta::recomputeCalculation(rows, 0, 60);
    const auto twice = movrelta::recomputeCalculation(once, 0, 90);
    EXPECT_EQ(twice[0].original, 120);
    EXPECT_EQ(twice[1].result, 90 + 180);
}

TEST(RecomputeCalculation, ReworkFollowsRowsPutBack) {
    // Undoing the correction of the first row after more keys were typed:
    // the rows typed since follow the row put back.
    const std::vector<TapeRow> original = typed("2時37分+5時10分-", false, 465);
    std::vector<TapeRow> rows = movrelta::recomputeCalculation(original, 0, 60);
    // Borrows the third row of another calculation, so its recorded result belongs to different
    // rows before it. Only reworking makes it fit this tape.
    rows.push_back(typed("1時+5時10分-30分=", false, 465)[2]);
    rows[0] = original[0];
    const std::vector<TapeRow> expected = typed("2時37分+5時10分-30分=", false, 465);
    EXPECT_EQ(describe(movrelta::reworkCalculation(rows, 1)), describe(expected));
    // Three is one past the last row: nothing is left to rework, so the rows come back as they
    // were.
    EXPECT_EQ(movrelta::reworkCalculation(rows, 3), rows);
}

TEST(RecomputeCalculation, RefusesWhatItCannotWorkOut) {
    std::vector<TapeRow> rows = typed("2時+3時=", false, 465);
    // The two rows have indexes 0 and 1, so 2 is the first index refused.
    EXPECT_THROW(movrelta::recomputeCalculation(rows, 2, 60), std::out_of_range);

    // A row an older version kept says nothing of how it was made.
    std::vector<TapeRow> old = rows;
    // Correcting row 0 means working out row 1 again, and that needs its `input`.
    old[1].input.reset();
    EXPECT_THROW(movrelta::recomputeCalculation(old, 0, 60), movrelta::UncorrectableError);
    // Rows before the change are only read.
    old = rows;
    // Here the row without `input` lies before the corrected one, so its recorded result of 120 is
    // enough to go on from.
    old[0].input.reset();
    EXPECT_EQ(movrelta::recomputeCalculation(old, 1, 60)[1].result, 120 + 60);

    // A file can hold a unit the rounding cannot use.
    rows[1].unit = 0;
    rows[1].input->minute = 7;
    // Correcting row 0 makes row 1 round again by its unit of 0. That must end in an error of the
    // program's own, since an integer division by zero is undefined in C++.
    EXPECT_THROW(movrelta::recomputeCalculation(rows, 0, 60), movrelta::ZeroDivideError);
}
