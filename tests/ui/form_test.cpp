// The calculator window's handlers, over a window that only records what
// it is asked to show and where the focus goes.
#include "ui/form.h"
#include "worktime/text.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using movrelta::ui::FormHandlers;
namespace ui = movrelta::ui;

class FakeForm final : public FormHandlers {
public:
    explicit FakeForm(std::vector<std::u16string> arguments = {})
        : FormHandlers(std::move(arguments)) {
        // Only from this body on do virtual calls reach the overrides below, so the texts shown at
        // start-up, such as the unit's 15, land in this object's strings.
        FormCreate();
    }
    ~FakeForm() override { FormDestroy(); }

    FakeForm(const FakeForm&) = delete;
    FakeForm& operator=(const FakeForm&) = delete;

    // Clicks the buttons named (as in the form's table), one after another.
    void press(const std::string& names) {
        std::istringstream words(names);
        for (std::string name; words >> name;) {
            const ui::Control* button = ui::controlNamed(name);
            // A fatal assertion ends only press(): the remaining names are not clicked, but the
            // calling test goes on to its own checks.
            ASSERT_NE(button, nullptr) << name;
            click(button->id);
        }
    }

    std::u16string result, entry, memory, op, rpnMark, unit;
    int mode = 0;
    bool unitFocused = false;
    int focusMoves = 0;
    ui::ControlId focused = ui::noControl;

private:
    void setControlText(ui::ControlId id, const std::u16string& text) override {
        // The first pair spells out the element type and the other braces convert to it. A control
        // missing from the table matches nothing, so its text is dropped.
        for (auto [control, shown] : {std::pair{ui::idEdit1, &result},
                                      {ui::idEdit2, &entry},
                                      {ui::idLabel1, &memory},
                                      {ui::idLabel2, &op},
                                      {ui::idLabel3, &rpnMark},
                                      {ui::idEdit3, &unit}}) {
            if (control == id) {
                *shown = text;
            }
        }
    }
    std::u16string controlText(ui::ControlId id) const override {
        return id == ui::idEdit3 ? unit : u"";
    }
    void setModeIndex(int index) override { mode = index; }
    int modeIndex() const override { return mode; }
    // unitFocused wins over focused until focusControl() clears it, so a test can put the focus in
    // the unit field with one flag.
    ui::ControlId focusedControl() const override { return unitFocused ? ui::idEdit3 : focused; }
    void focusControl(ui::ControlId id) override {
        ++focusMoves;
        focused = id;
        unitFocused = false;
    }
};

// The trailing blanks count, as texts are compared whole: results and recalled values end with
// two, while a value typed with a unit key ends at its last unit.
const std::u16string zero = u"   0日   0時   0分  ";

TEST(FormHandlers, ButtonsReachTheCalculatorThroughTheirHandlers) {
    struct Case {
        const char* buttons;
        std::u16string result, entry, memory, op;
    };
    // In the long sum, 2:37 and 5:10 make 7:47 yet one whole day is expected, so that row rests on
    // the day's length, not on addition alone. In the Button1 row the memory outlives btnac and
    // Button2 brings it back as the entry; in the last row btnc empties the entry but keeps the
    // result and the pending plus.
    const std::vector<Case> cases{
        {"btn1 btn2 Button3", zero, u"   0日   0時   0分    1", u"", u""},
        {"btn3 btnd", zero, u"   3日   0時   0分", u"", u""},
        {"btn3 btnh", zero, u"   0日   3時   0分", u"", u""},
        {"btn3 btnm", zero, u"   0日   0時   3分", u"", u""},
        {"btn2 btnh btn3 btn7 btnm btnplus btn5 btnh btn1 btn0 btnm btnent",
         u"   1日   0時   0分  ", zero, u"", u""},
        {"btn1 btnd btnplus Button1 btnac Button2", zero, u"   1日   0時   0分  ", u"M", u""},
        {"btn1 btnd btnplus btn2 btnh btnc", u"   1日   0時   0分  ", zero, u"", u"+"},
    };
    for (const Case& c : cases) {
        FakeForm form;
        form.press(c.buttons);
        EXPECT_EQ(form.result, c.result) << c.buttons;
        EXPECT_EQ(form.entry, c.entry) << c.buttons;
        EXPECT_EQ(form.memory, c.memory) << c.buttons;
        EXPECT_EQ(form.op, c.op) << c.buttons;
    }
}

// A click on any other control of the form reaches no handler.
TEST(FormHandlers, OnlyTheKeypadDoesSomethingWhenClicked) {
    FakeForm form;
    form.press("btn7");
    // The 7 typed first gives a stray handler something to alter; from an empty entry, a wrong
    // clear would go unnoticed.
    for (const ui::ControlId id : {ui::idEdit1, ui::idEdit3, ui::idLabel1, ui::idRadioGroup1,
                                   ui::idRoundUp, ui::noControl}) {
        form.click(id);
    }
    EXPECT_EQ(form.entry, u"   0日   0時   0分    7");
    EXPECT_EQ(form.result, zero);
}

TEST(FormHandlers, TypedCharactersGoToTheCalculatorUnlessTheUnitFieldHasTheFocus) {
    FakeForm form;
    form.unitFocused = true;
    // FormKeyPress takes the character by reference and sets it to 0 once used, so each call needs
    // a variable that can be read afterwards.
    char16_t digit = u'3';
    form.FormKeyPress(digit);
    EXPECT_EQ(digit, u'3') << "left for the unit field";
    EXPECT_EQ(form.focusMoves, 0);
    EXPECT_EQ(form.entry, zero);

    form.unitFocused = false;
    for (const char16_t typed : {u'7', u'x', u' '}) {
        char16_t key = typed;
        form.FormKeyPress(key);
        EXPECT_EQ(key, 0) << "used up, meaningful or not";
    }
    EXPECT_EQ(form.focusMoves, 3) << "each one moves the focus to the rounding group";
    EXPECT_EQ(form.focused, ui::idRoundDown);
    EXPECT_EQ(form.entry, u"   0日   0時   0分    7");
    // The focus follows the selected index: 0 led to idRoundDown above, and 2 must lead to
    // idNoRounding.
    form.mode = 2;
    char16_t key = u'7';
    form.FormKeyPress(key);
    EXPECT_EQ(form.focused, ui::idNoRounding) << "the selected item's";
}

TEST(FormHandlers, CommandLineChoosesTheMode) {
    // Neither the bare word nor the double dash counts as the switch.
    const FakeForm algebraic({u"rpn", u"--rpn"});
    EXPECT_FALSE(algebraic.rpnmode);
    EXPECT_EQ(algebraic.rpnMark, u"");
    EXPECT_EQ(algebraic.unit, u"15");

    // The switch is found behind an argument that means nothing, and the form's flag and the
    // calculator's own must agree.
    const FakeForm rpn({u"x", u"-RPN"});
    EXPECT_TRUE(rpn.rpnmode);
    EXPECT_TRUE(rpn.calculator()->rpnmode());
    EXPECT_EQ(rpn.rpnMark, u"RPN MODE");
}

} // namespace
