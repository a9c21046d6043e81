// The tape's texts: its lines, what is copied and the CSV file.
#include "store/tapelist.h"
#include "store/tapetext.h"
#include "tests/store/fixtures.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace movrelta;

namespace {

using namespace movrelta::store_fixtures;
using movrelta::test_support::readAll;
using movrelta::test_support::TempDir;
using movrelta::test_support::writeAll;

TEST(TapeText, LinesCopiesAndTheCsvFile) {
    const TimeZone zone("JST-9");
    TapeRow plus = row(157);
    plus.rounded = 150;
    plus.mode = 0;
    plus.result = 150;
    EXPECT_EQ(tapeAmountText(-120, 465), u"-2時0分");
    EXPECT_EQ(tapeAmountText(4650, 465), u"10日0時0分");
    EXPECT_EQ(tapeLineText(plus), u"14:03 + 2時37分 → 2時30分  = 2時30分  2.50時間");
    EXPECT_EQ(tapeLineText(TapeDivider{}), u"――――――――");
    EXPECT_EQ(tapeAccessibleText(plus),
              u"プラス、入力 2時37分、切り捨てで 2時30分、結果 2時30分、2.50時間、時刻 14:03");
    EXPECT_EQ(tapeCorrectionText(plus), u"");
    const TapeRecord divider = TapeDivider{};
    const TapeRecord record = plus;
    const TapeColumns withTime = TapeColumns::withTime;
    EXPECT_EQ(tapeTsv({&record, &divider}),
              tapeTsvHeader(withTime) + "\n" + tapeTsvRow(plus, withTime) + "\n");
    EXPECT_EQ(tapeCsvFile({record, divider, record}),
              "\xEF\xBB\xBF" + tapeCsvHeader(withTime) + "\r\n" + tapeCsvRow(plus, withTime) +
                  "\r\n" + tapeCsvRow(plus, withTime) + "\r\n");

    // A corrected row, and one kept before rows had a time.
    plus.original = -125;
    plus.time.reset();
    EXPECT_EQ(tapeLineText(plus), u"+ ※2時37分 → 2時30分  = 2時30分  2.50時間");
    EXPECT_EQ(tapeAccessibleText(plus),
              u"プラス、入力 2時37分、切り捨てで 2時30分、結果 2時30分、2.50時間");
    EXPECT_EQ(tapeCorrectionText(plus), u"訂正済み、元の入力 -2時5分");
}

// Times show in the zone the clock is in now: after a move west, the rows
// made at 14:03 and just after midnight in Japan are both on the 15th.
TEST(TapeText, TheDateOnTheFirstRowOfADayInTheZoneOfNow) {
    TapeRow late = row(2);
    late.time = TapeTime{2026, 12, 16, 0, 5, 0, 540};
    TapeRow old = row(0);
    old.time.reset();
    const std::deque<TapeRecord> records{old, row(1), TapeDivider{}, row(1), late, late};
    const struct {
        const char* zone;
        std::vector<std::u16string> wanted;
    } cases[] = {
        {"JST-9", {u"", u"2026/12/15 14:03", u"", u"14:03", u"2026/12/16 00:05", u"00:05"}},
        {"UTC0", {u"", u"2026/12/15 05:03", u"", u"05:03", u"15:05", u"15:05"}},
    };
    for (const auto& c : cases) {
        const TimeZone zone(c.zone);
        for (std::size_t line = 0; line < records.size(); ++line) {
            EXPECT_EQ(tapeTimeText(records, line), c.wanted[line]) << c.zone << " " << line;
        }
    }
    const TimeZone zone("UTC0");
    EXPECT_EQ(tapeLineText(row(60)), u"05:03 + 1時0分  = 1時0分  1.00時間");
    const TapeRow scaled = std::get<TapeRow>(
        *decodeTapeRecord("row * 60 120 1 halfup 120 465 by=2:1 at=2026-12-15T14:03:00+09:00"));
    EXPECT_EQ(tapeLineText(scaled), u"05:03 × 2 四捨五入  = 2時0分  2.00時間");
    EXPECT_TRUE(tapeAccessibleText(scaled).ends_with(u"、時刻 05:03"));
    // What is kept and exported keeps the offset the row was made with.
    EXPECT_EQ(tapeCsvRow(row(60), TapeColumns::withTime).substr(0, 25),
              "2026-12-15T14:03:00+09:00");
}

} // namespace
