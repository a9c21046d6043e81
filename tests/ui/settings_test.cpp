// The settings as they take effect in a window, and the settings dialog's
// day-length fields, whatever draws them: run on Linux and, in the Windows
// build, under Wine.
#include "store/files.h"
#include "tests/support/tempdir.h"
#include "ui/settings.h"
#include "worktime/errors.h"
#include "worktime/text.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace movrelta;
namespace fs = std::filesystem;

namespace {

using movrelta::test_support::TempDir;

class BlankView final : public CalcView {
public:
    void setResultText(const std::u16string&) override {}
    void setEntryText(const std::u16string&) override {}
    void setMemoryMark(const std::u16string&) override {}
    void setOperatorMark(const std::u16string&) override {}
    void setModeIndex(int) override {}
    std::u16string unitText() const override { return u"15"; }
    int modeIndex() const override { return 0; }
};

// A window that remembers what it was told to do.
class FakeWindow final : public ui::SettingsWindow {
public:
    void keepAbove(bool on) override { above.push_back(on); }
    void useTapePlace(const WindowPlace& place, std::int32_t) override { places.push_back(place); }
    std::vector<bool> above;
    std::vector<WindowPlace> places;
};

class Recorder final : public ui::Speaker {
public:
    void say(const std::u16string& sentence) override { said.push_back(sentence); }
    std::vector<std::u16string> said;
};

// A window's calculator and tape, and its settings kept in a folder of
// their own.
struct Fixture {
    TempDir dir;
    BlankView view;
    ui::SpokenCalculator spoken{view, false};
    TCalculator& calculator = spoken.calculator();
    Recorder speaker;
    TapeKeeper tape{dir.path("tape")};
    FakeWindow window;

    Fixture() { spoken.setSpeaker(&speaker); }
    ui::SettingsOwner owner(const std::string& path) {
        return ui::SettingsOwner(window, spoken, tape, path);
    }

    std::string settingsPath() const { return dir.path("movrelta.ini"); }
    void writeSettings(const std::string& text) const {
        std::ofstream(settingsPath(), std::ios::binary) << text;
    }
};

TEST(SettingsOwner, AtStartAppliesWhatDiffersFromTheWindowsDefaults) {
    {
        Fixture f;
        ui::SettingsOwner owner = f.owner(f.settingsPath());
        EXPECT_EQ(owner.current(), UserSettings{});
        EXPECT_TRUE(f.window.above.empty());
        EXPECT_EQ(f.calculator.dayMinutes(), TWorkTime::minutesPerDay);
        EXPECT_TRUE(f.tape.saving());
        EXPECT_TRUE(f.window.places.empty());
    }
    Fixture f;
    f.writeSettings("[General]\ndayMinutes=480\nalwaysOnTop=true\nkeepTape=false\n"
                    "tapeX=10\ntapeY=20\ntapeWidth=300\ntapeHeight=200\n");
    ui::SettingsOwner owner = f.owner(f.settingsPath());
    EXPECT_EQ(f.window.above, std::vector<bool>{true});
    EXPECT_EQ(f.calculator.dayMinutes(), 480);
    EXPECT_FALSE(f.tape.saving());
    EXPECT_EQ(owner.tapePlace(), (WindowPlace{10, 20, 300, 200}));
    // The tape window opens at the place kept.
    EXPECT_EQ(f.window.places, std::vector<WindowPlace>{(WindowPlace{10, 20, 300, 200})});
}

// Each change takes effect once, only where something changed, and is in
// the file at once; whoever shows a setting hears of it.
TEST(SettingsOwner, AppliesOnlyWhatChangedAndKeepsIt) {
    Fixture f;
    ui::SettingsOwner owner = f.owner(f.settingsPath());
    int told = 0;
    owner.changed = [&] {
        ++told;
    };
    UserSettings settings = owner.current();
    settings.copyForm = AmountForm::hm;
    owner.apply(settings);
    EXPECT_TRUE(f.window.above.empty());
    EXPECT_EQ(readUserSettingsFile(f.settingsPath()), settings);

    owner.setAlwaysOnTop(true);
    owner.setAlwaysOnTop(true);
    EXPECT_EQ(f.window.above, std::vector<bool>{true});
    settings = owner.current();
    settings.dayMinutes = 420;
    settings.keepTape = false;
    owner.apply(settings);
    EXPECT_EQ(f.calculator.dayMinutes(), 420);
    EXPECT_FALSE(f.tape.saving());
    EXPECT_EQ(told, 4);
    EXPECT_EQ(readUserSettingsFile(f.settingsPath()), settings);

    owner.keepTapePlace({5, 6, 300, 200});
    EXPECT_EQ(readUserSettingsFile(f.settingsPath()).tapePlace, (WindowPlace{5, 6, 300, 200}));
}

// A change that cannot be kept holds for this run, and the user is told
// the file and the reason; a tape window's place that cannot be kept is
// not worth telling.
TEST(SettingsOwner, ASettingThatCannotBeKeptHoldsAndIsReported) {
    Fixture f;
    const std::string folder = f.dir.path("config");
    std::ofstream(folder) << "a file where the folder should be";
    const std::string path = folder + pathSeparator() + "movrelta.ini";
    ui::SettingsOwner owner = f.owner(path);
    try {
        owner.setAlwaysOnTop(true);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), u"設定を保存できません: " + fromUtf8(path) +
                                       u" (フォルダーの代わりにファイルがあります)。"
                                       u"この設定は電卓を閉じるまで有効です");
    }
    EXPECT_TRUE(owner.current().alwaysOnTop);
    EXPECT_EQ(f.window.above, std::vector<bool>{true});
    // Without a folder from the system there is no file to name.
    EXPECT_EQ(ui::settingsNotSavedText("", FileFault::noFolder),
              u"設定を保存できません (保存先のフォルダーがシステムから得られません)。"
              u"この設定は電卓を閉じるまで有効です");
    owner.keepTapePlace({1, 2, 300, 200});
    EXPECT_EQ(owner.tapePlace(), (WindowPlace{1, 2, 300, 200}));
}

