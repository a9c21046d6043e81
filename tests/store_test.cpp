// What both windows keep on disk and show apart from drawing: the settings
// file's text and file, the tape list's rules, the tape's texts, the tape
// store (torn, damaged, compacted) and the file seam under it. Runs on
// Linux and, in the Windows build, under Wine.
#include "calc/stateview.h"
#include "calc/tapefile.h"
#include "store/files.h"
#include "store/settings.h"
#include "store/tapekeeper.h"
#include "store/tapelist.h"
#include "store/tapestore.h"
#include "store/tapetext.h"
#include "tests/support/tempdir.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#else
#include <process.h>
#endif

using namespace movrelta;
namespace fs = std::filesystem;

namespace {

using movrelta::test_support::TempDir;

using movrelta::test_support::readAll;
using movrelta::test_support::writeAll;

// The time the rows of these tests were made at.
const TapeTime at{2026, 12, 15, 14, 3, 0, 540};

TapeRow row(std::int32_t result, char16_t key = u'+') {
    TapeRow r;
    r.key = key;
    r.entry = result;
    r.rounded = result;
    r.unit = 15;
    r.mode = 2;
    r.result = result;
    r.time = at;
    return r;
}

// Records as the tests build them: without the identities of their
// calculations, which a list draws at random.
std::vector<TapeRecord> withoutIds(std::vector<TapeRecord> records) {
    for (TapeRecord& record : records) {
        if (TapeRow* r = std::get_if<TapeRow>(&record)) {
            r->calculation = 0;
        }
    }
    return records;
}

std::vector<TapeRecord> withoutIds(const std::deque<TapeRecord>& records) {
    return withoutIds(std::vector<TapeRecord>(records.begin(), records.end()));
}

std::vector<TapeRecord> withoutIds(const std::optional<std::vector<TapeRecord>>& records) {
    return records ? withoutIds(*records) : std::vector<TapeRecord>{{TapeDivider{}}};
}

std::vector<TapeRecord> rowsUpTo(std::int32_t count) {
    std::vector<TapeRecord> records;
    for (std::int32_t i = 1; i <= count; ++i) {
        records.emplace_back(row(i));
    }
    return records;
}

// ---- the settings file ----

struct SettingsCase {
    const char* name;
    std::string text;
    UserSettings wanted;
};

UserSettings with(void (*change)(UserSettings&)) {
    UserSettings settings;
    change(settings);
    return settings;
}

class SettingsText : public testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsText, ReadsWhatIsOursAndFallsBackOtherwise) {
    EXPECT_EQ(readSettingsText(GetParam().text), GetParam().wanted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsText,
    testing::Values(
        SettingsCase{"written",
                     "[General]\nalwaysOnTop=true\ncopyForm=hours\ndayMinutes=480\n"
                     "keepTape=false\ntapeHeight=300\ntapeWidth=400\ntapeX=-20\ntapeY=15\n",
                     with([](UserSettings& s) {
                         s.alwaysOnTop = true;
                         s.copyForm = AmountForm::hours;
                         s.dayMinutes = 480;
                         s.keepTape = false;
                         s.tapePlace = WindowPlace{-20, 15, 400, 300};
                     })},
        SettingsCase{"empty", "", UserSettings{}},
        SettingsCase{"crlf and quotes", "[General]\r\ndayMinutes=\"600\"\r\ncopyForm= hm \r\n",
                     with([](UserSettings& s) {
                         s.dayMinutes = 600;
                         s.copyForm = AmountForm::hm;
                     })},
        SettingsCase{"other section", "[Window]\ndayMinutes=300\n", UserSettings{}},
        SettingsCase{"day out of range", "[General]\ndayMinutes=1441\n", UserSettings{}},
        SettingsCase{"day zero", "[General]\ndayMinutes=0\n", UserSettings{}},
        SettingsCase{"list", "[General]\ndayMinutes=480,500\n", UserSettings{}},
        SettingsCase{"comment", "[General]\ndayMinutes=300 ; note\n",
                     with([](UserSettings& s) { s.dayMinutes = 300; })},
        SettingsCase{"at sign: not ours", "[General]\ndayMinutes=300\ncopyForm=@Invalid()\n",
                     UserSettings{}},
        SettingsCase{"backslash: not ours", "[General]\ndayMinutes=300\nx=\\x40\n", UserSettings{}},
        SettingsCase{"over 64 KiB: not ours",
                     "[General]\ndayMinutes=300\n" + std::string(64 * 1024, ';'), UserSettings{}},
        SettingsCase{"place incomplete", "[General]\ntapeX=1\ntapeY=2\ntapeWidth=3\n",
                     UserSettings{}},
        SettingsCase{"place width zero", "[General]\ntapeX=1\ntapeY=2\ntapeWidth=0\ntapeHeight=3\n",
                     UserSettings{}},
        SettingsCase{"keep tape other word", "[General]\nkeepTape=no\nalwaysOnTop=yes\n",
                     UserSettings{}},
        SettingsCase{"the scaling's rounding", "[General]\nscaleRounding=up\nscaleUnit=60\n",
                     with([](UserSettings& s) {
                         s.scaleRounding = ScaleRounding::up;
                         s.scaleUnit = 60;
                     })},
        SettingsCase{"the scaling's rounding out of range",
                     "[General]\nscaleRounding=none\nscaleUnit=1441\n", UserSettings{}}),
    [](const testing::TestParamInfo<SettingsCase>& param) {
        std::string name = param.param.name;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        }
        return name;
    });

