// The settings file as several windows share it: changes made in place
// in the INI text, every byte not ours kept, and two windows' saves that
// keep each other's settings. Runs on Linux and, in the Windows build,
// under Wine.
#include "store/files.h"
#include "store/ini.h"
#include "store/settings.h"
#include "tests/support/tempdir.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <vector>

using namespace movrelta;
namespace fs = std::filesystem;

namespace {

using movrelta::test_support::readAll;
using movrelta::test_support::TempDir;
using movrelta::test_support::writeAll;

std::string caseName(std::string name) {
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
}

struct IniCase {
    const char* name;
    std::string text;
    std::vector<IniChange> changes;
    std::optional<std::string> wanted;
};

class IniChanges : public testing::TestWithParam<IniCase> {};

TEST_P(IniChanges, ChangeOnlyTheValuesNamed) {
    EXPECT_EQ(withIniChanges(GetParam().text, GetParam().changes), GetParam().wanted);
}

const std::string annotated = "; written by hand\n"
                              "[General]\n"
                              "; a long day\n"
                              "dayMinutes = 465 ; 7:45\n"
                              "futureOption=yes\n"
                              "\n"
                              "[Other]\n"
                              "dayMinutes=1\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, IniChanges,
    testing::Values(IniCase{"a last value without a line end, and a key after it",
                            "[General]\ndayMinutes=",
                            {{"dayMinutes", "540"}, {"zzz", "2"}},
                            "[General]\ndayMinutes=540\nzzz=2\n"},
                    IniCase{"in place, comments and blanks kept",
                            annotated,
                            {{"dayMinutes", "540"}},
                            "; written by hand\n[General]\n; a long day\ndayMinutes = 540 ; 7:45\n"
                            "futureOption=yes\n\n[Other]\ndayMinutes=1\n"},
                    IniCase{"added in order, after the key before it",
                            annotated,
                            {{"keepTape", "false"}, {"alwaysOnTop", "true"}},
                            "; written by hand\n[General]\nalwaysOnTop=true\n; a long day\n"
                            "dayMinutes = 465 ; 7:45\nfutureOption=yes\nkeepTape=false\n\n[Other]\n"
                            "dayMinutes=1\n"},
                    IniCase{"taken out with its line",
                            "[General]\ntapeX=1 ; left\nfoo=2\n",
                            {{"tapeX", std::nullopt}},
                            "[General]\nfoo=2\n"},
                    IniCase{"every copy of a key",
                            "[General]\na=1\nb=2\na=3\n",
                            {{"a", "9"}},
                            "[General]\na=9\nb=2\na=9\n"},
                    IniCase{"quoted and escaped",
                            "[General]\nday%4Dinutes=\"600\"\n",
                            {{"dayMinutes", "540"}},
                            "[General]\nday%4Dinutes=540\n"},
                    IniCase{"line ends kept",
                            "[General]\r\ndayMinutes=465\r\n",
                            {{"alwaysOnTop", "true"}},
                            "[General]\r\nalwaysOnTop=true\r\ndayMinutes=465\r\n"},
                    IniCase{"no last line end",
                            "[General]\ndayMinutes=465",
                            {{"keepTape", "false"}},
                            "[General]\ndayMinutes=465\nkeepTape=false\n"},
                    IniCase{"keys before any section",
                            "dayMinutes=465\n[Other]\nx=1\n",
                            {{"alwaysOnTop", "true"}},
                            "alwaysOnTop=true\ndayMinutes=465\n[Other]\nx=1\n"},
                    IniCase{"a section of its own, first",
                            "\xEF\xBB\xBF; hi\n[Other]\nx=1\n",
                            {{"copyForm", "hm"}},
                            "\xEF\xBB\xBF[General]\ncopyForm=hm\n\n; hi\n[Other]\nx=1\n"},
                    IniCase{"empty", "", {{"dayMinutes", "540"}}, "[General]\ndayMinutes=540\n"},
                    IniCase{"header only",
                            "[general]\n[Other]\nx=1\n",
                            {{"dayMinutes", "540"}},
                            "[general]\ndayMinutes=540\n[Other]\nx=1\n"},
                    // What is added would be read as part of the open quote's value.
                    IniCase{"open quote: refused",
                            "[General]\na=\"1\n",
                            {{"dayMinutes", "540"}},
                            std::nullopt}),
    [](const testing::TestParamInfo<IniCase>& param) { return caseName(param.param.name); });

