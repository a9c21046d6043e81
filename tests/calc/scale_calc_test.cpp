// 結果の計算 on the calculator, its tape row in every form it is written in,
// and the correction of a calculation that holds one.
#include "calc/correction.h"
#include "calc/tapefile.h"
#include "tests/support/typing.h"
#include "worktime/forms.h"
#include "worktime/scale.h"
#include "worktime/text.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using movrelta::TapeRow;
using movrelta::toUtf8;
using movrelta::testing::typeCalculation;

namespace {

// Turns minutes into the text of the result display, so the cases can give their results as plain
// minutes. The day is fixed at 465 minutes, by which 9300 is 20 days.
std::string shown(std::int32_t minutes) {
    return toUtf8(movrelta::formatAmount(minutes, movrelta::AmountForm::dhm, 465));
}

// A scaling's row as corrected from `first`.
TapeRow rescaledFrom(TapeRow row, const movrelta::Scaling& first) {
    // `row` came in by value, so the caller's row is left alone. The scaling set here is the one
    // the kept line writes after "was=".
    row.originalScaling = first;
    return row;
}

// One kept line per row, so that a mismatch between two tapes shows as text at the row where they
// part.
std::string lines(const std::vector<TapeRow>& rows) {
    std::string text;
    for (const TapeRow& row : rows) {
        text += movrelta::encodeTapeRecord(row) + "\n";
    }
    return text;
}

} // namespace

// A scaling replaces the result and leaves the rest of the calculator's state as it was. Each case
// therefore checks the pending operator, the selected mode and the entry display along with the
// new result.
TEST(ScaleOnTheCalculator, GoesOnFromTheNewResult) {
    // Results are in minutes. The hourly rate case is 2325 × 52 = 120900 less 465 × 16 = 7440,
    // which leaves 113460. With "1時+{×2}30分=" the scaling acts on the 60 already there and the
    // plus waits for the 30: 120 + 30 = 150. Rounding to 60 takes 3629 to 3600 and the exact half
    // 3630 up to 3660; the half below zero, -30, goes away from zero to -60.
    const struct {
        const char* name;
        const char* keys;
        std::int32_t result;
        const char* op;    // the operator mark afterwards
        int mode;          // the rounding mode afterwards
        const char* entry; // the entry display afterwards
    } cases[] = {
        {"a month of working days", "7時45分={× 20}", 9300, "", 1, "   0日   0時   0分  "},
        // 38:45 × 52 − 7:45 × 16, the second product kept in the memory.
        {"the divisor of an hourly rate", "7時45分={×16}ma38時45分={×52}-r=", 113460, "", 1,
         "   0日   0時   0分  "},
        {"the pending operator stays", "1時+{×2}30分=", 150, "", 1, "   0日   0時   0分  "},
        {"and is still shown", "1時+{×2}", 120, "+", 1, "   0日   0時   0分  "},
        {"an entry being typed stays", "1時={×1.5}4", 90, "", 1, "   0日   0時   0分    4"},
        {"a stored entry stays", "1時={÷4}2時", 15, "", 1, "   0日   2時   0分"},
        {"round down stays selected", "{×2}", 0, "", 0, "   0日   0時   0分  "},
        {"a total rounded to the hour", "<2>60時29分={60分単位で四捨五入}", 3600, "", 2,
         "   0日   0時   0分  "},
        {"and up to the next", "<2>60時30分={60分単位で四捨五入}", 3660, "", 2,
         "   0日   0時   0分  "},
        {"a negative balance", "30分-1時={60分単位で四捨五入}", -60, "", 1, "   0日   0時   0分  "},
    };
    for (const auto& c : cases) {
        const auto typed = typeCalculation(c.keys);
        EXPECT_EQ(toUtf8(typed.view.result), shown(c.result)) << c.name;
        EXPECT_EQ(toUtf8(typed.view.op), c.op) << c.name;
        // The scaling rounds in the way its own text names, so the mode selected for entries must
        // come out unchanged: 2 stays 2 although the scaling rounded half up.
        EXPECT_EQ(typed.view.mode, c.mode) << c.name;
        EXPECT_EQ(toUtf8(typed.view.entry), c.entry) << c.name;
    }
}

