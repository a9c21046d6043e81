// The session under a window: what it wires together at creation, what it
// does when the window shows, becomes active and closes.
#include "store/files.h"
#include "store/tapestore.h"
#include "tests/support/tempdir.h"
#include "ui/scaledialog.h"
#include "ui/session.h"
#include "ui/settingsdialog.h"
#include "worktime/errors.h"
#include "worktime/text.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace movrelta;
using movrelta::test_support::TempDir;

class Form final : public ui::FormHandlers {
public:
    Form() : ui::FormHandlers({}) {}

    void type(std::u16string_view keys) {
        for (char16_t c : keys) {
            FormKeyPress(c);
        }
    }

    std::u16string entry;

private:
    void setControlText(ui::ControlId id, const std::u16string& text) override {
        if (id == ui::idEdit2) {
            entry = text;
        } else if (id == ui::idEdit3) {
            unit_ = text;
        }
    }
    std::u16string controlText(ui::ControlId) const override { return unit_; }
    void setModeIndex(int index) override { mode_ = index; }
    int modeIndex() const override { return mode_; }
    movrelta::ui::ControlId focusedControl() const override { return movrelta::ui::noControl; }
    void focusControl(movrelta::ui::ControlId) override {}

    std::u16string unit_;
    int mode_ = 0;
};

class Window final : public ui::SettingsWindow {
public:
    void keepAbove(bool on) override { above.push_back(on); }
    void useTapePlace(const WindowPlace&, std::int32_t) override {}
    std::vector<bool> above;
};

class Reader final : public ui::Speaker {
public:
    explicit Reader(std::vector<std::u16string>& said) : said_(said) {}
    void say(const std::u16string& sentence) override { said_.push_back(sentence); }

private:
    std::vector<std::u16string>& said_;
};

// The tape window's timer, which a test runs by hand.
class TapeHost final : public ui::TapeWindowHost {
public:
    void retryAfter(std::chrono::milliseconds delay) override { asked.push_back(delay); }
    void closingOver() override { over = true; }
    std::vector<std::chrono::milliseconds> asked;
    bool over = false;
};

// A window's form, tape and settings file, in a folder of their own.
struct Fixture {
    TempDir dir;
    Form form;
    Window window;
    std::vector<std::u16string> said;
    TapeHost tapeHost;
    std::unique_ptr<ui::TapeWindowModel> tape = newTape();

    std::unique_ptr<ui::TapeWindowModel> newTape() {
        return std::make_unique<ui::TapeWindowModel>(dir.path("tape"), tapeHost);
    }

    std::unique_ptr<ui::Session> open() {
        return std::make_unique<ui::Session>(form, std::make_unique<Reader>(said), *tape, window,
                                             settingsPath());
    }
    std::string settingsPath() const { return dir.path("movrelta.ini"); }
    // A settings file that cannot be written: a file stands where its
    // folder should be.
    std::unique_ptr<ui::Session> openUnsavable() {
        std::ofstream(dir.path("config")) << "a file";
        return std::make_unique<ui::Session>(form, std::make_unique<Reader>(said), *tape, window,
                                             dir.path("config") + pathSeparator() + "movrelta.ini");
    }
};

TEST(Session, CreationWiresTheCalculatorToItsReaderTapeAndSettings) {
    Fixture f;
    std::ofstream(f.settingsPath(), std::ios::binary)
        << "[General]\ndayMinutes=480\nalwaysOnTop=true\n";
    const std::unique_ptr<ui::Session> session = f.open();
    // The creation handler ran, with the unit it shows.
    ASSERT_NE(f.form.calculator(), nullptr);
    EXPECT_EQ(f.form.entry, u"   0日   0時   0分  ");
    // The settings that show at start are applied.
    EXPECT_EQ(f.form.calculator()->dayMinutes(), 480);
    EXPECT_EQ(f.window.above, std::vector<bool>{true});
    // The keys are said, and each step goes on the tape.
    f.form.type(u"2.+");
    EXPECT_EQ(f.said.front(), u"入力 2日");
    EXPECT_EQ(f.tape->list().rows(), 1U);
    // A row's result goes into the entry through the tape's keeper.
    f.tape->keeper().recall(0);
    EXPECT_EQ(f.form.entry, u"   2日   0時   0分  ");
}