TEST(SettingsFile, WrittenSettingsReadBackTheSame) {
    TempDir dir;
    UserSettings settings;
    settings.dayMinutes = 1;
    settings.copyForm = AmountForm::minutes;
    settings.tapePlace = WindowPlace{-1000000, 1000000, 1, 1000000};
    settings.scaleUnit = 1440;
    settings.scaleRounding = ScaleRounding::down;
    // The folder is made on the way.
    const std::string path = dir.path("a") + pathSeparator() + "b" + pathSeparator() + "x.ini";
    ASSERT_EQ(writeUserSettingsFile(path, settings), FileFault::none);
    EXPECT_EQ(readUserSettingsFile(path), settings);
    EXPECT_EQ(readAll(path), settingsText(settings));
}

TEST(SettingsFile, MissingOrNotAFileGivesTheDefaults) {
    TempDir dir;
    EXPECT_EQ(readUserSettingsFile(dir.path("missing.ini")), UserSettings{});
    fs::create_directory(dir.path("folder.ini"));
    EXPECT_EQ(readUserSettingsFile(dir.path("folder.ini")), UserSettings{});
    EXPECT_NE(writeUserSettingsFile(dir.path("folder.ini"), UserSettings{}), FileFault::none);
}

// ---- the tape list ----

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

