// The tape store: torn, damaged and compacted files, and failures where
// nothing freezes and nothing is lost (locks, full disks, links, files of
// windows that were killed, paths that are no file). Runs on Linux and, in
// the Windows build, under Wine.
#include "calc/tapefile.h"
#include "store/files.h"
#include "store/settings.h"
#include "store/tapekeeper.h"
#include "store/tapestore.h"
#include "tests/store/fixtures.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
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

using namespace movrelta::store_fixtures;
using movrelta::test_support::readAll;
using movrelta::test_support::TempDir;
using movrelta::test_support::writeAll;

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

// ---- failures: nothing freezes, nothing is lost ----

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

} // namespace