// The span is five minutes long. Rounded up by a unit of 60 it becomes 60, where rounding down
// would give 0.
TEST(ScaleOnTheCalculator, APastedClockSpanRoundsUpToAWholeHour) {
    // Unit 60 and round up: 8:00-8:05 enters one hour.
    movrelta::StateView view;
    movrelta::TCalculator calc(view, false);
    // Unit and mode are set through the view the calculator was built on, and before the amount is
    // recalled and "=" pressed, so that they are in place for the rounding.
    view.unit = u"60";
    view.mode = movrelta::rounding::up;
    calc.recall(movrelta::readPastedAmount(u"8:00-8:05", calc.dayMinutes()));
    calc.keyproc(u'=');
    EXPECT_EQ(calc.cvalue().value, 60);
}

// Two ways to fail from a result of 2147483647: a division by zero, and a doubling to 4294967294,
// which std::int32_t cannot hold. After either one the value, the display and the tape must be as
// they were.
TEST(ScaleOnTheCalculator, AFailureChangesNothing) {
    for (const char* scaling : {"÷ 0", "× 2"}) {
        movrelta::StateView view;
        movrelta::TCalculator calc(view, false);
        std::vector<TapeRow> rows;
        // Collects what the calculator reports to the tape. It holds a reference to `rows`, which
        // is why that vector is declared first and outlives it.
        struct Rows final : movrelta::TapeObserver {
            explicit Rows(std::vector<TapeRow>& r) : rows(r) {}
            void tapeRow(const TapeRow& row) override { rows.push_back(row); }
            void tapeDivider() override {}
            std::vector<TapeRow>& rows;
        } tape(rows);
        movrelta::testing::typeKeys(calc, view, "<2>[2147483647分]=");
        // Attached only after the typing, so the row of the "=" above is not collected and
        // anything found in `rows` must come from the scaling.
        calc.setTapeObserver(&tape);
        // Emptied beforehand, so that a result written by the failing scaling would be seen even
        // if it were the same text as before.
        view.result.clear();
        // The general Error type is expected because the two texts fail for different reasons. The
        // text is read within the same statement, so an error raised while reading it counts as
        // well.
        EXPECT_THROW(calc.scale(movrelta::readScaling(movrelta::fromUtf8(scaling))),
                     movrelta::Error)
            << scaling;
        EXPECT_EQ(calc.cvalue().value, 2147483647) << scaling;
        EXPECT_TRUE(view.result.empty()) << scaling;
        EXPECT_TRUE(rows.empty()) << scaling;
    }
}

