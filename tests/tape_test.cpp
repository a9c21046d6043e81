#include "calc/tape.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>

using movrelta::TapeDivider;
using movrelta::TapeRecord;
using movrelta::TapeRow;

TEST(TapeText, CsvAndTsvRowsWriteEveryColumn) {
    EXPECT_EQ(movrelta::tapeCsvHeader(),
              "key,entry,entry_minutes,rounded,rounded_minutes,unit,mode,"
              "result,result_minutes,result_hours");
    EXPECT_EQ(movrelta::tapeTsvHeader(),
              "key\tentry\tentry_minutes\trounded\trounded_minutes\tunit\t"
              "mode\tresult\tresult_minutes\tresult_hours");
    const struct {
        TapeRow row;
        const char* csv;
    } cases[] = {
        {{u'+', 157, 150, 15, 0, 150, 465},
         "+,0日2時37分,157,0日2時30分,150,15,down,0日2時30分,150,2.50"},
        {{u'=', 310, 315, 15, 1, 465, 465},
         "=,0日5時10分,310,0日5時15分,315,15,up,1日0時0分,465,7.75"},
        {{u'-', -100, -105, -15, 2, -7, 480},
         "-,-0日1時40分,-100,-0日1時45分,-105,-15,none,-0日0時7分,-7,-0.12"},
        {{u'+', INT_MIN, INT_MAX, INT_MIN, 7, INT_MIN, 1},
         "+,-2147483648日0時0分,-2147483648,2147483647日0時0分,2147483647,-2147483648,none,"
         "-2147483648日0時0分,-2147483648,-35791394.13"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(movrelta::tapeCsvRow(c.row), c.csv);
        std::string tsv = c.csv;
        for (char& ch : tsv) {
            ch = ch == ',' ? '\t' : ch;
        }
        EXPECT_EQ(movrelta::tapeTsvRow(c.row), tsv);
    }
}

TEST(TapeText, ModeNames) {
    EXPECT_EQ(movrelta::tapeModeName(0), "down");
    EXPECT_EQ(movrelta::tapeModeName(1), "up");
    EXPECT_EQ(movrelta::tapeModeName(2), "none");
    EXPECT_EQ(movrelta::tapeModeName(-1), "none");
}

TEST(TapeFile, RecordsEncodeToOneLineAndBack) {
    const struct {
        TapeRecord record;
        const char* line;
    } cases[] = {
        {TapeRow{u'+', 157, 150, 15, 0, 150, 465}, "row + 157 150 15 down 150 465"},
        {TapeRow{u'=', -1, 0, -15, 1, INT_MIN, 1440}, "row = -1 0 -15 up -2147483648 1440"},
        {TapeRow{u'-', INT_MAX, INT_MIN, 0, 2, 0, 1}, "row - 2147483647 -2147483648 0 none 0 1"},
        {TapeDivider{}, "divider"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(movrelta::encodeTapeRecord(c.record), c.line);
        EXPECT_EQ(movrelta::decodeTapeRecord(c.line), c.record) << c.line;
    }
}

TEST(TapeFile, RefusesEveryMalformedLine) {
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
    };
    for (const char* line : cases) {
        EXPECT_FALSE(movrelta::decodeTapeRecord(line)) << "'" << line << "'";
    }
    EXPECT_FALSE(movrelta::decodeTapeRecord(std::string_view("divider\0", 8)));
}
