/*
 * Checks the text forms of a tape: rows exported as CSV or TSV, and records kept one per line and
 * read back. A record is either a row or a divider; a row carries its amounts plus optional input,
 * original and time. Export goes one way, while encoding and decoding are held to be inverses over
 * the same table of records. Reading is strict about form, with one exception: an unusable time
 * stamp is dropped and its row kept. The tests share no state, so their order does not matter.
 */
#include "calc/tape.h"

#include <climits>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using movrelta::TapeDivider;
using movrelta::TapeRecord;
using movrelta::TapeRow;

namespace {

// Varies only the three optional parts over one fixed row, so the expected lines below all start
// with "row + 157 150 15 down 150 465" and differ only in the words that follow.
TapeRecord withExtras(std::optional<movrelta::TapeInput> input,
                      std::optional<std::int32_t> original,
                      std::optional<movrelta::TapeTime> time) {
    TapeRow row{u'+', 157, 150, 15, 0, 150, 465};
    row.input = input;
    row.original = original;
    row.time = time;
    return row;
}

} // namespace

TEST(TapeText, CsvAndTsvRowsWriteEveryColumn) {
    EXPECT_EQ(movrelta::tapeCsvHeader(),
              "key,entry,entry_minutes,rounded,rounded_minutes,unit,mode,"
              "result,result_minutes,result_hours");
    EXPECT_EQ(movrelta::tapeTsvHeader(),
              "key\tentry\tentry_minutes\trounded\trounded_minutes\tunit\t"
              "mode\tresult\tresult_minutes\tresult_hours");
    // The last number of a row is its day length in minutes, by which amounts are split: 465
    // minutes is 1日0時0分 with a day of 465. Hours are plain minutes over 60, so -7 gives -0.12.
    // Amounts carry the wide minus sign, but the numeric columns an ASCII hyphen. The INT_MIN row
    // guards against overflow on negation, and its mode 7 reads as none.
    const struct {
        TapeRow row;
        const char* csv;
    } cases[] = {
        {{u'+', 157, 150, 15, 0, 150, 465},
         "plus,0日2時37分,157,0日2時30分,150,15,down,0日2時30分,150,2.50"},
        {{u'=', 310, 315, 15, 1, 465, 465},
         "equals,0日5時10分,310,0日5時15分,315,15,up,1日0時0分,465,7.75"},
        {{u'-', -100, -105, -15, 2, -7, 480},
         "minus,−0日1時40分,-100,−0日1時45分,-105,-15,none,−0日0時7分,-7,-0.12"},
        {{u'+', INT_MIN, INT_MAX, INT_MIN, 7, INT_MIN, 1},
         "plus,−2147483648日0時0分,-2147483648,2147483647日0時0分,2147483647,-2147483648,none,"
         "−2147483648日0時0分,-2147483648,-35791394.13"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(movrelta::tapeCsvRow(c.row), c.csv);
        std::string tsv = c.csv;
        for (char& ch : tsv) {
            // Turning every comma into a tab is enough because no column's text holds a comma
            // itself.
            ch = ch == ',' ? '\t' : ch;
        }
        EXPECT_EQ(movrelta::tapeTsvRow(c.row), tsv);
    }
}

TEST(TapeText, TheTimeColumnComesFirstWhenAsked) {
    TapeRow row{u'-', 60, 60, 15, 0, -60};
    EXPECT_EQ(movrelta::tapeCsvHeader(movrelta::TapeColumns::withTime).substr(0, 9), "time,key,");
    // The empty time column is still written, which keeps the later columns under their headings.
    EXPECT_EQ(movrelta::tapeCsvRow(row, movrelta::TapeColumns::withTime).substr(0, 7), ",minus,")
        << "a row kept before times were recorded";
    // The last value is the offset from UTC in minutes: 540 / 60 gives +09:00.
    row.time = movrelta::TapeTime{2026, 12, 15, 14, 3, 0, 540};
    EXPECT_EQ(movrelta::tapeTsvRow(row, movrelta::TapeColumns::withTime),
              "2026-12-15T14:03:00+09:00\tminus\t0日1時0分\t60\t0日1時0分\t60\t15\tdown\t"
              "−0日1時0分\t-60\t-1.00");
    EXPECT_EQ(movrelta::tapeCsvRow(row),
              "minus,0日1時0分,60,0日1時0分,60,15,down,−0日1時0分,-60,-1.00")
        << "no time for movrelta-cli --tape";
}

TEST(TapeText, ModeNames) {
    EXPECT_EQ(movrelta::tapeModeName(0), "down");
    EXPECT_EQ(movrelta::tapeModeName(1), "up");
    EXPECT_EQ(movrelta::tapeModeName(2), "none");
    // Values outside the known modes fall back to none rather than failing.
    EXPECT_EQ(movrelta::tapeModeName(-1), "none");
}

TEST(TapeFile, RecordsEncodeToOneLineAndBack) {
    // Optional words come in the fixed order how, was, at, and an absent part writes no word. The
    // offset -570 is 9 * 60 + 30 minutes west, written -09:30.
    const struct {
        TapeRecord record;
        const char* line;
    } cases[] = {
        {TapeRow{u'+', 157, 150, 15, 0, 150, 465}, "row + 157 150 15 down 150 465"},
        {TapeRow{u'=', -1, 0, -15, 1, INT_MIN, 1440}, "row = -1 0 -15 up -2147483648 1440"},
        {TapeRow{u'-', INT_MAX, INT_MIN, 0, 2, 0, 1}, "row - 2147483647 -2147483648 0 none 0 1"},
        {TapeDivider{}, "divider"},
        {withExtras(movrelta::TapeInput{false, true, true, false, 37}, std::nullopt, std::nullopt),
         "row + 157 150 15 down 150 465 how=alg:follow:enter:37"},
        {withExtras(movrelta::TapeInput{true, false, false, true, -59}, 90, std::nullopt),
         "row + 157 150 15 down 150 465 how=rpn:chose:clear:-59 was=90"},
        {withExtras(movrelta::TapeInput{true, true, true, true, 0}, std::nullopt,
                    movrelta::TapeTime{2026, 2, 28, 23, 59, 59, -570}),
         "row + 157 150 15 down 150 465 how=rpn:follow:clear+enter:0 at=2026-02-28T23:59:59-09:30"},
        {withExtras(std::nullopt, -1, movrelta::TapeTime{2024, 2, 29, 0, 0, 0, 0}),
         "row + 157 150 15 down 150 465 was=-1 at=2024-02-29T00:00:00+00:00"},
        {withExtras(movrelta::TapeInput{false, true, false, false, 0}, std::nullopt, std::nullopt),
         "row + 157 150 15 down 150 465 how=alg:follow:keep:0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(movrelta::encodeTapeRecord(c.record), c.line);
        EXPECT_EQ(movrelta::decodeTapeRecord(c.line), c.record) << c.line;
    }
}

TEST(TapeFile, RefusesEveryMalformedLine) {
    // Each value has a single accepted spelling, so plus signs, leading zeros and -0 are refused,
    // as are doubled or trailing blanks. The day length must lie in 1 to 1440: both ends are
    // accepted in the table above, 0 and 1441 are not.
    const char* const cases[] = {
        "",
        " ",
        "divider ",
        "Divider",
        "divider\r",
        "row + 157 150 15 down 150",
        "row + 157 150 15 down 150 465 1",
        "row + 157 150 15 down 150 465 ",
        " row + 157 150 15 down 150 465",
        "row  + 157 150 15 down 150 465",
        "row\t+\t157\t150\t15\tdown\t150\t465",
        "row + 157 150 15 down 150 465\r",
        "row * 157 150 15 down 150 465",
        "row ++ 157 150 15 down 150 465",
        "row + +157 150 15 down 150 465",
        "row + 0157 150 15 down 150 465",
        "row + -0 150 15 down 150 465",
        "row + 157 150 15 Down 150 465",
        "row + 157 150 15 2 150 465",
        "row + 157 150 15 down 150 0",
        "row + 157 150 15 down 150 1441",
        "row + 2147483648 150 15 down 150 465",
        "row + 157 -2147483649 15 down 150 465",
        "row + 157 150 15 down 1.5 465",
        "row + 157 150 x down 150 465",
        "rows + 157 150 15 down 150 465",
        // the words after the day length
        "row + 157 150 15 down 150 465 how=alg:follow:enter",
        "row + 157 150 15 down 150 465 how=alg:follow:enter:37:1",
        "row + 157 150 15 down 150 465 how=abc:follow:enter:37",
        "row + 157 150 15 down 150 465 how=alg:auto:enter:37",
        "row + 157 150 15 down 150 465 how=alg:follow:typed:37",
        "row + 157 150 15 down 150 465 how=alg:follow:enter:037",
        "row + 157 150 15 down 150 465 was=90 how=alg:follow:enter:37",
        "row + 157 150 15 down 150 465 was=",
        "row + 157 150 15 down 150 465 was=+90",
        "row + 157 150 15 down 150 465 at=2026-12-15T14:03:00+09:00 was=90",
        "row + 157 150 15 down 150 465 at=2026-12-15 14:03:00+09:00",
        ("row + 157 150 15 down 150 465 how=alg:follow:enter:37 was=1 at=2026-12-15T14:03:00+09:00 "
         "x"),
    };
    for (const char* line : cases) {
        // The quotes make blanks at either end of a failing line visible.
        EXPECT_FALSE(movrelta::decodeTapeRecord(line)) << "'" << line << "'";
    }
    // A stamp that is not a time costs the row its time only.
    const char* stamps[] = {"2026-12-15T14:03:00",       "2026-12-15T14:03:00Z",
                            "2026-13-15T14:03:00+09:00", "2026-02-29T14:03:00+09:00",
                            "2026-04-31T14:03:00+09:00", "2026-12-15T24:00:00+09:00",
                            "2026-12-15T14:03:60+09:00", "2026-12-15T14:03:00-00:00",
                            "2026-12-15T14:03:00+09:60", "2026-12-15T14:03:00+0900"};
    for (const char* stamp : stamps) {
        const auto record =
            movrelta::decodeTapeRecord(std::string("row + 157 150 15 down 150 465 at=") + stamp);
        // Must stop the test on failure, since the next line dereferences the record.
        ASSERT_TRUE(record) << stamp;
        EXPECT_FALSE(std::get<movrelta::TapeRow>(*record).time) << stamp;
    }
    // The explicit length keeps the NUL in the view; without it the text would end at "divider",
    // which is a valid record.
    EXPECT_FALSE(movrelta::decodeTapeRecord(std::string_view("divider\0", 8)));
}