UserSettings changed(void (*change)(UserSettings&)) {
    UserSettings settings;
    change(settings);
    return settings;
}

// A file this program wrote, changed from one set of settings to another,
// is the file it writes for the other: QSettings' order holds.
TEST(SettingsText, ChangedInPlaceAsWrittenWhole) {
    const UserSettings all = changed([](UserSettings& s) {
        s.dayMinutes = 540;
        s.copyForm = AmountForm::hours;
        s.alwaysOnTop = true;
        s.keepTape = false;
        s.tapePlace = WindowPlace{-5, 10, 300, 200};
        s.tapeScale = 150;
        s.scaleUnit = 60;
        s.scaleRounding = ScaleRounding::up;
        s.speakResults = false;
    });
    const UserSettings placed = changed([](UserSettings& s) { s.tapePlace = {{1, 2, 3, 4}}; });
    // The same place kept again at another scale.
    const UserSettings rescaled = changed([](UserSettings& s) {
        s.tapePlace = {{1, 2, 3, 4}};
        s.tapeScale = 200;
    });
    const std::vector<std::pair<UserSettings, UserSettings>> pairs = {
        {{}, all},     {all, {}},          {{}, placed},      {placed, all},
        {all, placed}, {placed, rescaled}, {rescaled, placed}};
    for (const auto& [from, to] : pairs) {
        EXPECT_EQ(settingsTextChanged(settingsText(from), from, to), settingsText(to));
        EXPECT_EQ(readSettingsText(settingsText(to)), to);
    }
    // Not ours, or damaged: left to be written anew.
    for (const std::string& text :
         {std::string("[General]\nx=@Invalid()\n"), std::string("[General]\nstray\0=1\n", 19),
          std::string("[General]\nx=\xf6\x8c\n")}) {
        EXPECT_EQ(settingsTextChanged(text, {}, all), std::nullopt);
    }
}

// Two windows, A and B, on one file: each save writes only what it
// changed, so neither takes back the other's settings, and what is not
// ours stays.
TEST(SettingsFile, TwoWindowsKeepEachOthersChanges) {
    TempDir dir;
    const std::string path = dir.path("movrelta.ini");
    writeAll(path, annotated);
    SettingsFile a(path);
    SettingsFile b(path);
    a.load();
    const UserSettings shownByB = b.load();

    UserSettings nineHours = a.known();
    nineHours.dayMinutes = 540;
    ASSERT_EQ(a.save(nineHours), FileFault::none);

    // B moves its tape window, from its copy read before A's change.
    UserSettings moved = shownByB;
    moved.tapePlace = WindowPlace{10, 20, 300, 400};
    ASSERT_EQ(b.save(moved), FileFault::none);
    UserSettings both = nineHours;
    both.tapePlace = moved.tapePlace;
    EXPECT_EQ(b.known(), both);
    EXPECT_EQ(readUserSettingsFile(path), both);
    EXPECT_EQ(readAll(path), "; written by hand\n[General]\n; a long day\n"
                             "dayMinutes = 540 ; 7:45\nfutureOption=yes\ntapeHeight=400\n"
                             "tapeWidth=300\ntapeX=10\ntapeY=20\n\n[Other]\ndayMinutes=1\n");

    // A, asked on focus, takes over B's place and keeps what only it shows.
    UserSettings shownByA = nineHours;
    shownByA.alwaysOnTop = true; // not kept: as after a save that failed
    UserSettings wanted = both;
    wanted.alwaysOnTop = true;
    EXPECT_EQ(a.changedSince(shownByA), wanted);
    EXPECT_EQ(a.known(), both);
    EXPECT_EQ(a.changedSince(wanted), std::nullopt);
}

