// What both windows keep on disk and show apart from drawing: the settings
// file's text and file, the tape list's rules, the tape's texts, the tape
// store (torn, damaged, compacted) and the file seam under it. Runs on
// Linux and, in the Windows build, under Wine.
#include "calc/tapefile.h"
#include "store/files.h"
#include "store/settings.h"
#include "store/tapekeeper.h"
#include "store/tapelist.h"
#include "store/tapestore.h"
#include "store/tapetext.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace movrelta;
namespace fs = std::filesystem;

namespace {

// A folder of its own under the system's temporary folder, removed after.
class TempDir {
public:
    TempDir() {
        std::random_device random;
        path_ = fs::temp_directory_path() / ("movrelta-store-" + std::to_string(random()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path(const std::string& name = {}) const {
        return name.empty() ? path_.string() : (path_ / name).string();
    }

private:
    fs::path path_;
};

std::string readAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

TapeRow row(std::int32_t result, char16_t key = u'+') {
    TapeRow r;
    r.key = key;
    r.entry = result;
    r.rounded = result;
    r.unit = 15;
    r.mode = 2;
    r.result = result;
    return r;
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
                     UserSettings{}}),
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
    EXPECT_EQ(std::vector<TapeRecord>(list.records().begin(), list.records().end()), wanted);
    EXPECT_EQ(list.rows(), 3U);
    EXPECT_EQ(firsts, 1);
    // Only this run's records go to the file, the divider before them too.
    EXPECT_EQ(recorded, std::vector<TapeRecord>(wanted.begin() + 1, wanted.end()));
    EXPECT_EQ(events.log, "+0-0.+1-1.+2-2.+3-3.+4-4.");
    list.clear();
    EXPECT_EQ(list.rows(), 0U);
    EXPECT_TRUE(list.records().empty());
    list.setWatcher(nullptr);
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
    TapeRow plus = row(157);
    plus.rounded = 150;
    plus.mode = 0;
    plus.result = 150;
    EXPECT_EQ(tapeAmountText(-120, 465), u"-2時0分");
    EXPECT_EQ(tapeAmountText(4650, 465), u"10日0時0分");
    EXPECT_EQ(tapeLineText(plus), u"+ 2時37分 → 2時30分  = 2時30分  2.50時間");
    EXPECT_EQ(tapeLineText(TapeDivider{}), u"――――――――");
    EXPECT_EQ(tapeAccessibleText(plus),
              u"プラス、入力 2時37分、切り捨てで 2時30分、結果 2時30分、2.50時間");
    const TapeRecord divider = TapeDivider{};
    const TapeRecord record = plus;
    EXPECT_EQ(tapeTsv({&record, &divider}), tapeTsvHeader() + "\n" + tapeTsvRow(plus) + "\n");
    EXPECT_EQ(tapeCsvFile({record, divider, record}), "\xEF\xBB\xBF" + tapeCsvHeader() + "\r\n" +
                                                          tapeCsvRow(plus) + "\r\n" +
                                                          tapeCsvRow(plus) + "\r\n");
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
    EXPECT_TRUE(store.load().empty());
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

TEST(TapeStore, RemoveAndRewrite) {
    TempDir dir;
    TapeStore store(dir.path("sub"));
    EXPECT_TRUE(store.remove()); // nothing there
    EXPECT_TRUE(store.rewrite(rowsUpTo(2)));
    EXPECT_EQ(store.load(), rowsUpTo(2));
    EXPECT_TRUE(store.remove());
    EXPECT_FALSE(pathExists(store.filePath()));
}

TEST(TapeKeeper, ReadsTheKeptTapeOnceAndKeepsEveryRecord) {
    TempDir dir;
    { TapeStore(dir.path()).rewrite(rowsUpTo(2)); }
    TapeKeeper keeper(dir.path());
    keeper.list().tapeRow(row(3));
    const std::vector<TapeRecord> wanted{row(1), row(2), TapeDivider{}, row(3)};
    EXPECT_EQ(
        std::vector<TapeRecord>(keeper.list().records().begin(), keeper.list().records().end()),
        wanted);
    EXPECT_EQ(TapeStore(dir.path()).load(), wanted);
    keeper.setSaving(false);
    EXPECT_FALSE(pathExists(TapeStore(dir.path()).filePath()));
    keeper.setSaving(true);
    EXPECT_EQ(TapeStore(dir.path()).load(), wanted);
    keeper.clear();
    EXPECT_TRUE(TapeStore(dir.path()).load().empty());
    EXPECT_TRUE(keeper.notice().empty());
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
          FileFault::notRegular, FileFault::tooLarge, FileFault::rename, FileFault::readFailed,
          FileFault::writeFailed}) {
        EXPECT_FALSE(faultText(fault).empty());
    }
    EXPECT_TRUE(faultText(FileFault::none).empty());
}

} // namespace