// 結果を読み上げる off: a step says nothing; on again, it does.
TEST(SettingsOwner, SpeakingFollowsTheSetting) {
    Fixture f;
    f.writeSettings("[General]\nspeakResults=false\n");
    ui::SettingsOwner owner = f.owner(f.settingsPath());
    f.spoken.keyproc(u'1');
    f.spoken.keyproc(u'.');
    f.spoken.keyproc(u'+');
    EXPECT_TRUE(f.speaker.said.empty());
    UserSettings settings = owner.current();
    settings.speakResults = true;
    owner.apply(settings);
    f.spoken.keyproc(u'=');
    EXPECT_EQ(f.speaker.said, std::vector<std::u16string>{u"結果 1日 0時間 0分"});
    EXPECT_EQ(readUserSettingsFile(f.settingsPath()).speakResults, true);
}

// Two windows on one file: what one keeps, the other takes over when it
// saves or becomes active again, and a dialog applies only what was
// changed in it.
TEST(SettingsOwner, TakesOverWhatAnotherWindowKept) {
    Fixture a;
    Fixture b;
    ui::SettingsOwner ownerA = a.owner(a.settingsPath());
    ui::SettingsOwner ownerB = b.owner(a.settingsPath());
    const UserSettings shownInB = ownerB.current();

    UserSettings settings = ownerA.current();
    settings.dayMinutes = 540;
    ownerA.apply(settings);
    ownerB.keepTapePlace({5, 6, 300, 200});
    EXPECT_EQ(b.calculator.dayMinutes(), 540);
    EXPECT_EQ(ownerB.current().dayMinutes, 540);

    ownerA.refresh();
    EXPECT_EQ(a.window.places, std::vector<WindowPlace>{(WindowPlace{5, 6, 300, 200})});
    ownerA.refresh();
    EXPECT_EQ(a.window.places.size(), 1u);

    UserSettings chosen = shownInB;
    chosen.copyForm = AmountForm::minutes;
    ownerB.applyChosen(shownInB, chosen);
    const UserSettings kept = readUserSettingsFile(a.settingsPath());
    EXPECT_EQ(kept.dayMinutes, 540);
    EXPECT_EQ(kept.copyForm, AmountForm::minutes);
    EXPECT_EQ(kept.tapePlace, (WindowPlace{5, 6, 300, 200}));
}

struct DayCase {
    int hours;
    int minutes;
    std::int32_t day;
};

// Every choice the two fields allow is a day of 1 to 1440 minutes.
TEST(DayLengthFields, MakeADayInRange) {
    const DayCase cases[] = {
        {24, 30, 1440},                                           // no minutes beside 24 hours
        {0, 0, 1},                                                // at least a minute beside none
        {8, 0, 480},    {7, 45, 465}, {0, 59, 59}, {25, 0, 1440}, // hours above 24 are refused
        {-1, 5, 5},     {3, 75, 239},
    };
    for (const DayCase& c : cases) {
        EXPECT_EQ((ui::DayLengthFields{c.hours, c.minutes}.dayMinutes()), c.day)
            << c.hours << " h " << c.minutes << " min";
    }
}

TEST(DayLengthFields, MinutesRangePerHourAndBackFromMinutes) {
    EXPECT_EQ(ui::DayLengthFields::maxHours, 24);
    EXPECT_EQ(ui::DayLengthFields::minMinutes(0), 1);
    EXPECT_EQ(ui::DayLengthFields::maxMinutes(0), 59);
    EXPECT_EQ(ui::DayLengthFields::minMinutes(7), 0);
    EXPECT_EQ(ui::DayLengthFields::maxMinutes(7), 59);
    EXPECT_EQ(ui::DayLengthFields::minMinutes(24), 0);
    EXPECT_EQ(ui::DayLengthFields::maxMinutes(24), 0);
    for (std::int32_t day = TWorkTime::minDayMinutes; day <= TWorkTime::maxDayMinutes; ++day) {
        const ui::DayLengthFields fields = ui::DayLengthFields::of(day);
        ASSERT_GE(fields.minutes, ui::DayLengthFields::minMinutes(fields.hours)) << day;
        ASSERT_LE(fields.minutes, ui::DayLengthFields::maxMinutes(fields.hours)) << day;
        ASSERT_EQ(fields.dayMinutes(), day);
    }
}

} // namespace