// Sets the time zone for one test, putting the old one back after.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
        }
        set(zone);
    }
    ~TimeZone() { set(old_ ? old_->c_str() : nullptr); }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    static void set(const char* zone) {
#if defined(_WIN32)
        _putenv_s("TZ", zone != nullptr ? zone : "");
        _tzset();
#else
        if (zone != nullptr) {
            ::setenv("TZ", zone, 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
#endif
    }

    std::optional<std::string> old_;
};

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

// ---- the tape's texts ----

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

// ---- the tape store ----

TEST(TapeStore, MendsATornLastLineAndKeepsTheWholeRows) {
    TempDir dir;
    TapeStore store(dir.path());
    const std::string whole = tapeFileText(rowsUpTo(3));
    writeAll(store.filePath(), whole + tapeFileLine(row(4)).substr(0, 5));
    EXPECT_EQ(store.load(), rowsUpTo(3));
    EXPECT_EQ(readAll(store.filePath()), whole);
    EXPECT_TRUE(store.append(row(4)));
    EXPECT_EQ(store.load(), rowsUpTo(4));
}

TEST(TapeStore, SetsADamagedFileAsideAndStartsAfresh) {
    TempDir dir;
    TapeStore store(dir.path());
    writeAll(store.filePath(), "not a tape\n");
    EXPECT_TRUE(store.load()->empty());
    ASSERT_FALSE(store.damagedPath().empty());
    EXPECT_EQ(readAll(store.damagedPath()), "not a tape\n");
    EXPECT_FALSE(pathExists(store.filePath()));
    EXPECT_TRUE(store.append(row(1)));
    EXPECT_EQ(store.load(), rowsUpTo(1));
}

TEST(TapeStore, CompactsTheFileOnceItIsFull) {
    TempDir dir;
    TapeStore store(dir.path());
    const auto full = static_cast<std::int32_t>(tapeRowLimit + TapeStore::compactMargin);
    ASSERT_TRUE(store.rewrite(rowsUpTo(full - 1)));
    EXPECT_TRUE(store.append(row(full)));
    EXPECT_EQ(readTapeFile(readAll(store.filePath()), tapeRowLimit * 2).rows,
              static_cast<std::size_t>(full));
    EXPECT_TRUE(store.append(row(full + 1)));
    const TapeFileContents after = readTapeFile(readAll(store.filePath()), tapeRowLimit * 2);
    EXPECT_EQ(after.rows, tapeRowLimit + 1);
    EXPECT_EQ(std::get<TapeRow>(after.records.back()).result, full + 1);
}

// Without a folder from the system nothing is written anywhere, and the
// message says why rather than naming an empty folder.
TEST(TapeStore, WithoutAFolderKeepsNothing) {
    TapeStore store("");
    EXPECT_EQ(store.load(), std::vector<TapeRecord>{});
    EXPECT_TRUE(store.remove());
    EXPECT_FALSE(store.append(row(1)));
    EXPECT_EQ(store.error(),
              "テープを保存できません: 保存先のフォルダーがシステムから得られません");
}

TEST(TapeStore, RemoveAndRewrite) {
    TempDir dir;
    TapeStore store(dir.path("sub"));
    EXPECT_TRUE(store.remove()); // nothing there
    EXPECT_TRUE(store.rewrite(rowsUpTo(2)));
    EXPECT_EQ(store.load(), rowsUpTo(2));
    EXPECT_TRUE(store.remove());
    EXPECT_FALSE(pathExists(store.filePath()));
}

// What the rows left out of a file's first calculation left, written on
// its first line: every rewrite keeps it while that calculation stands
// first and drops it once the calculation is gone; a change works on the
// first calculation from it.
TEST(TapeStore, EveryRewriteKeepsTheLeadWhileItsCalculationStandsFirst) {
    const TapeLead lead{600, u'+', true, rounding::up, 60, 0};
    const TapeLead another{-30, u'-', false, rounding::none, 15, 15};
    auto rows = [](std::initializer_list<std::int32_t> results, std::uint64_t id) {
        std::vector<TapeRow> out;
        for (const std::int32_t result : results) {
            TapeRow r = row(result);
            r.calculation = id;
            out.push_back(r);
        }
        return out;
    };
    for (const std::uint64_t id : {std::uint64_t{0xa}, std::uint64_t{0}}) {
        SCOPED_TRACE(id != 0 ? "with identities" : "kept without identities");
        const std::vector<TapeRow> a = rows({11, 12}, id);
        const std::vector<TapeRow> b = rows({3}, id != 0 ? 0xb : 0);
        const std::vector<TapeRow> c = rows({4}, id != 0 ? 0xc : 0);
        const struct {
            const char* name;
            std::vector<TapeRow> copy;
            std::optional<TapeRow> anchor;
            std::vector<TapeRow> becomes;
            std::optional<TapeLead> putBack;
            std::optional<TapeLead> given; // to the work
            std::optional<TapeLead> kept;  // in the file after
        } cases[] = {
            {"the first calculation corrected", a, {}, rows({21, 22}, id), {}, lead, lead},
            {"its first row taken out", a, {}, {a[1]}, {}, lead, lead},
            {"all its rows taken out", a, {}, {}, {}, lead, std::nullopt},
            {"another calculation corrected", b, {}, rows({5}, b[0].calculation), {}, {}, lead},
            {"another calculation taken out", b, {}, {}, {}, {}, lead},
            {"one put back after the first", {}, a[1], c, another, {}, lead},
            {"one put back in front", {}, {}, c, another, {}, another},
            {"one put back in front, whole", {}, {}, c, {}, {}, std::nullopt},
        };
        for (const auto& k : cases) {
            SCOPED_TRACE(k.name);
            TempDir dir;
            TapeStore store(dir.path());
            ASSERT_TRUE(store.rewrite({a[0], a[1], TapeDivider{}, b[0]}, lead));
            std::optional<TapeLead> given;
            bool worked = false;
            EXPECT_TRUE(store.changeCalculation(
                k.copy, k.anchor,
                [&](const std::vector<TapeRow>& standing, const std::optional<TapeLead>& l) {
                    EXPECT_EQ(standing, k.copy);
                    given = l;
                    worked = true;
                    return k.becomes;
                },
                k.putBack));
            EXPECT_TRUE(worked);
            EXPECT_EQ(given, k.given);
            EXPECT_EQ(readTapeFile(readAll(store.filePath())).lead, k.kept);
            EXPECT_EQ(store.load().has_value() ? store.lead() : std::nullopt, k.kept);
        }
    }

    TempDir dir;
    TapeStore store(dir.path());
    // Two windows' rows in turn: the calculation gone, the other's row
    // stands first without it.
    const std::vector<TapeRow> a = rows({11, 12}, 0xa);
    const std::vector<TapeRow> b = rows({3}, 0xb);
    ASSERT_TRUE(store.rewrite({a[0], b[0], a[1]}, lead));
    EXPECT_TRUE(store.changeCalculation(
        a, {}, [](const std::vector<TapeRow>&, const std::optional<TapeLead>&) {
            return std::vector<TapeRow>{};
        }));
    EXPECT_EQ(readAll(store.filePath()), tapeFileText({b[0]}));

    ASSERT_TRUE(store.rewrite(rowsUpTo(2), lead));
    EXPECT_TRUE(store.append(row(3)));
    EXPECT_EQ(readTapeFile(readAll(store.filePath())).lead, lead) << "appended after";
    // Kept while the file's rows stay first, dropped with them.
    EXPECT_TRUE(store.adopt(rowsUpTo(1), another));
    EXPECT_EQ(readTapeFile(readAll(store.filePath())).lead, lead) << "adopted after the file";
    EXPECT_TRUE(store.rewrite({}));
    EXPECT_EQ(readAll(store.filePath()), "") << "cleared";
    EXPECT_TRUE(store.adopt(rowsUpTo(1), another));
    EXPECT_EQ(readTapeFile(readAll(store.filePath())).lead, another) << "adopted alone";
    EXPECT_TRUE(store.rewrite(rowsUpTo(2)));
    EXPECT_EQ(readAll(store.filePath()), tapeFileText(rowsUpTo(2))) << "rewritten whole";
}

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

// `count` rows each adding an hour, as the calculator records them: the
// results 1時, 2時, ... of the calculation with the identity `id`.
std::vector<TapeRecord> hourRows(std::int32_t count, std::uint64_t id) {
    std::vector<TapeRecord> rows;
    for (std::int32_t i = 1; i <= count; ++i) {
        TapeRow r = row(60 * i);
        r.entry = 60;
        r.rounded = 60;
        r.mode = i == 1 ? rounding::down : rounding::up;
        r.input = TapeInput{};
        r.calculation = id;
        rows.emplace_back(r);
    }
    return rows;
}

Hours counting(std::int32_t from, std::int32_t to) {
    Hours hours;
    for (std::int32_t h = from; h <= to; ++h) {
        hours.push_back(h);
    }
    return hours;
}

constexpr auto fullFile = static_cast<std::int32_t>(tapeRowLimit + TapeStore::compactMargin);
constexpr auto limitRows = static_cast<std::int32_t>(tapeRowLimit);

// The file compacted, whichever way, reads as it read before: the same
// rows and what the rows left out before the first of them left.
TEST(TapeStore, ACompactedFileKeepsWhatItsCutCalculationsDroppedRowsLeft) {
    const TapeLead lead{600, u'+', true, rounding::up, 60, 0};
    const std::vector<TapeRecord> full = hourRows(fullFile + 5, 7);
    const std::vector<TapeRecord> last(full.end() - limitRows, full.end());
    const struct {
        const char* name;
        // Leaves the file rewritten; gives the contents it should read as.
        std::function<TapeFileContents(TapeStore&)> rewrite;
    } ways[] = {
        {"cut as it is read",
         [&](TapeStore& store) {
             writeAll(store.filePath(), tapeFileText(full));
             const TapeFileContents wanted = readTapeFile(tapeFileText(full));
             EXPECT_EQ(store.load(), wanted.records);
             EXPECT_EQ(store.lead(), wanted.lead);
             return wanted;
         }},
        {"compacted as a row is appended",
         [&](TapeStore& store) {
             const std::vector<TapeRecord> before(full.begin(), full.begin() + fullFile - 1);
             EXPECT_TRUE(store.rewrite(before));
             EXPECT_TRUE(store.append(full[static_cast<std::size_t>(fullFile - 1)]));
             EXPECT_TRUE(store.append(full[static_cast<std::size_t>(fullFile)]));
             const std::vector<TapeRecord> all(full.begin(), full.begin() + fullFile + 1);
             EXPECT_LE(readTapeFile(readAll(store.filePath()), tapeRowLimit * 2).rows,
                       tapeRowLimit + 1);
             return readTapeFile(tapeFileText(all));
         }},
        {"adopted alone",
         [&](TapeStore& store) {
             EXPECT_TRUE(store.adopt(last, lead));
             return TapeFileContents{last, tapeRowLimit, false, false, lead};
         }},
        {"adopted after a short tape it pushes out",
         [&](TapeStore& store) {
             EXPECT_TRUE(store.rewrite(rowsUpTo(3)));
             EXPECT_TRUE(store.adopt(last, lead));
             return TapeFileContents{last, tapeRowLimit, false, false, lead};
         }},
        {"adopted behind a full tape",
         [&](TapeStore& store) {
             const std::vector<TapeRecord> kept(full.begin(), full.begin() + limitRows + 5);
             EXPECT_TRUE(store.rewrite(kept, lead));
             EXPECT_TRUE(store.adopt(rowsUpTo(3)));
             std::vector<TapeRecord> all = kept;
             all.emplace_back(TapeDivider{});
             const std::vector<TapeRecord> more = rowsUpTo(3);
             all.insert(all.end(), more.begin(), more.end());
             return readTapeFile(tapeFileText(all, lead));
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        TempDir dir;
        TapeStore store(dir.path());
        const TapeFileContents wanted = way.rewrite(store);
        ASSERT_TRUE(wanted.lead.has_value());
        const TapeFileContents read = readTapeFile(readAll(store.filePath()));
        EXPECT_FALSE(read.damaged);
        EXPECT_EQ(read.records, wanted.records);
        EXPECT_EQ(read.lead, wanted.lead);
        TapeStore again(dir.path());
        EXPECT_EQ(again.load(), wanted.records);
        EXPECT_EQ(again.lead(), wanted.lead);
    }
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

// ---- the file seam ----

TEST(Files, ReadsRegularFilesUpToTheLimit) {
    TempDir dir;
    writeAll(dir.path("f"), "12345");
    EXPECT_EQ(readRegularFile(dir.path("f"), 5).bytes, "12345");
    EXPECT_EQ(readRegularFile(dir.path("f"), 4).fault, FileFault::tooLarge);
    EXPECT_EQ(readRegularFile(dir.path("none"), 5).fault, FileFault::missing);
    fs::create_directory(dir.path("d"));
    EXPECT_EQ(readRegularFile(dir.path("d"), 5).fault, FileFault::notRegular);
}

TEST(Files, ReplacesWholeFilesOnly) {
    TempDir dir;
    EXPECT_EQ(replaceFile(dir.path("f"), "new"), FileFault::none);
    EXPECT_EQ(readAll(dir.path("f")), "new");
    EXPECT_EQ(replaceFile(dir.path("f"), "newer"), FileFault::none);
    EXPECT_EQ(readAll(dir.path("f")), "newer");
    fs::create_directory(dir.path("d"));
    EXPECT_EQ(replaceFile(dir.path("d"), "x"), FileFault::notRegular);
    EXPECT_EQ(replaceFile(dir.path("none") + pathSeparator() + "f", "x"), FileFault::missing);
    // Nothing left behind by the failures.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 2U);
}

TEST(Files, AppendsWholeWrites) {
    TempDir dir;
    EXPECT_EQ(appendToFile(dir.path("f"), "a\n"), FileFault::none);
    EXPECT_EQ(appendToFile(dir.path("f"), "b\n"), FileFault::none);
    EXPECT_EQ(readAll(dir.path("f")), "a\nb\n");
    fs::create_directory(dir.path("d"));
    EXPECT_NE(appendToFile(dir.path("d"), "x"), FileFault::none);
}

TEST(Files, ALockIsHeldByOneHolderAtATime) {
    TempDir dir;
    FileLock first(dir.path("lock"));
    FileLock second(dir.path("lock"));
    EXPECT_TRUE(first.tryLock());
    EXPECT_FALSE(second.tryLock());
    first.unlock();
    EXPECT_TRUE(second.tryLock());
}

TEST(Files, FaultsAreWorded) {
    for (const FileFault fault :
         {FileFault::missing, FileFault::permission, FileFault::readOnly, FileFault::noSpace,
          FileFault::notRegular, FileFault::notFolder, FileFault::tooLarge, FileFault::rename,
          FileFault::readFailed, FileFault::writeFailed, FileFault::unended, FileFault::locked}) {
        EXPECT_FALSE(faultText(fault).empty());
    }
    EXPECT_TRUE(faultText(FileFault::none).empty());
}

// ---- failures: nothing freezes, nothing is lost ----

// Every line of the file decodes, and it holds exactly `wanted`.
void expectWholeTape(const TapeStore& store, const std::vector<TapeRecord>& wanted) {
    const TapeFileContents contents = readTapeFile(readAll(store.filePath()), tapeRowLimit * 2);
    EXPECT_FALSE(contents.damaged);
    EXPECT_FALSE(contents.tornTail);
    EXPECT_EQ(withoutIds(contents.records), wanted);
}

// A torn last line of a row ending in large numbers, longer than the
// short rows appended after it.
std::string tornLine() {
    TapeRow big = row(-2147483647);
    big.entry = -2147483647;
    big.rounded = -2147483647;
    return tapeFileLine(big).substr(0, tapeFileLine(big).size() - 3);
}

enum class Failure { readOnlyFolder, fileSizeLimit, lockHeld, lockHeldWhileReplaced };

struct FailureCase {
    const char* name;
    Failure failure;
};

class TapeFailure : public testing::TestWithParam<FailureCase> {};

// A window records rows while the failure lasts; each call returns at once
// and the status line counts what waits. Once the failure is over, the
// rows are in the file, after whatever else is there, and every line of it
// decodes.
TEST_P(TapeFailure, RowsWaitAndAreWrittenAfterwards) {
    TempDir dir;
    TapeStore plain(dir.path());
    ASSERT_TRUE(plain.rewrite(rowsUpTo(3))); // the lock file exists from now on
    std::vector<TapeRecord> before = rowsUpTo(3);
    FileLock other(dir.path("tape.lock"));
    const Failure failure = GetParam().failure;
#if !defined(_WIN32)
    rlimit oldLimit{};
    ::getrlimit(RLIMIT_FSIZE, &oldLimit);
#endif
    switch (failure) {
    case Failure::readOnlyFolder:
    case Failure::fileSizeLimit:
        writeAll(plain.filePath(), tapeFileText(rowsUpTo(3)) + tornLine());
        break;
    case Failure::lockHeld:
    case Failure::lockHeldWhileReplaced:
        ASSERT_TRUE(other.tryLock());
        break;
    }
#if !defined(_WIN32)
    if (failure == Failure::readOnlyFolder) {
        ::chmod(dir.path().c_str(), 0555);
    }
    if (failure == Failure::fileSizeLimit) {
        // No room to grow, none for a copy either.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = oldLimit;
        limit.rlim_cur = static_cast<rlim_t>(readAll(plain.filePath()).size());
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
#else
    if (failure == Failure::readOnlyFolder || failure == Failure::fileSizeLimit) {
        GTEST_SKIP() << "no read-only folders or size limits here";
    }
#endif

    TapeKeeper keeper(dir.path());
    int retriesAsked = 0;
    keeper.retryLater = [&] {
        ++retriesAsked;
    };
    const auto start = std::chrono::steady_clock::now();
    keeper.ensureLoaded();
    for (std::int32_t i = 10; i < 15; ++i) {
        keeper.list().tapeRow(row(i));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    if (failure == Failure::lockHeld || failure == Failure::lockHeldWhileReplaced) {
        // Nothing written without the lock; the status line says so.
        EXPECT_TRUE(keeper.waiting());
        EXPECT_EQ(keeper.waitingRows(), 5U);
        EXPECT_NE(keeper.notice().find("テープの 5 行が書き込みを待っています"), std::string::npos);
        EXPECT_GT(retriesAsked, 0);
        EXPECT_EQ(keeper.retryDelay(), std::chrono::milliseconds(250)); // soon: only the lock
        EXPECT_EQ(readAll(plain.filePath()), tapeFileText(rowsUpTo(3)));
    }
    if (failure == Failure::lockHeldWhileReplaced) {
        // Another window replaces the file meanwhile.
        before = {row(100), row(101)};
        ASSERT_EQ(replaceFile(plain.filePath(), tapeFileText(before)), FileFault::none);
    }

    // The failure is over.
    other.unlock();
#if !defined(_WIN32)
    ::chmod(dir.path().c_str(), 0755);
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);
#endif
    keeper.finish(std::chrono::milliseconds(2000));
    EXPECT_FALSE(keeper.waiting());
    // Every row that waited is written: nothing is wrong any longer.
    EXPECT_EQ(keeper.notice(), "");

    std::vector<TapeRecord> wanted = before;
    wanted.emplace_back(TapeDivider{});
    for (std::int32_t i = 10; i < 15; ++i) {
        wanted.emplace_back(row(i));
    }
    expectWholeTape(plain, wanted);
    EXPECT_EQ(withoutIds(TapeStore(dir.path()).load()), wanted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TapeFailure,
    testing::Values(FailureCase{"TornLastLineAndReadOnlyFolder", Failure::readOnlyFolder},
                    FailureCase{"TornLastLineAndNoRoomForACopy", Failure::fileSizeLimit},
                    FailureCase{"LockHeldElsewhere", Failure::lockHeld},
                    FailureCase{"LockHeldWhileAnotherWindowReplacesTheFile",
                                Failure::lockHeldWhileReplaced}),
    [](const testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

TEST(TapeStore, NeverGluesARowToATornLine) {
    TempDir dir;
    TapeStore store(dir.path());
    // The tail appears after the load (a window killed mid-write).
    ASSERT_TRUE(store.rewrite(rowsUpTo(2)));
    ASSERT_EQ(store.load(), rowsUpTo(2));
    writeAll(store.filePath(), tapeFileText(rowsUpTo(2)) + tornLine());
    EXPECT_TRUE(store.append(row(3)));
    expectWholeTape(store, rowsUpTo(3));
    // A file that is one fragment only.
    writeAll(store.filePath(), tornLine());
    EXPECT_TRUE(store.append(row(1)));
    expectWholeTape(store, rowsUpTo(1));
}

// Whether exactly one file set aside as damaged is in `folder`, holding
// `bytes`; false with none.
bool setAsideOnce(const std::string& folder, const std::string& bytes) {
    std::vector<std::string> aside;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("tape.damaged-", 0) == 0) {
            aside.push_back(readAll(entry.path().string()));
        }
    }
    EXPECT_LE(aside.size(), 1U);
    return aside.size() == 1 && aside.front() == bytes;
}

struct UnendedCase {
    const char* name;
    std::string text;      // the file, its last line without its end
    std::int32_t keptRows; // the rows the tape keeps of it
    bool setAside;         // not a tape: kept whole beside it
};

class UnendedTape : public testing::TestWithParam<UnendedCase> {};

// A last line without its line end is cut off only where it can be a row
// cut short; a whole row is kept and ended before the next; anything else
// (notes at the tape's path, one line alone) is set aside, never cut to
// nothing. The same whether the file is so at start or becomes so after
// the tape was read.
TEST_P(UnendedTape, IsCutOnlyWhereARowWasCutShort) {
    const UnendedCase& c = GetParam();
    for (const bool afterTheLoad : {false, true}) {
        SCOPED_TRACE(afterTheLoad ? "after the load" : "at start");
        TempDir dir;
        TapeStore store(dir.path());
        if (afterTheLoad) {
            ASSERT_TRUE(store.rewrite(rowsUpTo(1)));
            ASSERT_EQ(store.load(), rowsUpTo(1));
            writeAll(store.filePath(), c.text);
        } else {
            writeAll(store.filePath(), c.text);
            EXPECT_EQ(store.load(), rowsUpTo(c.keptRows));
        }
        EXPECT_TRUE(store.append(row(9))) << store.error();
        std::vector<TapeRecord> wanted = rowsUpTo(c.keptRows);
        wanted.emplace_back(row(9));
        expectWholeTape(store, wanted);
        EXPECT_EQ(setAsideOnce(dir.path(), c.text), c.setAside);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnendedTape,
    testing::Values(UnendedCase{"NotesAtTheTapesPath", "my notes", 0, true},
                    UnendedCase{"NotesAfterRows", tapeFileText(rowsUpTo(2)) + "my notes", 0, true},
                    UnendedCase{"OnlyARowCutShort", tornLine(), 0, true},
                    UnendedCase{"ARowCutShortAfterRows", tapeFileText(rowsUpTo(2)) + tornLine(), 2,
                                false},
                    UnendedCase{"ARowAddedWithoutItsLineEnd",
                                tapeFileText(rowsUpTo(2)) + encodeTapeRecord(row(3)), 3, false},
                    UnendedCase{"OnlyARowWithoutItsLineEnd", encodeTapeRecord(row(1)), 1, false}),
    [](const testing::TestParamInfo<UnendedCase>& param) { return std::string(param.param.name); });

// A symbolic link at `link` to `target`; false where none can be made
// (Windows without the right to make one).
bool makeLink(const std::string& target, const std::string& link) {
    std::error_code error;
    fs::create_symlink(target, link, error);
    return !error;
}

// A tape that is a link is written where it leads, by appends and
// rewrites alike, and the link stays: never two tapes, one of them stale.
// A link to what is no tape is set aside itself, and what it leads to is
// left as it was.
TEST(LinkedTape, IsWrittenWhereItLeadsAndNeverSplit) {
    TempDir dir;
    fs::create_directories(dir.path("data"));
    fs::create_directories(dir.path("synced"));
    const std::string target = dir.path("synced") + pathSeparator() + "tape";
    writeAll(target, tapeFileText(rowsUpTo(2)) + tornLine());
    TapeStore store(dir.path("data"));
    if (!makeLink(target, store.filePath())) {
        GTEST_SKIP() << "no symbolic links here";
    }

    EXPECT_EQ(store.load(), rowsUpTo(2));
    EXPECT_EQ(readAll(target), tapeFileText(rowsUpTo(2)));
    EXPECT_TRUE(store.append(row(3)));
    EXPECT_TRUE(store.rewrite(rowsUpTo(4)));
    EXPECT_TRUE(store.append(row(5)));
    EXPECT_TRUE(fs::is_symlink(store.filePath()));
    EXPECT_EQ(readAll(target), tapeFileText(rowsUpTo(5)));
    EXPECT_EQ(TapeStore(dir.path("data")).load(), rowsUpTo(5));
    // A correction too, and クリア.
    const TapeRow fifth = row(5);
    EXPECT_TRUE(store.changeCalculation(
        {fifth}, std::nullopt, [](const std::vector<TapeRow>&, const std::optional<TapeLead>&) {
            return std::vector<TapeRow>{row(6)};
        }));
    EXPECT_TRUE(fs::is_symlink(store.filePath()));
    std::vector<TapeRecord> corrected = rowsUpTo(4);
    corrected.emplace_back(row(6));
    EXPECT_EQ(readAll(target), tapeFileText(corrected));
    EXPECT_TRUE(store.rewrite({}));
    EXPECT_TRUE(fs::is_symlink(store.filePath()));
    EXPECT_EQ(readAll(target), "");
    // Keeping switched off: the rows are gone, the link stays.
    EXPECT_TRUE(store.append(row(7)));
    EXPECT_TRUE(store.remove());
    EXPECT_TRUE(fs::is_symlink(store.filePath()));
    EXPECT_EQ(readAll(target), "");
    std::size_t beside = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path("synced"))) {
        ++beside;
    }
    EXPECT_EQ(beside, 1U);

    // Notes behind the link, no line end: set aside, not cut.
    writeAll(dir.path("notes"), "my notes");
    fs::remove(store.filePath());
    ASSERT_TRUE(makeLink(dir.path("notes"), store.filePath()));
    TapeKeeper keeper(dir.path("data"));
    keeper.ensureLoaded();
    keeper.list().tapeRow(row(1));
    EXPECT_FALSE(keeper.waiting());
    EXPECT_EQ(readAll(dir.path("notes")), "my notes");
    EXPECT_FALSE(fs::is_symlink(store.filePath()));
    expectWholeTape(store, rowsUpTo(1));
    EXPECT_TRUE(setAsideOnce(dir.path("data"), "my notes"));
}

// The new file of a rewrite whose window was killed before renaming it is
// removed at the next start, once its process no longer runs; the tape's
// and the settings' alike. A file of a process that runs, or of another
// name, stays.
TEST(LeftoverCopies, OfProcessesThatEndedAreRemovedAtStart) {
#if defined(_WIN32)
    // No process has an identity this large.
    const std::string ended = "999999997";
    const std::string running = std::to_string(::_getpid());
#else
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string ended = std::to_string(child);
    const std::string running = std::to_string(::getpid());
#endif
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {"tape.new-" + ended + "-0", true},
        {"tape.new-" + ended + "-12", true},
        {"movrelta.ini.new-" + ended + "-0", true},
        {"tape.new-" + running + "-0", false},
        {"movrelta.ini.new-" + running + "-1", false},
        {"tape.new-" + ended, false},
        {"tape.new-" + ended + "-0.bak", false},
        {"tape.new--" + ended + "-0", false},
        {"tape.new-0-0", false},
        {"tape.newer-" + ended + "-0", false},
        {"other.new-" + ended + "-0", false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        writeAll(dir.path(c.name), "half a rewrite\n");
    }
    writeAll(dir.path("movrelta.ini.lock"), "");
    ASSERT_TRUE(TapeStore(dir.path()).rewrite(rowsUpTo(1)));
    EXPECT_EQ(TapeStore(dir.path()).load(), rowsUpTo(1));
    SettingsFile(dir.path("movrelta.ini")).load();
    for (const auto& c : cases) {
        EXPECT_EQ(fs::exists(dir.path(c.name)), !c.removed) << c.name;
    }
}

enum class Special { directory, fifo, linkToDevZero, danglingLink };

struct SpecialCase {
    const char* name;
    Special kind;
};

class NonRegularPath : public testing::TestWithParam<SpecialCase> {
protected:
    // Puts the special file at `path`; false where this system has none.
    static bool make(Special kind, const std::string& path) {
        switch (kind) {
        case Special::directory:
            return fs::create_directory(path);
#if !defined(_WIN32)
        case Special::fifo:
            return ::mkfifo(path.c_str(), 0600) == 0;
        case Special::linkToDevZero:
            return ::symlink("/dev/zero", path.c_str()) == 0;
        case Special::danglingLink:
            return ::symlink("nowhere", path.c_str()) == 0;
#else
        default:
            return false;
#endif
        }
        return false;
    }
};

// The tape at such a path is set aside as damaged and an empty tape starts;
// the settings at such a path are the defaults. Either way at once.
TEST_P(NonRegularPath, IsNotReadAndNothingWaits) {
    TempDir dir;
    TapeStore store(dir.path());
    if (!make(GetParam().kind, store.filePath()) || !make(GetParam().kind, dir.path("x.ini"))) {
        GTEST_SKIP() << "no such file on this system";
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(readUserSettingsFile(dir.path("x.ini")), UserSettings{});
    TapeKeeper keeper(dir.path());
    keeper.ensureLoaded();
    keeper.list().tapeRow(row(1));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(keeper.list().rows(), 1U);
    EXPECT_FALSE(keeper.waiting());
    if (GetParam().kind != Special::danglingLink) {
        EXPECT_NE(keeper.notice().find("読めないテープを"), std::string::npos) << keeper.notice();
    }
    expectWholeTape(store, rowsUpTo(1));
    // What was there is kept aside, not followed.
    std::size_t aside = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        aside += entry.path().filename().string().rfind("tape.damaged-", 0) == 0 ? 1U : 0U;
    }
    EXPECT_EQ(aside, 1U);
}

INSTANTIATE_TEST_SUITE_P(Cases, NonRegularPath,
                         testing::Values(SpecialCase{"Directory", Special::directory},
                                         SpecialCase{"Fifo", Special::fifo},
                                         SpecialCase{"LinkToDevZero", Special::linkToDevZero},
                                         SpecialCase{"DanglingLink", Special::danglingLink}),
                         [](const testing::TestParamInfo<SpecialCase>& param) {
                             return std::string(param.param.name);
                         });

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

TEST(Files, FailuresAreNamedByTheirCause) {
#if !defined(_WIN32)
    const std::pair<int, FileFault> cases[] = {
        {EACCES, FileFault::permission}, {EPERM, FileFault::permission},
        {EROFS, FileFault::readOnly},    {ENOSPC, FileFault::noSpace},
        {EDQUOT, FileFault::noSpace},    {EFBIG, FileFault::tooLarge},
        {ENOENT, FileFault::missing},    {ENOTDIR, FileFault::notFolder},
        {EISDIR, FileFault::notRegular}, {EIO, FileFault::writeFailed}};
#else
    const std::pair<int, FileFault> cases[] = {{5, FileFault::permission},
                                               {19, FileFault::readOnly},
                                               {112, FileFault::noSpace},
                                               {2, FileFault::missing},
                                               {3, FileFault::missing}};
#endif
    for (const auto& [code, fault] : cases) {
        EXPECT_EQ(faultFromSystemError(code), fault) << code;
    }
    EXPECT_EQ(faultText(FileFault::readOnly), "読み取り専用のファイルシステムです");
    EXPECT_EQ(faultText(FileFault::noSpace), "ディスクの空きが足りません");
    EXPECT_EQ(faultText(FileFault::permission), "書き込みの許可がありません");
}

TEST(Files, AReadOnlyFileIsNotReplaced) {
    TempDir dir;
    writeAll(dir.path("f"), "kept");
    // Read-only for everyone: left alone by the superuser too.
    fs::permissions(dir.path("f"), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(replaceFile(dir.path("f"), "new"), FileFault::permission);
    EXPECT_EQ(readAll(dir.path("f")), "kept");
}

struct FitCase {
    const char* name;
    WindowPlace place;
    WindowPlace wanted;
};

class FitWindowPlace : public testing::TestWithParam<FitCase> {};

// The screen's available area 1920 x 1040 from (0, 0), a frame of 10 x 30,
// at least 200 x 120.
TEST_P(FitWindowPlace, FitsTheAvailableArea) {
    const WindowPlace area{0, 0, 1920, 1040};
    EXPECT_EQ(fitWindowPlace(GetParam().place, area, {0, 0, 200, 120}, 10, 30), GetParam().wanted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitWindowPlace,
    testing::Values(FitCase{"fits", {100, 50, 400, 300}, {100, 50, 400, 300}},
                    FitCase{"sizeOne", {100, 50, 1, 1}, {100, 50, 200, 120}},
                    FitCase{"screenSize", {0, 0, 1920, 1040}, {0, 0, 1910, 1010}},
                    FitCase{"huge", {0, 0, 32767, 32767}, {0, 0, 1910, 1010}},
                    FitCase{"million", {-1000000, 1000000, 1000000, 1000000}, {0, 0, 1910, 1010}},
                    FitCase{"offRight", {5000, 100, 400, 300}, {1510, 100, 400, 300}},
                    FitCase{"offLeftAbove", {-5000, -300, 400, 300}, {0, 0, 400, 300}},
                    FitCase{"partlyOffBottom", {100, 900, 400, 300}, {100, 710, 400, 300}},
                    FitCase{"int32Extremes",
                            {-2147483647 - 1, 2147483647, 2147483647, 2147483647},
                            {0, 0, 1910, 1010}}),
    [](const testing::TestParamInfo<FitCase>& param) { return std::string(param.param.name); });

TEST(FitWindowPlace, AnAreaSmallerThanTheMinimum) {
    const WindowPlace fit =
        fitWindowPlace({50, 50, 800, 600}, {10, 20, 150, 100}, {0, 0, 200, 120}, 10, 30);
    EXPECT_EQ(fit, (WindowPlace{10, 20, 140, 70}));
}

struct BesideCase {
    const char* name;
    WindowPlace owner;
    WindowPlace wanted;
};

class PlaceBeside : public testing::TestWithParam<BesideCase> {};

// A 300 x 400 frame beside the owner on a 1920 x 1040 area, 8 apart: to
// the right, else to the left, below or above; where none has room, the
// place covering the least of the owner.
TEST_P(PlaceBeside, TakesTheFirstPlaceWithRoom) {
    EXPECT_EQ(placeBeside(GetParam().owner, 300, 400, {0, 0, 1920, 1040}, 8), GetParam().wanted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceBeside,
    testing::Values(BesideCase{"right", {100, 100, 400, 300}, {508, 100, 300, 400}},
                    BesideCase{"left", {1500, 100, 400, 300}, {1192, 100, 300, 400}},
                    BesideCase{"below", {0, 100, 1920, 300}, {0, 408, 300, 400}},
                    BesideCase{"above", {0, 600, 1920, 300}, {0, 192, 300, 400}},
                    BesideCase{"onTheArea", {1700, 900, 200, 100}, {1392, 640, 300, 400}},
                    BesideCase{"noRoom", {0, 0, 1920, 1040}, {1620, 0, 300, 400}}),
    [](const testing::TestParamInfo<BesideCase>& param) { return std::string(param.param.name); });

} // namespace