TEST(SettingsFile, AFileNotOursOrMissingIsWrittenWhole) {
    TempDir dir;
    UserSettings wanted;
    wanted.copyForm = AmountForm::minutes;
    for (const std::string& text : {std::string("[General]\ncopyForm=@Variant(x)\nfoo=1\n"),
                                    std::string("[General]\na=\"open\n")}) {
        const std::string path = dir.path("not-ours.ini");
        writeAll(path, text);
        SettingsFile file(path);
        file.load();
        ASSERT_EQ(file.save(wanted), FileFault::none);
        EXPECT_EQ(readAll(path), settingsText(wanted));
    }
    // The folder made on the way.
    const std::string path = dir.path("a") + pathSeparator() + "movrelta.ini";
    SettingsFile file(path);
    EXPECT_EQ(file.load(), UserSettings{});
    ASSERT_EQ(file.save(wanted), FileFault::none);
    EXPECT_EQ(readAll(path), settingsText(wanted));
    EXPECT_EQ(file.known(), wanted);
}

// A fresh configuration gets the one setting that changed, nothing at its
// default; a setting set back to its default leaves the file again.
TEST(SettingsFile, WritesOnlyWhatDiffersFromTheDefaults) {
    struct Case {
        const char* name;
        void (*change)(UserSettings&);
        std::string written;
    };
    const Case cases[] = {
        {"tape window moved",
         [](UserSettings& s) {
             s.tapePlace = WindowPlace{5, 6, 300, 200};
         },
         "[General]\ntapeHeight=200\ntapeWidth=300\ntapeX=5\ntapeY=6\n"},
        {"day length", [](UserSettings& s) { s.dayMinutes = 480; }, "[General]\ndayMinutes=480\n"},
        {"copy form", [](UserSettings& s) { s.copyForm = AmountForm::hours; },
         "[General]\ncopyForm=hours\n"},
        {"always on top", [](UserSettings& s) { s.alwaysOnTop = true; },
         "[General]\nalwaysOnTop=true\n"},
        {"tape not kept", [](UserSettings& s) { s.keepTape = false; },
         "[General]\nkeepTape=false\n"},
        {"nothing", [](UserSettings&) {}, "[General]\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.path("movrelta.ini");
        SettingsFile file(path);
        UserSettings wanted = file.load();
        c.change(wanted);
        ASSERT_EQ(file.save(wanted), FileFault::none) << c.name;
        EXPECT_EQ(readAll(path), c.written) << c.name;
        EXPECT_EQ(readUserSettingsFile(path), wanted) << c.name;
    }
    TempDir dir;
    const std::string path = dir.path("movrelta.ini");
    writeAll(path, "[General]\ndayMinutes=480\nkeepTape=false\n");
    SettingsFile file(path);
    UserSettings wanted = file.load();
    wanted.dayMinutes = TWorkTime::minutesPerDay;
    ASSERT_EQ(file.save(wanted), FileFault::none);
    EXPECT_EQ(readAll(path), "[General]\nkeepTape=false\n");
}

// A change that could not be kept is tried again with the next one.
TEST(SettingsFile, AChangeNotKeptIsWrittenWithTheNext) {
    TempDir dir;
    const std::string path = dir.path("movrelta.ini");
    writeAll(path, "[General]\nfoo=1\n");
    SettingsFile file(path);
    UserSettings wanted = file.load();
    fs::remove(path);
    fs::create_directory(path); // where the file should be
    wanted.dayMinutes = 600;
    EXPECT_NE(file.save(wanted), FileFault::none);
    EXPECT_EQ(file.known(), UserSettings{});
    fs::remove(path);
    writeAll(path, "[General]\nfoo=1\n");
    wanted.keepTape = false;
    ASSERT_EQ(file.save(wanted), FileFault::none);
    EXPECT_EQ(readAll(path), "[General]\ndayMinutes=600\nfoo=1\nkeepTape=false\n");
}

// Another program holding the lock (a window on a slow network folder, a
// configuration tool) would write what it read before over this change:
// the file is left alone and the caller told, and the change goes with the
// next save once the lock is free.
TEST(SettingsFile, ALockNotLetGoKeepsTheFileAndSaysSo) {
    TempDir dir;
    const std::string path = dir.path("movrelta.ini");
    writeAll(path, "[General]\ndayMinutes=480\n");
    SettingsFile file(path);
    UserSettings wanted = file.load();
    FileLock other(path + ".lock");
    ASSERT_TRUE(other.tryLock());
    wanted.dayMinutes = 540;
    EXPECT_EQ(file.save(wanted), FileFault::locked);
    EXPECT_EQ(readAll(path), "[General]\ndayMinutes=480\n");
    EXPECT_EQ(file.known().dayMinutes, 480);
    EXPECT_FALSE(faultText(FileFault::locked).empty());
    other.unlock();
    ASSERT_EQ(file.save(wanted), FileFault::none);
    EXPECT_EQ(readAll(path), "[General]\ndayMinutes=540\n");
}

// A settings file that is a link (to a folder of dotfiles, say) is written
// where it leads, and the link stays: never a file of its own beside it.
TEST(SettingsFile, ALinkedFileIsWrittenWhereItLeads) {
    TempDir dir;
    fs::create_directories(dir.path("dotfiles"));
    fs::create_directories(dir.path("config"));
    const std::string sep(1, pathSeparator());
    const std::string target = dir.path("dotfiles") + sep + "movrelta.ini";
    writeAll(target, "[General]\ndayMinutes=480\n; mine\n");
    // Through a link to a link too.
    const std::string path = dir.path("config") + sep + "movrelta.ini";
    std::error_code error;
    fs::create_symlink(target, dir.path("dotfiles") + sep + "current.ini", error);
    if (!error) {
        fs::create_symlink(dir.path("dotfiles") + sep + "current.ini", path, error);
    }
    if (error) {
        GTEST_SKIP() << "no symbolic links here";
    }

    SettingsFile file(path);
    UserSettings wanted = file.load();
    EXPECT_EQ(wanted.dayMinutes, 480);
    wanted.copyForm = AmountForm::hours;
    ASSERT_EQ(file.save(wanted), FileFault::none);
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(readAll(target), "[General]\ncopyForm=hours\ndayMinutes=480\n; mine\n");
    // Written whole, as a file that is not ours is.
    wanted.dayMinutes = 600;
    ASSERT_EQ(writeUserSettingsFile(path, wanted), FileFault::none);
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(readAll(target), settingsText(wanted));
    // Nothing left beside the link or its target.
    std::vector<std::string> names;
    for (const std::string& folder : {dir.path("config"), dir.path("dotfiles")}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"current.ini", "movrelta.ini", "movrelta.ini",
                                               "movrelta.ini.lock"}));
}