// 2400 × 31 ÷ 7 is 10628.57, rounded half up to 10629 minutes. At 465 minutes a day that is 22
// days (10230) and 399 minutes, or 6:39, and in hours 177.15.
TEST(ScaleTapeRow, IsWrittenInEveryForm) {
    const auto rows = typeCalculation("40時={×31÷7 四捨五入}").rows;
    ASSERT_EQ(rows.size(), 2u);
    const TapeRow& row = rows[1];
    EXPECT_EQ(row.key, movrelta::tapeScaleKey);
    EXPECT_EQ(row.entry, 2400);
    EXPECT_EQ(row.result, 10629);
    // After the key come the entry, the rounded amount, the unit, the rounding, the result and the
    // day length. For a scaling the rounded amount and the result are the same number, and the
    // factors follow after "by=".
    EXPECT_EQ(movrelta::encodeTapeRecord(row), "row * 2400 10629 1 halfup 10629 465 by=31:7");
    EXPECT_EQ(movrelta::tapeCsvRow(row),
              "scale,× 31 ÷ 7,2400,22日6時39分,10629,1,halfup,22日6時39分,10629,177.15");
    EXPECT_EQ(movrelta::tapeTsvRow(row),
              "scale\t× 31 ÷ 7\t2400\t22日6時39分\t10629\t1\thalfup\t22日6時39分\t10629\t177.15");

    // Covers the edges of the kept form. A percentage stays as written and a factor not given is
    // kept as 1. 10% of 465 is 46.5, cut to 46; 90 × -1 ÷ 0.0001 is -900000. A scaling recorded
    // under "was=" has its unit and rounding written out even where its text named neither: "÷ -2"
    // becomes 1:-2:1:halfup.
    const struct {
        TapeRow row;
        const char* line;
    } cases[] = {
        {movrelta::scaleTapeRow(465, movrelta::readScaling(u"× 10%切り捨て"), 46, 465),
         "row * 465 46 1 down 46 465 by=10%:1"},
        {movrelta::scaleTapeRow(-30, movrelta::readScaling(u"60分単位で四捨五入"), -60, 480),
         "row * -30 -60 60 halfup -60 480 by=1:1"},
        {movrelta::scaleTapeRow(90, movrelta::readScaling(u"×-1 ÷ 0.0001 切り上げ"), -900000, 465),
         "row * 90 -900000 1 up -900000 465 by=-1:0.0001"},
        {rescaledFrom(movrelta::scaleTapeRow(2400, movrelta::readScaling(u"× 30 ÷ 7"), 10286, 465),
                      movrelta::readScaling(u"× 10% ÷ 0.5 60分単位で切り上げ")),
         "row * 2400 10286 1 halfup 10286 465 by=30:7 was=10%:0.5:60:up"},
        {rescaledFrom(movrelta::scaleTapeRow(2400, movrelta::readScaling(u"切り捨て"), 2400, 465),
                      movrelta::readScaling(u"÷ -2")),
         "row * 2400 2400 1 down 2400 465 by=1:1 was=1:-2:1:halfup"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(movrelta::encodeTapeRecord(c.row), c.line);
        // Reading the line back has to give an equal row, so nothing the row holds may be lost in
        // writing, the first scaling included.
        EXPECT_EQ(movrelta::decodeTapeRecord(c.line), movrelta::TapeRecord{c.row}) << c.line;
    }
    // A kept file with a scaling's row reads back whole.
    const std::string file = movrelta::tapeFileText({rows[0], rows[1]});
    const auto read = movrelta::readTapeFile(file);
    EXPECT_FALSE(read.damaged);
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(std::get<TapeRow>(read.records[1]), row);
}

// Nearly all of these are "row * 2400 10629 1 halfup 10629 465 by=31:7" with one thing wrong.
// Numbers must stand just as the writer puts them, so "31.0" and "01" are refused although their
// values would do. "by=" takes two parts because the row already holds the present unit and
// rounding; "was=" takes four because the first ones stand nowhere else.
TEST(ScaleTapeRow, RefusesMalformedLines) {
    for (const char* line : {
             "row * 2400 10629 1 halfup 10629 465",            // no factors
             "row * 2400 10629 1 none 10629 465 by=31:7",      // a scaling always rounds
             "row + 2400 10629 1 halfup 10629 465",            // only a scaling rounds half up
             "row + 157 150 15 down 150 465 by=31:7",          // factors on another row
             "row * 2400 10629 1 halfup 10629 465 by=31",      // one factor
             "row * 2400 10629 1 halfup 10629 465 by=31:0",    // ÷ 0
             "row * 2400 10629 1 halfup 10629 465 by=31.0:7",  // not as written
             "row * 2400 10629 1 halfup 10629 465 by=31:7:1",  //
             "row * 2400 10629 0 halfup 10629 465 by=31:7",    // unit 0
             "row * 2400 10629 1441 halfup 10629 465 by=31:7", // unit past a day
             "row * 2400 10628 1 halfup 10629 465 by=31:7",    // rounded is the result
             "row * 2400 10629 1 halfup 10629 465 by=31:7 how=alg:follow:enter:0",
             "row * 2400 10629 1 halfup 10629 465 by=1.23456:7",
             // the scaling first recorded: all four parts, as written
             "row * 2400 10629 1 halfup 10629 465 by=31:7 was=2400",
             "row * 2400 10629 1 halfup 10629 465 by=31:7 was=31:7",
             "row * 2400 10629 1 halfup 10629 465 by=31:7 was=31:7:1",
             "row * 2400 10629 1 halfup 10629 465 by=31:7 was=31:7:1:none",
             "row * 2400 10629 1 halfup 10629 465 by=31:7 was=31:7:0:halfup",
             "row * 2400 10629 1 halfup 10629 465 by=31:7 was=31:7:01:halfup",
             "row * 2400 10629 1 halfup 10629 465 by=31:7 was=31:0:1:halfup",
             "row * 2400 10629 1 halfup 10629 465 by=31:7 was=:1:halfup",
             "row * 2400 10629 1 halfup 10629 465 by=31:7 was=31:7:1:halfup:1",
             "row + 157 150 15 down 150 465 was=31:7:1:halfup",
         }) {
        // A refused line gives an empty optional and not an exception, so a reader can go on to
        // the next line.
        EXPECT_FALSE(movrelta::decodeTapeRecord(line)) << line;
    }
}

// Each correction is proved against the tape of the keys typed that way.
TEST(ScaleCorrection, GivesTheTapeOfTheCorrectedKeys) {
    // A scaling takes a row of its own and is counted in `row`: "40時={×31÷7}+1時=" has the 40 hours
    // at 0, the scaling at 1, the plus at 2 and the last entry at 3. In the pending operator case
    // the corrected 120 is tripled to 360 before the waiting plus adds 120, which makes 480.
    const struct {
        const char* name;
        bool rpn;
        const char* keys;
        std::size_t row;
        const char* correction; // an amount, a scaling, or nullptr to delete the row
        const char* correctedKeys;
    } cases[] = {
        {"other factors", false, "40時={×31÷7 四捨五入}+1時=", 1, "× 30 ÷ 7 切り捨て",
         "40時={×30÷7 切り捨て}+1時="},
        {"another rounding", false, "<2>60時29分={四捨五入}", 1, "60分単位で四捨五入",
         "<2>60時29分={60分単位で四捨五入}"},
        {"an entry before it", false, "40時={×31÷7}+1時=", 0, "20時", "[20時]={×31÷7}+1時="},
        {"an entry after it", false, "40時={×31÷7}+1時=", 3, "2時", "40時={×31÷7}+[2時]="},
        {"deleting it", false, "40時={×31÷7}+1時=", 1, nullptr, "40時=+1時="},
        {"deleting the row before it", false, "1時+2時={×2}-30分=", 0, nullptr, "2時={×2}-30分="},
        {"a pending operator goes past it", false, "1時+{×3}2時=", 0, "2時", "[2時]+{×3}2時="},
        {"rpn", true, "1時\\r{×3}0日0時30分-", 0, "2時", "[2時]\\r{×3}0日0時30分-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TapeRow> rows = typeCalculation(c.keys, c.rpn).rows;
        ASSERT_LT(c.row, rows.size());
        std::vector<TapeRow> corrected;
        // Deletion is tested first, because the other two branches read the text and there is
        // none. After that the row's kind decides whether the text is a scaling or an amount.
        if (c.correction == nullptr) {
            corrected = movrelta::recomputeCalculation(rows, c.row, std::nullopt);
        } else if (rows[c.row].isScaling()) {
            corrected = movrelta::rescaleCalculation(
                rows, c.row, movrelta::readScaling(movrelta::fromUtf8(c.correction)));
            // The replaced scaling must be remembered in the row. It is then cleared, since the
            // tape typed for comparison was never corrected and its lines have no "was=".
            EXPECT_EQ(corrected[c.row].originalScaling, rows[c.row].scaling);
            corrected[c.row].originalScaling.reset();
        } else {
            corrected = movrelta::recomputeCalculation(
                rows, c.row, movrelta::readAmount(movrelta::fromUtf8(c.correction), 465));
            // Cleared for the same reason; here it is the earlier amount that would show up in the
            // row's line.
            corrected[c.row].original.reset();
        }
        const auto expected = typeCalculation(c.correctedKeys, c.rpn).rows;
        EXPECT_EQ(lines(corrected), lines(expected));
    }
}

// The four rows are the entry of 60, the scaling, the plus and the closing entry. The tests below
// address them by index, and the last result stands at 3.
TEST(ScaleCorrection, RefusesWhatItCannotWorkOut) {
    const std::vector<TapeRow> rows = typeCalculation("1時={×2}+1時=").rows;
    // The kind of correction follows the row.
    EXPECT_THROW(movrelta::recomputeCalculation(rows, 1, 60), movrelta::CorrectionKindError);
    EXPECT_THROW(movrelta::rescaleCalculation(rows, 0, movrelta::Scaling{}),
                 movrelta::CorrectionKindError);
    // An entry that takes the scaling's result out of range.
    EXPECT_THROW(movrelta::recomputeCalculation(rows, 0, 2000000000), movrelta::ScaleRangeError);
    // The rows before a scaling's row may be an older version's.
    std::vector<TapeRow> old = rows;
    old[0].input.reset();
    // Rescaling starts from the recorded result of row 0 and does not need to know how that row
    // was made: 60 × 3 = 180, and the hour added after it gives 240.
    EXPECT_EQ(movrelta::rescaleCalculation(old, 1, movrelta::readScaling(u"×3"))[3].result, 240);
}
