// The tape list: what a calculation records, the time on each row, the
// newest rows kept.
#include "calc/tapefile.h"
#include "store/tapelist.h"
#include "tests/store/fixtures.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace movrelta;

namespace {

using namespace movrelta::store_fixtures;
using movrelta::test_support::readAll;
using movrelta::test_support::TempDir;
using movrelta::test_support::writeAll;

struct Events final : TapeList::Watcher {
    std::string log;
    void inserting(std::size_t first, std::size_t last) override {
        log += "+" + std::to_string(first) + "-" + std::to_string(last);
    }
    void inserted() override { log += "."; }
    void removingFront(std::size_t count) override { log += "x" + std::to_string(count); }
    void removed() override { log += "."; }
    void resetting() override { log += "r"; }
    void reset() override { log += "."; }
};

TEST(TapeList, ARunStartsACalculationAndAllClearMarksOne) {
    TapeList list;
    Events events;
    list.setWatcher(&events);
    int firsts = 0;
    std::vector<TapeRecord> recorded;
    list.beforeFirstRecord = [&] {
        ++firsts;
        list.prepend({row(1)}); // the kept tape, read at the first record
    };
    list.recorded = [&](const TapeRecord& r) {
        recorded.push_back(r);
    };

    list.tapeRow(row(2));
    list.tapeDivider();
    list.tapeDivider(); // nothing to mark off
    list.tapeRow(row(3));

    const std::vector<TapeRecord> wanted{row(1), TapeDivider{}, row(2), TapeDivider{}, row(3)};
    EXPECT_EQ(withoutIds(list.records()), wanted);
    EXPECT_EQ(list.rows(), 3U);
    EXPECT_EQ(firsts, 1);
    // Only this run's records go to the file, the divider before them too.
    EXPECT_EQ(withoutIds(recorded), std::vector<TapeRecord>(wanted.begin() + 1, wanted.end()));
    EXPECT_EQ(events.log, "+0-0.+1-1.+2-2.+3-3.+4-4.");
    list.clear();
    EXPECT_EQ(list.rows(), 0U);
    EXPECT_TRUE(list.records().empty());
    list.setWatcher(nullptr);
}

TEST(TapeList, StampsEachRowWithTheTimeItWasRecorded) {
    TapeList list;
    const TapeTime later{2027, 1, 2, 3, 4, 5, -300};
    list.clock = [&] {
        return later;
    };
    TapeRow untimed = row(1);
    untimed.time.reset();
    list.tapeRow(untimed);
    list.tapeRow(row(2));
    EXPECT_EQ(std::get<TapeRow>(list.records()[0]).time, later);
    EXPECT_EQ(std::get<TapeRow>(list.records()[1]).time, at) << "a row with a time keeps it";

    // The local clock: a real moment that writes and reads back.
    const std::optional<TapeTime> now = localTapeTime();
    ASSERT_TRUE(now.has_value());
    EXPECT_EQ(parseTapeTime(formatTapeTime(*now)), now);
    EXPECT_LE(std::abs(now->offsetMinutes), 14 * 60);

    // A clock the file cannot keep gives rows without a time.
    list.clock = [] {
        return TapeTime{10000, 1, 1, 0, 0, 0, 0};
    };
    list.tapeRow(untimed);
    EXPECT_FALSE(std::get<TapeRow>(list.records().back()).time.has_value());
}

// Whatever a stamp is, the row's line is one the reader takes back whole:
// with the stamp where the file can keep it, without it otherwise.
void expectRowKeptWith(const std::optional<TapeTime>& time, const std::string& what) {
    TapeRow stamped = row(1);
    stamped.time = time;
    const std::optional<TapeRecord> back = decodeTapeRecord(encodeTapeRecord(stamped));
    ASSERT_TRUE(back.has_value()) << what;
    const std::optional<TapeTime> kept = time ? keepableTapeTime(*time) : std::nullopt;
    stamped.time = kept;
    EXPECT_EQ(std::get<TapeRow>(*back), stamped) << what;
}

TEST(LocalTapeTime, EveryStampItGivesIsOneTheReaderAccepts) {
    // June 15th of `year` plus `minutes` (any number, a few days either way).
    const auto reading = [](int year, int minutes) {
        const int days = minutes >= 0 ? minutes / 1440 : -((1439 - minutes) / 1440);
        const int rest = minutes - days * 1440;
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = 5;
        t.tm_mday = 15 + days;
        t.tm_hour = rest / 60;
        t.tm_min = rest % 60;
        return t;
    };
    const struct {
        int year;
        int offset; // minutes
        bool kept;
    } cases[] = {
        {2026, 0, true},
        {2026, 540, true},
        {2026, -720, true},
        {2026, 23 * 60 + 59, true},
        {2026, -23 * 60 - 59, true},
        {2026, 24 * 60, false},
        {2026, -24 * 60, false},
        {2026, 24 * 60 + 30, false},
        {2026, -99 * 60, false},
        {2026, 99 * 60, false},
        {0, 0, true},
        {1, 60, true},
        {99, 0, true},
        {9999, -60, true},
        {10000, 0, false},
        {99999, 0, false},
        {-1, 0, false},
    };
    for (const auto& c : cases) {
        // The same moment at noon UTC, read as local time and as UTC.
        const std::tm local = reading(c.year, 12 * 60 + c.offset);
        const std::tm utc = reading(c.year, 12 * 60);
        const std::string what = std::to_string(c.year) + " " + std::to_string(c.offset);
        const std::optional<TapeTime> time = tapeTimeFrom(local, utc);
        EXPECT_EQ(time.has_value(), c.kept) << what;
        if (time) {
            EXPECT_EQ(time->offsetMinutes, c.offset) << what;
        }
        expectRowKeptWith(time, what);
        // A raw stamp (a clock a test or another build set) is left out.
        expectRowKeptWith(TapeTime{c.year, 6, 15, 12, 0, 0, c.offset}, what + " raw");
    }

    // The moments the C library cannot tell (localtime fails), the edges of
    // the four-digit years, and zones a day or more from UTC.
    const std::time_t moments[] = {0,
                                   -1,
                                   static_cast<std::time_t>(253402300799LL), // 9999-12-31
                                   static_cast<std::time_t>(253402300800LL), // 10000-01-01
                                   std::numeric_limits<std::time_t>::max(),
                                   std::numeric_limits<std::time_t>::min()};
    for (const char* zone : {"UTC0", "JST-9", "<+2430>-24:30", "<-2430>+24:30", "XYZ+99"}) {
        const TimeZone set(zone);
        for (const std::time_t moment : moments) {
            const std::optional<TapeTime> time = localTapeTime(moment);
            if (time) {
                EXPECT_EQ(keepableTapeTime(*time), time) << zone << " " << moment;
            }
            expectRowKeptWith(time, zone);
        }
    }
#if !defined(_WIN32)
    {
        const TimeZone set("<+2430>-24:30");
        EXPECT_FALSE(localTapeTime().has_value());
    }
#endif
}

TEST(TapeList, KeepsTheNewestRowsAndNeverStartsWithADivider) {
    TapeList list;
    Events events;
    std::vector<TapeRecord> kept = rowsUpTo(static_cast<std::int32_t>(tapeRowLimit) - 1);
    kept.insert(kept.begin() + 1, TapeDivider{});
    list.prepend(kept);
    list.setWatcher(&events);
    list.tapeRow(row(100000)); // a divider first, then the row: at the limit
    EXPECT_EQ(list.rows(), tapeRowLimit);
    list.tapeRow(row(100001)); // the first row and the divider after it go
    EXPECT_EQ(list.rows(), tapeRowLimit);
    EXPECT_EQ(std::get<TapeRow>(list.records().front()).result, 2);
    EXPECT_EQ(std::get<TapeRow>(list.records().back()).result, 100001);
    EXPECT_NE(events.log.find("x2."), std::string::npos);
    list.setWatcher(nullptr);
}

} // namespace