#if defined(_WIN32)
// The folders come from the shell, whatever the environment says; a path
// that names no drive is never used, so nothing lands in the current
// folder.
TEST(UserFolders, FromTheShellAndNeverRelative) {
    for (const char* name : {"APPDATA", "LOCALAPPDATA"}) {
        _putenv_s(name, "");
    }
    for (const std::string& folder : {userConfigDirectory(), userDataDirectory()}) {
        ASSERT_GE(folder.size(), 12u);
        EXPECT_TRUE(folder[1] == ':' || folder.substr(0, 2) == "\\\\") << folder;
        EXPECT_EQ(folder.substr(folder.size() - 9), "\\Movrelta");
    }
    EXPECT_NE(userConfigDirectory(), userDataDirectory());
    for (const std::string& path :
         {std::string("movrelta-relative.ini"), std::string("\\movrelta-relative.ini")}) {
        EXPECT_EQ(replaceFile(path, "x"), FileFault::noFolder);
        EXPECT_EQ(appendToFile(path, "x\n"), FileFault::noFolder);
        EXPECT_EQ(readRegularFile(path, 10).fault, FileFault::noFolder);
        EXPECT_EQ(makeDirectories(path), FileFault::noFolder);
        EXPECT_FALSE(FileLock(path).tryLock());
        EXPECT_FALSE(fs::exists(path));
    }
    SettingsFile nowhere("");
    EXPECT_EQ(nowhere.save(UserSettings{}), FileFault::noFolder);
}
#endif

} // namespace
