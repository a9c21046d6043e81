// The session under a window: what it wires together at creation, what it
// does when the window shows, becomes active and closes.
#include "tests/support/tempdir.h"
#include "ui/session.h"
#include "worktime/text.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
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

// A window's form, tape and settings file, in a folder of their own.
struct Fixture {
    TempDir dir;
    Form form;
    Window window;
    std::vector<std::u16string> said;
    std::unique_ptr<TapeKeeper> tape = std::make_unique<TapeKeeper>(dir.path("tape"));

    std::unique_ptr<ui::Session> open() {
        return std::make_unique<ui::Session>(form, std::make_unique<Reader>(said), *tape, window,
                                             settingsPath());
    }
    std::string settingsPath() const { return dir.path("movrelta.ini"); }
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
    f.tape->recall(0);
    EXPECT_EQ(f.form.entry, u"   2日   0時   0分  ");
}

TEST(Session, TheKeptTapeIsReadOnceTheWindowShows) {
    Fixture f;
    {
        // An earlier run kept two rows.
        const std::unique_ptr<ui::Session> earlier = f.open();
        f.form.type(u"1.+2.+");
    }
    f.tape = std::make_unique<TapeKeeper>(f.dir.path("tape"));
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
TEST(Session, AKeptFileChangedElsewhereTakesEffectWhereItIsTheSettings) {
    Fixture f;
    const std::unique_ptr<ui::Session> session = f.open();
    session->keptFileChanged(f.dir.path("tape"));
    std::ofstream(f.settingsPath(), std::ios::binary) << "[General]\ndayMinutes=450\n";
    session->keptFileChanged(f.dir.path("tape"));
    EXPECT_EQ(f.form.calculator()->dayMinutes(), TWorkTime::minutesPerDay);
    session->keptFileChanged(f.settingsPath());
    EXPECT_EQ(f.form.calculator()->dayMinutes(), 450);
    std::remove(f.settingsPath().c_str());
    session->keptFileChanged(f.settingsPath());
    EXPECT_EQ(f.form.calculator()->dayMinutes(), 450);
}

// Closing lets the tape go of the calculator before it is freed: a step
// taken afterwards is no row, a recall from the tape reaches no
// calculator; the calculator goes with the session.
TEST(Session, ClosingLetsTheTapeGoOfTheCalculatorFirst) {
    Fixture f;
    std::unique_ptr<ui::Session> session = f.open();
    f.form.type(u"3.+");
    session->closing();
    ASSERT_NE(f.form.calculator(), nullptr);
    f.form.type(u"1.+");
    EXPECT_EQ(f.tape->list().rows(), 1U);
    const std::u16string entry = f.form.entry;
    f.tape->recall(0);
    EXPECT_EQ(f.form.entry, entry);
    session->closing(); // once only
    session.reset();
    EXPECT_EQ(f.form.calculator(), nullptr);
}

} // namespace
