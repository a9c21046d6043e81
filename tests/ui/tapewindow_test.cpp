// The tape window's model, whatever draws it: run on Linux and, in the
// Windows build, under Wine.
#include "store/files.h"
#include "store/tapestore.h"
#include "store/tapetext.h"
#include "tests/support/tempdir.h"
#include "ui/tapewindow.h"
#include "worktime/errors.h"
#include "worktime/scale.h"
#include "worktime/text.h"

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
class FakeHost final : public TapeWindowHost {
public:
    void retryAfter(std::chrono::milliseconds delay) override { asked.push_back(delay); }
    std::vector<std::chrono::milliseconds> asked;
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
    TapeWindowModel model(dir.path(), host);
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
// the closing grace, and are written when the lock is let go within it.
TEST(TapeWindowModel, ClosingWaitsForALockLetGoWithinTheGrace) {
    TempDir dir;
    ASSERT_TRUE(TapeStore(dir.path()).rewrite({}));
    FileLock other(dir.path("tape.lock"));
    ASSERT_TRUE(other.tryLock());
    FakeHost host;
    std::thread letGo;
    std::vector<TapeRecord> shown;
    {
        TapeWindowModel model(dir.path(), host);
        model.keeper().ensureLoaded();
        model.list().tapeRow(row(30));
        ASSERT_TRUE(model.keeper().waiting());
        shown.assign(model.list().records().begin(), model.list().records().end());
        letGo = std::thread([&other] {
            std::this_thread::sleep_for(TapeWindowModel::closingGrace / 4);
            other.unlock();
        });
        // ...and the model closes with the lock still held.
    }
    letGo.join();
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(kept(dir), shown);
}

// A tape of a few records in a folder of its own, not kept on disk.
struct Tape {
    TempDir dir;
    FakeHost host;
    TapeWindowModel model{dir.path(), host};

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
        const TapeLine line = tape.model.line(1);
        EXPECT_EQ(line.entryCell(), c.entry) << c.name;
        EXPECT_EQ(line.resultCell(), c.result) << c.name;
        EXPECT_EQ(line.hoursCell(), c.hours) << c.name;
        EXPECT_EQ(line.divider, tape.model.isRow(1) == false) << c.name;
    }
    Tape tape({corrected(90, 60)});
    EXPECT_EQ(tape.model.line(0).correction, u"訂正済み、元の入力 1時0分");
    EXPECT_EQ(Tape({rescaled()}).model.line(0).correction, u"訂正済み、元の入力 × 31 ÷ 7 四捨五入");
    // The time as the tape's texts give it (in the zone the clock is in now).
    EXPECT_EQ(tape.model.line(0).time, tapeTimeText(tape.model.list().records(), 0));
    EXPECT_FALSE(tape.model.line(0).time.empty());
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
    std::vector<std::string> menu;
    for (const TapeCommandItem& item : tapeCommands) {
        menu.push_back((item.separated ? "|" : "") + std::string(item.text) + "\t" +
                       std::string(item.shortcut));
    }
    EXPECT_EQ(menu, (std::vector<std::string>{"訂正…\tF2", "削除\tDel", "元に戻す\tCtrl+Z",
                                              "|計算機の入力へ\tEnter", "コピー\tCtrl+C"}));
    EXPECT_EQ(tapeCommandFor(TapeKey::f2, false), TapeCommand::correct);
    EXPECT_EQ(tapeCommandFor(TapeKey::del, false), TapeCommand::remove);
    EXPECT_EQ(tapeCommandFor(TapeKey::z, true), TapeCommand::undo);
    EXPECT_EQ(tapeCommandFor(TapeKey::c, true), TapeCommand::copy);
    EXPECT_EQ(tapeCommandFor(TapeKey::enter, false), TapeCommand::recall);
    EXPECT_EQ(tapeCommandFor(TapeKey::c, false), std::nullopt);
    EXPECT_EQ(tapeCommandFor(TapeKey::f2, true), std::nullopt);
    EXPECT_EQ(tapeCommandFor(TapeKey::other, false), std::nullopt);

    Tape tape({row(60), row(120), row(180)});
    for (const TapeCommand command :
         {TapeCommand::correct, TapeCommand::remove, TapeCommand::recall}) {
        EXPECT_TRUE(tape.model.enabled(command, true));
        EXPECT_FALSE(tape.model.enabled(command, false));
    }
    EXPECT_TRUE(tape.model.enabled(TapeCommand::copy, false));
    EXPECT_FALSE(tape.model.enabled(TapeCommand::undo, true)); // nothing to undo yet
    tape.model.keeper().removeRow(2);
    EXPECT_TRUE(tape.model.enabled(TapeCommand::undo, false));
    EXPECT_EQ(tape.model.lineAfterRemoval(2), 1U); // the last
    EXPECT_EQ(tape.model.lineAfterRemoval(0), 0U); // the one that took its place
    tape.model.keeper().clear();
    EXPECT_EQ(tape.model.lineAfterRemoval(0), std::nullopt);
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

} // namespace