TEST(Session, TheKeptTapeIsReadOnceTheWindowShows) {
    Fixture f;
    {
        // An earlier run kept two rows.
        const std::unique_ptr<ui::Session> earlier = f.open();
        f.form.type(u"1.+2.+");
    }
    f.tape = f.newTape();
    const std::unique_ptr<ui::Session> session = f.open();
    EXPECT_EQ(f.tape->list().rows(), 0U);
    session->shown();
    EXPECT_EQ(f.tape->list().rows(), 2U);
}

TEST(Session, ActivationTakesOverWhatAnotherCalculatorKept) {
    Fixture f;
    const std::unique_ptr<ui::Session> session = f.open();
    Window otherWindow;
    TapeKeeper otherTape(f.dir.path("tape"));
    Form otherForm;
    otherForm.FormCreate();
    ui::SettingsOwner other(otherWindow, otherForm.spoken(), otherTape, f.settingsPath());
    UserSettings changed = other.current();
    changed.dayMinutes = 450;
    other.apply(changed);
    EXPECT_EQ(f.form.calculator()->dayMinutes(), TWorkTime::minutesPerDay);
    session->activated();
    EXPECT_EQ(f.form.calculator()->dayMinutes(), 450);
    otherForm.FormDestroy();
}

// Another program (a tab of the page) changed a kept file: its settings
// are taken over at once; the tape's file, or settings it removed, change
// nothing here.
TEST(Session, AKeptFileChangedElsewhereIsTakenOver) {
    Fixture f;
    const std::unique_ptr<ui::Session> session = f.open();
    session->shown();
    {
        // Another window of the same user, its rows written as it goes.
        Form otherForm;
        Window otherWindow;
        TapeHost otherHost;
        ui::TapeWindowModel otherTape(f.dir.path("tape"), otherHost);
        ui::Session other(otherForm, nullptr, otherTape, otherWindow, f.settingsPath());
        other.shown();
        otherForm.type(u"1.+2.+");
    }
    std::ofstream(f.settingsPath(), std::ios::binary) << "[General]\ndayMinutes=450\n";
    EXPECT_EQ(f.tape->list().rows(), 0U);
    session->keptFileChanged(f.tape->keeper().filePath());
    EXPECT_EQ(f.tape->list().rows(), 2U);
    EXPECT_EQ(f.form.calculator()->dayMinutes(), TWorkTime::minutesPerDay);
    session->keptFileChanged(f.settingsPath());
    EXPECT_EQ(f.form.calculator()->dayMinutes(), 450);
    // A removed file changes nothing here.
    std::remove(f.settingsPath().c_str());
    session->keptFileChanged(f.settingsPath());
    EXPECT_EQ(f.form.calculator()->dayMinutes(), 450);
    std::remove(f.tape->keeper().filePath().c_str());
    session->keptFileChanged(f.tape->keeper().filePath());
    EXPECT_EQ(f.tape->list().rows(), 2U);
}

// Closing lets the tape go of the calculator before it is freed: a step
// taken afterwards is no row, a recall from the tape reaches no
// calculator; the calculator goes with the session.
TEST(Session, ClosingLetsTheTapeGoOfTheCalculatorFirst) {
    Fixture f;
    std::unique_ptr<ui::Session> session = f.open();
    f.form.type(u"3.+");
    EXPECT_FALSE(session->closing()); // nothing waits
    EXPECT_FALSE(f.tapeHost.over);
    ASSERT_NE(f.form.calculator(), nullptr);
    f.form.type(u"1.+");
    EXPECT_EQ(f.tape->list().rows(), 1U);
    const std::u16string entry = f.form.entry;
    f.tape->keeper().recall(0);
    EXPECT_EQ(f.form.entry, entry);
    EXPECT_FALSE(session->closing()); // once only
    session.reset();
    EXPECT_EQ(f.form.calculator(), nullptr);
}

