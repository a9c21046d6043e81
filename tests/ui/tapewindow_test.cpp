// The tape window's model, whatever draws it: run on Linux and, in the
// Windows build, under Wine.
#include "store/files.h"
#include "store/tapestore.h"
#include "ui/tapewindow.h"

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

// A folder of its own under the system's temporary folder, removed after.
class TempDir {
public:
    TempDir() {
        std::random_device random;
        path_ = fs::temp_directory_path() / ("movrelta-ui-" + std::to_string(random()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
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

TapeRow row(std::int32_t result) {
    TapeRow r;
    r.key = u'+';
    r.entry = result;
    r.rounded = result;
    r.unit = 15;
    r.mode = 2;
    r.result = result;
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

} // namespace
