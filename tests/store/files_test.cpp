// The file seam under the store: whole reads and writes, locks, and
// faults named by their cause.
#include "store/files.h"
#include "tests/store/fixtures.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <utility>

using namespace movrelta;
namespace fs = std::filesystem;

namespace {

using namespace movrelta::store_fixtures;
using movrelta::test_support::readAll;
using movrelta::test_support::TempDir;
using movrelta::test_support::writeAll;

// Checks reading, replacing, appending and locking against real files in a temporary folder that
// each such test makes for itself, so no state passes between tests. Failures are compared as
// FileFault values, with none standing for success. Two tests need no folder: they check that
// system error numbers come out as the right fault and that a fault has its wording.
TEST(Files, ReadsRegularFilesUpToTheLimit) {
    TempDir dir;
    writeAll(dir.path("f"), "12345");
    EXPECT_EQ(readRegularFile(dir.path("f"), 5).bytes, "12345");
    // The limit is inclusive: five bytes pass with a limit of 5, while a limit of 4 gives a fault
    // rather than the first four bytes.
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
    // The parent folder does not exist, and the call must report that rather than create it.
    EXPECT_EQ(replaceFile(dir.path("none") + pathSeparator() + "f", "x"), FileFault::missing);
    // Nothing left behind by the failures.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) {
        ++entries;
    }
    // The two are the file "f" and the folder "d"; a leftover temporary file or a newly made
    // "none" would raise the count.
    EXPECT_EQ(entries, 2U);
}

TEST(Files, AppendsWholeWrites) {
    TempDir dir;
    EXPECT_EQ(appendToFile(dir.path("f"), "a\n"), FileFault::none);
    EXPECT_EQ(appendToFile(dir.path("f"), "b\n"), FileFault::none);
    EXPECT_EQ(readAll(dir.path("f")), "a\nb\n");
    fs::create_directory(dir.path("d"));
    // Asks only that appending to a folder fails, leaving the cause open.
    EXPECT_NE(appendToFile(dir.path("d"), "x"), FileFault::none);
}

TEST(Files, ALockIsHeldByOneHolderAtATime) {
    TempDir dir;
    FileLock first(dir.path("lock"));
    FileLock second(dir.path("lock"));
    EXPECT_TRUE(first.tryLock());
    // Both locks live in one process, so exclusion must work between FileLock objects, not just
    // between processes.
    EXPECT_FALSE(second.tryLock());
    first.unlock();
    EXPECT_TRUE(second.tryLock());
}

TEST(Files, FaultsAreWorded) {
    // This list is written by hand: a new FileFault value goes unchecked until it is added here.
    for (const FileFault fault :
         {FileFault::missing, FileFault::permission, FileFault::readOnly, FileFault::noSpace,
          FileFault::notRegular, FileFault::notFolder, FileFault::tooLarge, FileFault::rename,
          FileFault::readFailed, FileFault::writeFailed, FileFault::unended, FileFault::locked}) {
        EXPECT_FALSE(faultText(fault).empty());
    }
    EXPECT_TRUE(faultText(FileFault::none).empty());
}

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
        // The code is printed on failure because all the cases share this one expectation.
        EXPECT_EQ(faultFromSystemError(code), fault) << code;
    }
    EXPECT_EQ(faultText(FileFault::readOnly), "読み取り専用のファイルシステムです");
    EXPECT_EQ(faultText(FileFault::noSpace), "ディスクの空きが足りません");
    EXPECT_EQ(faultText(FileFault::permission), "書き込みの許可がありません");
}

TEST(Files, AReadOnlyFileIsNotReplaced) {
    TempDir dir;
    // Written before the permissions are narrowed, since afterwards an ordinary user could not
    // open it for writing.
    writeAll(dir.path("f"), "kept");
    // Read-only for everyone: left alone by the superuser too.
    fs::permissions(dir.path("f"), fs::perms::owner_read | fs::perms::group_read);
    // On POSIX, renaming over a file needs write access to its folder only, so a replacement by
    // rename must look at the file's own mode to refuse here.
    EXPECT_EQ(replaceFile(dir.path("f"), "new"), FileFault::permission);
    EXPECT_EQ(readAll(dir.path("f")), "kept");
}

} // namespace