// Rows held back by another window's lock: closing lets the tape go of
// the calculator, then gives them their last grace on the window's timer
// (a step taken meanwhile is no row of the tape); the lock let go, they
// are written and the window is told the closing is over.
TEST(Session, ClosingGivesHeldRowsTheirGraceAfterLettingGo) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "node gives the file store no locks";
#endif
    Fixture f;
    ASSERT_TRUE(TapeStore(f.dir.path("tape")).rewrite({})); // the lock file exists
    FileLock other(f.dir.path("tape") + pathSeparator() + "tape.lock");
    ASSERT_TRUE(other.tryLock());
    std::unique_ptr<ui::Session> session = f.open();
    session->shown();
    f.form.type(u"3.+");
    ASSERT_TRUE(f.tape->keeper().waiting());
    f.tapeHost.asked.clear();
    ASSERT_TRUE(session->closing());
    EXPECT_EQ(f.tapeHost.asked, std::vector{ui::TapeWindowModel::closingPause});
    f.form.type(u"1.+");
    EXPECT_EQ(f.tape->list().rows(), 1U);
    other.unlock();
    f.tape->retry();
    EXPECT_TRUE(f.tapeHost.over);
    EXPECT_EQ(TapeStore(f.dir.path("tape")).load().value_or(std::vector<TapeRecord>{}).size(), 1U);
    EXPECT_FALSE(session->closing());
}

// 結果の計算…'s OK: the scaling applied, the dialog closed, then the new
// result said (to a screen reader in the calculator window, not in the
// dialog), then the rounding kept; a refusal closes nothing and changes
// nothing; a rounding that cannot be kept is reported after the close, the
// scaling done.
TEST(Session, ScaleOkAppliesClosesSpeaksAndKeepsTheRounding) {
    Fixture f;
    const std::unique_ptr<ui::Session> session = f.open();
    f.form.type(u"2.+");
    ui::ScaleDialogModel dialog(session->settings());
    dialog.times = u"2";
    dialog.unit = u"15";
    dialog.mode = ScaleRounding::down;
    f.said.clear();
    dialog.accept(session->settings(), [&] { f.said.push_back(u"<closed>"); });
    ASSERT_EQ(f.said.size(), 2U);
    EXPECT_EQ(f.said[0], u"<closed>");
    EXPECT_EQ(f.said[1], u"結果 4日 0時間 0分");
    EXPECT_EQ(f.form.calculator()->cvalue().value, 4 * 465);
    EXPECT_EQ(session->settings().current().scaleUnit, 15);
    EXPECT_EQ(session->settings().current().scaleRounding, ScaleRounding::down);
    std::ifstream kept(f.settingsPath());
    const std::string text{std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("scaleUnit=15"), std::string::npos) << text;

    ui::ScaleDialogModel refused(session->settings());
    refused.divide = u"0";
    refused.unit = u"30";
    f.said.clear();
    bool closed = false;
    EXPECT_THROW(refused.accept(session->settings(), [&] { closed = true; }), DivideByZeroError);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(f.said.empty());
    EXPECT_EQ(f.form.calculator()->cvalue().value, 4 * 465);
    EXPECT_EQ(session->settings().current().scaleUnit, 15);
}

TEST(Session, ScaleOkReportsARoundingNotKeptAfterTheClose) {
    Fixture f;
    const std::unique_ptr<ui::Session> session = f.openUnsavable();
    f.form.type(u"1.+");
    ui::ScaleDialogModel dialog(session->settings());
    dialog.times = u"3";
    dialog.unit = u"15";
    bool closed = false;
    try {
        dialog.accept(session->settings(), [&] { closed = true; });
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_TRUE(closed);
        EXPECT_EQ(toUtf8(error.message()).rfind("設定を保存できません", 0), 0U);
    }
    EXPECT_EQ(f.form.calculator()->cvalue().value, 3 * 465);
    EXPECT_EQ(session->settings().current().scaleUnit, 15);
}

// The settings dialog's OK applies what was changed in it only: another
// calculator's change made meanwhile stays.
TEST(Session, SettingsOkAppliesWhatTheDialogChanged) {
    Fixture f;
    const std::unique_ptr<ui::Session> session = f.open();
    ui::SettingsDialogModel dialog(session->settings().current(), true);
    dialog.setValue(ui::SettingsField::dayHours, 8);
    dialog.setValue(ui::SettingsField::dayMinutes, 0);
    UserSettings elsewhere = session->settings().current();
    elsewhere.speakResults = false;
    session->settings().apply(elsewhere);
    dialog.accept(session->settings());
    EXPECT_EQ(f.form.calculator()->dayMinutes(), 480);
    EXPECT_FALSE(session->settings().current().speakResults);
}

} // namespace
