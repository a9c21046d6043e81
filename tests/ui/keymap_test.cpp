// The keys of the calculator window, as both windows hand them over: the
// preview's rules, the characters a key types, the unit field's rule and
// the whole dispatch over a form that records what it shows.
#include "ui/form.h"
#include "ui/keymap.h"
#include "worktime/errors.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace ui = movrelta::ui;
using ui::Command;
using ui::Focus;
using ui::Key;
using ui::KeyAction;
using ui::KeyEvent;
using ui::KeyPress;
using ui::KeyStep;
using ui::Modifiers;
using Action = KeyAction::Kind;
using Step = KeyStep::Kind;

// The braces are positional, in the order shift, ctrl, alt; reordering the members of Modifiers
// would silently change what these constants mean.
constexpr Modifiers none{};
constexpr Modifiers shift{true, false, false};
constexpr Modifiers ctrl{false, true, false};
constexpr Modifiers alt{false, false, true};
constexpr Modifiers ctrlShift{true, true, false};
constexpr Modifiers ctrlAlt{false, true, true};

TEST(KeyPreview, EveryRule) {
    struct Case {
        const char* name;
        KeyPress press;
        KeyAction wanted;
    };
    // Each action lists its kind, then the step, then the command, and leaves out what keeps its
    // default. An empty pair of braces is the default action, meaning that the preview claims
    // nothing and the key goes on its usual way. The same key appears under several kinds of focus
    // because the focus, as much as the key, decides the outcome.
    const std::vector<Case> cases{
        {"Enter on a clicked button clicks it again",
         {Key::enter, none, Focus::pushButton},
         {Action::click}},
        {"Enter on the rounding item types Enter", {Key::enter, none, Focus::radio}, {}},
        {"Shift+Enter on a button types Enter", {Key::enter, shift, Focus::pushButton}, {}},
        {"Ctrl+Enter is Enter, not a line feed",
         {Key::enter, ctrl, Focus::pushButton},
         {Action::typeHere}},
        {"Tab goes to the one tab stop",
         {Key::tab, none, Focus::unitField},
         {Action::focusSelected}},
        {"Shift+Tab too", {Key::tab, shift, Focus::pushButton}, {Action::focusSelected}},
        {"Right on a button moves on",
         {Key::right, none, Focus::pushButton},
         {Action::moveFocus, 1}},
        {"Down on the rounding item moves on",
         {Key::down, none, Focus::radio},
         {Action::moveFocus, 1}},
        {"Left moves back", {Key::left, none, Focus::radio}, {Action::moveFocus, -1}},
        {"Up moves back, with any modifier",
         {Key::up, ctrlShift, Focus::other},
         {Action::moveFocus, -1}},
        {"arrows move the caret in the unit field", {Key::left, none, Focus::unitField}, {}},
        {"and in a display", {Key::right, none, Focus::display}, {}},
        {"and do nothing where no control of ours has the focus", {Key::up, none, Focus::none}, {}},
        {"Space on a button types a blank, presses nothing",
         {Key::space, none, Focus::pushButton},
         {Action::typeOnly}},
        {"Space on the rounding item selects nothing",
         {Key::space, none, Focus::radio},
         {Action::typeOnly}},
        {"Space in the unit field is the field's", {Key::space, none, Focus::unitField}, {}},
        {"Ctrl+C copies after the calculator sees its code",
         {Key::c, ctrl, Focus::pushButton},
         {Action::command, 0, Command::copy}},
        {"Ctrl+V pastes likewise",
         {Key::v, ctrl, Focus::display},
         {Action::command, 0, Command::paste}},
        {"Ctrl+C in the unit field is the field's", {Key::c, ctrl, Focus::unitField}, {}},
        {"Ctrl+V in the unit field is the field's", {Key::v, ctrl, Focus::unitField}, {}},
        {"Ctrl+T opens the tape",
         {Key::t, ctrl, Focus::unitField},
         {Action::command, 0, Command::tape}},
        {"Ctrl+P adds the result to the memory, also from the unit field",
         {Key::p, ctrl, Focus::unitField},
         {Action::command, 0, Command::memoryAdd}},
        {"Ctrl+Q subtracts it",
         {Key::q, ctrl, Focus::radio},
         {Action::command, 0, Command::memorySubtract}},
        {"Ctrl+L clears the memory",
         {Key::l, ctrl, Focus::pushButton},
         {Action::command, 0, Command::memoryClear}},
        {"Ctrl+, opens the settings",
         {Key::comma, ctrl, Focus::radio},
         {Action::command, 0, Command::settings}},
        {"F1 opens the key list",
         {Key::f1, none, Focus::radio},
         {Action::command, 0, Command::keyList}},
        {"Ctrl+F1 is no shortcut", {Key::f1, ctrl, Focus::radio}, {}},
        {"Ctrl+Shift+C is no shortcut", {Key::c, ctrlShift, Focus::radio}, {}},
        {"Ctrl+Alt+C is no shortcut", {Key::c, ctrlAlt, Focus::radio}, {}},
        {"a plain C key is left to make its character", {Key::c, none, Focus::radio}, {}},
        {"Shift+F10 opens the menu at the focused control",
         {Key::f10, shift, Focus::pushButton},
         {Action::openMenu}},
        {"the Menu key too", {Key::menu, none, Focus::radio}, {Action::openMenu}},
        {"also where no control has the focus", {Key::menu, none, Focus::none}, {Action::openMenu}},
        {"Shift+F10 in an edit box opens the box's own menu",
         {Key::f10, shift, Focus::unitField},
         {Action::editMenu}},
        {"the Menu key there is the box's to handle", {Key::menu, none, Focus::display}, {}},
        {"F10 alone opens nothing", {Key::f10, none, Focus::radio}, {}},
        {"nor Ctrl+Shift+F10", {Key::f10, ctrlShift, Focus::radio}, {}},
    };
    for (const Case& c : cases) {
        const KeyAction got = ui::previewKey(c.press);
        // The kind is compared as a number first, so that a failure prints two readable values;
        // the comparison of whole actions below also catches a wrong step or command under the
        // right kind.
        EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(c.wanted.kind)) << c.name;
        EXPECT_TRUE(got == c.wanted)
            << c.name << ": step " << got.step << ", command " << static_cast<int>(got.command);
    }
}

// The keyboard's context menu opens at the centre of the focused control,
// in the form's 96-DPI pixels; with no control of the form focused, at the
// form's centre.
TEST(KeyPreview, TheKeyboardsMenuOpensAtTheFocusedControlsCentre) {
    // Halves are rounded down: button 7 is 33 by 25 at 176,74, so its centre is 176 + 16 = 192 and
    // 74 + 12 = 86. Coordinates are the form's own, not the screen's.
    const struct {
        const char* name;
        ui::ControlId focused;
        ui::Point96 at;
    } cases[] = {
        {"a button (7, at 176,74 33x25)", ui::ControlId(ui::idBtn0 + 7), {192, 86}},
        {"the two rows high =", ui::idBtnent, {346, 164}},
        {"a rounding item", ui::idRoundUp, {66, 60}},
        {"the unit field, its own menu", ui::idEdit3, {76, 16}},
        {"no control of the form's", ui::noControl, {206, 98}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::keyboardMenuPoint(c.focused), c.at) << c.name;
    }
}

TEST(KeyPreview, TypedCharactersWhereTheToolkitGivesNone) {
    struct Case {
        const char* name;
        KeyPress press;
        std::u16string text; // the toolkit's
        std::u16string typed;
    };
    // Ctrl with a letter gives the letter's place in the alphabet, so V, the 22nd, is 0x16 and C
    // is 3, even where the toolkit attached a plain c. Alt alone silences a key, but Alt together
    // with Ctrl is how AltGr arrives and must keep its text. The literal with DEL in it is split
    // in two because a hex escape takes in every hex digit after it and would swallow the 2.
    const std::vector<Case> cases{
        {"a plain key types the toolkit's text", {Key::a, none}, u"a", u"a"},
        {"Alt with a key is a menu's key", {Key::a, alt}, u"a", u""},
        {"Alt+Enter types nothing either", {Key::enter, alt}, u"\r", u""},
        {"Alt+Backspace too", {Key::backspace, alt}, u"\b", u""},
        {"Ctrl+Alt (AltGr) types the toolkit's text", {Key::q, ctrlAlt}, u"@", u"@"},
        {"Backspace is 8", {Key::backspace, none}, u"", u"\b"},
        {"Ctrl+Backspace is 8 too", {Key::backspace, ctrl}, u"\x7f", u"\b"},
        {"Escape is 27", {Key::escape, none}, u"", u"\x1b"},
        {"Enter is 13", {Key::enter, none}, u"", u"\r"},
        {"Ctrl+Enter is 13, not a line feed", {Key::enter, ctrl}, u"\n", u"\r"},
        {"Tab types nothing", {Key::tab, shift}, u"\t", u""},
        {"Delete types nothing", {Key::del, none}, u"\x7f", u""},
        {"Ctrl with a letter its control code", {Key::v, ctrl}, u"", u"\x16"},
        {"whatever text the toolkit attaches", {Key::c, ctrl}, u"c", u"\x03"},
        {"with Shift too", {Key::a, ctrlShift}, u"", u"\x01"},
        {"Ctrl with a key that is no letter types the text", {Key::comma, ctrl}, u",", u","},
        {"DEL is dropped from any text",
         {Key::none, none},
         u"1\x7f"
         u"2",
         u"12"},
        {"a key with no text types nothing", {Key::f1, none}, u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::typedCharacters(c.press, c.text), c.typed) << c.name;
    }
}

TEST(KeyPreview, UnitFieldTakesTypedDigitsOnly) {
    struct Case {
        Modifiers mods;
        std::u16string text;
        bool refused;
    };
    // Ctrl alone is not refused even with a letter, since such keys are the field's own shortcuts,
    // while Ctrl+Alt types characters and is held to digits. Backspace and an empty text pass
    // because they type nothing into the field. One wrong character is enough to refuse a text, as
    // 1x shows.
    const std::vector<Case>
        cases{
            {none, u"7", false},      {none, u"a", true},      {shift, u"A", true},
            {alt, u"a", true},        {ctrlAlt, u"a", true},   {ctrl, u"a", false},
            {ctrlShift, u"A", false}, {none, u"\b", false},    {none, u"", false},
            {none, u"1x", true},      {none, u"\uff11", true}, // a full-width 1 is no digit
        };
    for (const Case& c : cases) {
        // The message gives the text's length and not the text, because a char16_t string cannot
        // be written to a narrow stream.
        EXPECT_EQ(ui::unitFieldRefuses(c.mods, c.text), c.refused)
            << "shift " << c.mods.shift << " ctrl " << c.mods.ctrl << " alt " << c.mods.alt
            << " text of " << c.text.size();
    }
}

// Text put into the unit field without a key press (a phone's keyboard,
// an input method's composition) goes in as typed digits would, or not at
// all: a line end or a tab is no digit there.
TEST(KeyPreview, UnitFieldTakesInputWithoutAKeyPressAsTypedDigits) {
    struct Case {
        std::u16string text;
        bool taken;
    };
    // This rule is stricter than unitFieldRefuses, which lets the control character of Backspace
    // through: here every character has to be a digit, so the tab in the last row costs the whole
    // text, its 1 included.
    const Case cases[] = {
        {u"5", true},       {u"305", true}, {u"x", false},   {u"1x", false},
        {u"\uff11", false}, {u"\n", false}, {u"1\t", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::unitFieldTakesInput(c.text), c.taken) << "text of " << c.text.size();
    }
}

// Every front end finds the focus's kind from the form's table; only the
// unit field keeps its own copy and paste.
TEST(KeyPreview, TheFocusIsTheKindOfItsControl) {
    struct Case {
        const char* control;
        Focus focus;
    };
    // The items of the rounding group count as radio, but the group around them is only other.
    // Form1 is the window itself, so it stands for no focused control.
    const Case cases[] = {
        {"btn7", Focus::pushButton},
        {"btnent", Focus::pushButton},
        {"RadioGroup1.item2", Focus::radio},
        {"Edit3", Focus::unitField},
        {"Edit1", Focus::display},
        {"Edit2", Focus::display},
        {"Label1", Focus::other},
        {"RadioGroup1", Focus::other},
        {"Form1", Focus::none},
    };
    for (const Case& c : cases) {
        const Focus focus = ui::focusOn(ui::controlNamed(c.control));
        EXPECT_EQ(focus, c.focus) << c.control;
        // Checked for each row, so the displays are covered as well: they are edit boxes, yet copy
        // and paste there remain the form's commands.
        EXPECT_EQ(ui::keepsOwnClipboard(focus), c.focus == Focus::unitField) << c.control;
    }
}

// A form that shows the entry and result, with the focus in the unit field
// or not, under a window whose error handler and commands only record.
class Window final : public movrelta::ui::FormHandlers, public ui::KeyHost {
public:
    // FormCreate() has to run here and not in the base constructor, where virtual calls would not
    // yet reach this class; the destructor mirrors it while the overrides can still be called.
    Window() : ui::FormHandlers({}) { FormCreate(); }
    ~Window() override { FormDestroy(); }

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The window plays both parts for dispatchKey: the form that receives characters and clicks,
    // and the host that runs handlers and commands.
    KeyStep send(const KeyEvent& event) { return ui::dispatchKey(event, *this, *this); }

    // Only the program's own Error is recorded, after which the caller carries on as if the
    // handler had returned. Any other exception passes through and fails the test, so a defect is
    // not mistaken for an expected message.
    void handle(const std::function<void()>& handler) override {
        try {
            handler();
        } catch (const movrelta::Error& e) {
            errors.push_back(e.message());
        }
    }
    // Each command with the entry as it was when it ran.
    void run(Command command) override { ran.push_back({command, entry}); }

    // The entry is copied when the command runs, which lets a test prove the order: a command that
    // ran before its key's characters would hold the older text. The defaulted comparison allows
    // whole lists to be compared.
    struct Ran {
        Command command;
        std::u16string entry;
        friend bool operator==(const Ran&, const Ran&) = default;
    };
    std::vector<Ran> ran;
    std::vector<std::u16string> errors;
    std::u16string result, entry, unit;
    // This answers the form's own question about the focus and is separate from the Focus that
    // each event carries. Nothing ties the two together, so a test about the unit field sets both.
    bool unitFocused = false;

private:
    void setControlText(ui::ControlId id, const std::u16string& text) override {
        if (id == ui::idEdit1) {
            result = text;
        } else if (id == ui::idEdit2) {
            entry = text;
        } else if (id == ui::idEdit3) {
            unit = text;
        }
    }
    // Answers with the unit whatever control is asked for, as that is the one text a test
    // supplies.
    std::u16string controlText(ui::ControlId) const override { return unit; }
    void setModeIndex(int index) override { mode_ = index; }
    int modeIndex() const override { return mode_; }
    ui::ControlId focusedControl() const override {
        return unitFocused ? ui::idEdit3 : ui::noControl;
    }
    void focusControl(ui::ControlId) override { unitFocused = false; }

    int mode_ = 0;
};

// A press as Qt hands it (with its text) and as Windows does (its
// characters follow as events of their own).
KeyEvent qtPress(Key key, Modifiers mods, Focus focus, std::u16string text) {
    // The text is present even when it is empty: an empty text says that the key types nothing,
    // whereas a missing one says that characters may still follow.
    return {KeyEvent::Kind::press, {key, mods, focus}, std::move(text)};
}
KeyEvent winPress(Key key, Modifiers mods, Focus focus) {
    // No text at all marks a press whose characters come later, so dispatchKey must not type for
    // it as it would for a Qt press.
    return {KeyEvent::Kind::press, {key, mods, focus}, std::nullopt};
}
KeyEvent winRelease(Key key, Focus focus) {
    return {KeyEvent::Kind::release, {key, none, focus}, std::nullopt};
}
KeyEvent winCharacter(char16_t c, Focus focus, Modifiers mods = none) {
    // A character event has no key of its own, only the character in the last field, so the rules
    // for keys cannot apply to it a second time.
    return {KeyEvent::Kind::character, {Key::none, mods, focus}, std::nullopt, c};
}
// The builders above give just the kind of focus; moving the focus or clicking a button also needs
// to know which control it is on.
KeyEvent on(KeyEvent event, ui::ControlId id) {
    return ui::withFocusOn(std::move(event), id);
}

const std::u16string zero = u"   0日   0時   0分  ";

TEST(KeyDispatch, EachWindowsWayThroughTheSameRules) {
    struct Case {
        const char* name;
        bool unitFocused;
        // One step is expected for each event, in the same order, so adding an event to a row
        // means adding its step too.
        std::vector<KeyEvent> events;
        // With pass the event stays with the toolkit, with used it is finished, and refuse keeps a
        // character out of the unit field. makeCharacters is expected only for the Space press
        // that comes without text.
        std::vector<Step> steps;
        std::u16string entry;
        std::vector<Window::Ran> ran;
    };
    // The point acts as the day key, so 2 and a point make two days; there are no trailing blanks
    // because the value was typed.
    const std::u16string twoDays = u"   2日   0時   0分";
    // The rows tell the two ways apart by their outcome. If a Windows press typed as well as its
    // character event, the 2 would be entered twice. In the Ctrl+Backspace row, 2 and 3 are typed,
    // 0x7f takes the 3 away and the point leaves two days. The F1 press is given a point as its
    // text, so the entry recorded with keyList is two days only if the character went in first.
    const std::vector<Case> cases{
        {"a typed key reaches the calculator",
         false,
         {qtPress(Key::none, none, Focus::pushButton, u"2"),
          qtPress(Key::none, none, Focus::radio, u".")},
         {Step::used, Step::used},
         twoDays,
         {}},
        {"a Windows press waits for its characters",
         false,
         {winPress(Key::none, none, Focus::pushButton), winCharacter(u'2', Focus::pushButton),
          winCharacter(u'.', Focus::radio)},
         {Step::pass, Step::used, Step::used},
         twoDays,
         {}},
        {"Ctrl+Backspace as Windows types it is Backspace",
         false,
         {winCharacter(u'2', Focus::radio), winCharacter(u'3', Focus::radio),
          winCharacter(0x7f, Focus::radio), winCharacter(u'.', Focus::radio)},
         {Step::used, Step::used, Step::used, Step::used},
         twoDays,
         {}},
        {"a command runs after the calculator has had the key's characters",
         false,
         {qtPress(Key::none, none, Focus::radio, u"2"), qtPress(Key::f1, none, Focus::radio, u".")},
         {Step::used, Step::used},
         twoDays,
         {{Command::keyList, twoDays}}},
        {"Ctrl+C copies on either window's press",
         false,
         {qtPress(Key::c, ctrl, Focus::pushButton, u"\x03"), winPress(Key::c, ctrl, Focus::radio)},
         {Step::used, Step::used},
         zero,
         {{Command::copy, zero}, {Command::copy, zero}}},
        {"Ctrl+V in the unit field is the field's paste",
         true,
         {qtPress(Key::v, ctrl, Focus::unitField, u"\x16"),
          winPress(Key::v, ctrl, Focus::unitField)},
         {Step::pass, Step::pass},
         zero,
         {}},
        {"Ctrl+T in the unit field opens the tape all the same",
         true,
         {qtPress(Key::t, ctrl, Focus::unitField, u"\x14")},
         {Step::used},
         zero,
         {{Command::tape, zero}}},
        {"the unit field takes typed digits, refuses the rest",
         true,
         {qtPress(Key::none, none, Focus::unitField, u"5"),
          qtPress(Key::a, none, Focus::unitField, u"a"),
          qtPress(Key::a, alt, Focus::unitField, u"a"),
          qtPress(Key::a, ctrl, Focus::unitField, u"\x01"), winCharacter(u'5', Focus::unitField),
          winCharacter(u'a', Focus::unitField), winCharacter(u'\b', Focus::unitField)},
         {Step::pass, Step::refuse, Step::refuse, Step::pass, Step::pass, Step::refuse, Step::pass},
         zero,
         {}},
        {"Space types a blank and presses nothing",
         false,
         {qtPress(Key::space, none, Focus::pushButton, u" "),
          winPress(Key::space, none, Focus::pushButton), winRelease(Key::space, Focus::pushButton),
          winRelease(Key::space, Focus::unitField)},
         {Step::used, Step::makeCharacters, Step::used, Step::pass},
         zero,
         {}},
        {"what only the toolkit can do types nothing",
         false,
         {qtPress(Key::enter, none, Focus::pushButton, u"\r"),
          qtPress(Key::tab, none, Focus::pushButton, u"\t"),
          qtPress(Key::right, none, Focus::pushButton, u""),
          qtPress(Key::f10, shift, Focus::radio, u""),
          qtPress(Key::f10, shift, Focus::display, u"")},
         {Step::used, Step::focus, Step::pass, Step::openMenu, Step::editMenu},
         zero,
         {}},
        {"an input method's composition never reaches the calculator",
         true,
         {[] {
              KeyEvent e = qtPress(Key::none, none, Focus::unitField, u"5");
              // While composing, even a plain digit is passed on unexamined; the finished text is
              // judged by unitFieldTakesInput instead.
              e.composing = true;
              return e;
          }(),
          [] {
              KeyEvent e = winPress(Key::c, ctrl, Focus::radio);
              // Without this flag the same press would run the copy command, as the Ctrl+C row
              // shows.
              e.composing = true;
              return e;
          }()},
         {Step::pass, Step::pass},
         zero,
         {}},
        {"a key with nothing to type is the control's",
         false,
         {qtPress(Key::f2, none, Focus::radio, u""), winPress(Key::f2, none, Focus::radio)},
         {Step::pass, Step::pass},
         zero,
         {}},
    };
    for (const Case& c : cases) {
        // A new window for each row keeps entries, commands and errors of one row out of the next.
        Window window;
        window.unit = u"15";
        window.unitFocused = c.unitFocused;
        std::vector<Step> steps;
        for (const KeyEvent& event : c.events) {
            steps.push_back(window.send(event).kind);
        }
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_EQ(window.entry, c.entry) << c.name;
        EXPECT_EQ(window.ran, c.ran) << c.name;
        // handle() swallows errors into this list, so a handler that failed would otherwise show
        // only through its side effects.
        EXPECT_TRUE(window.errors.empty()) << c.name;
    }
}

// A focus step names its control and its direction: Tab the selected
// rounding item, the arrows the next control along the tab order, none
// where the focus is on no control of the order; Enter on a button clicks
// it; Ctrl+Enter ends the sum.
TEST(KeyDispatch, StepsCarryWhatTheToolkitNeeds) {
    Window window;
    window.unit = u"15";
    const ui::ControlId seven = ui::ControlId(ui::idBtn0 + 7);
    // idBtnd and idRoundDown are neighbours in the order: one step back from the one and one step
    // on from the other lead to each other.
    EXPECT_EQ(window.send(on(qtPress(Key::up, none, Focus::radio, u""), ui::idRoundDown)),
              (KeyStep{Step::focus, -1, ui::idBtnd}));
    EXPECT_EQ(window.send(on(winPress(Key::right, none, Focus::radio), ui::idBtnd)),
              (KeyStep{Step::focus, 1, ui::idRoundDown}));
    // Tab and Shift+Tab name the same control, the selected rounding item, and differ only in the
    // direction they report.
    EXPECT_EQ(window.send(on(winPress(Key::tab, none, Focus::pushButton), seven)),
              (KeyStep{Step::focus, 1, ui::idRoundDown}));
    EXPECT_EQ(window.send(on(qtPress(Key::tab, shift, Focus::unitField, u"\t"), ui::idEdit3)),
              (KeyStep{Step::focus, -1, ui::idRoundDown}));
    EXPECT_EQ(window.send(on(winPress(Key::down, none, Focus::other), ui::idLabel1)), KeyStep{});
    // The event names button 7, so Enter enters a 7 and ends no sum. In the table above, the same
    // key without a control leaves the entry at zero.
    EXPECT_EQ(window.send(on(qtPress(Key::enter, none, Focus::pushButton, u"\r"), seven)),
              KeyStep{Step::used});
    EXPECT_EQ(window.entry, u"   0日   0時   0分    7");
    // Takes away the 7 that the click entered, so that the entry becomes 2 days and not 72.
    window.send(winCharacter(u'\b', Focus::radio));
    window.send(winCharacter(u'2', Focus::radio));
    window.send(winCharacter(u'.', Focus::radio));
    // No character event follows this press, so the result can come only from the press itself. It
    // needs Ctrl because a plain Enter is the one that clicks a focused button.
    window.send(winPress(Key::enter, ctrl, Focus::radio));
    EXPECT_EQ(window.result, u"   2日   0時   0分  ");
}

// A character that fails is used up, its error shown once, and a
// command's key still runs its command.
TEST(KeyDispatch, AFailingCharacterIsUsedUp) {
    Window window;
    // The empty unit is what makes the plus and the equals sign fail with an Error; the other
    // tests here set 15 for that reason.
    window.unit = u"";
    EXPECT_EQ(window.send(qtPress(Key::none, none, Focus::pushButton, u"+")).kind, Step::used);
    EXPECT_EQ(window.send(winCharacter(u'+', Focus::radio)).kind, Step::used);
    // F1 is given an equals sign as its text, so that one key both fails as a character and has a
    // command to run.
    EXPECT_EQ(window.send(qtPress(Key::f1, none, Focus::radio, u"=")).kind, Step::used);
    // Three failing events leave three errors, so none is lost and none is reported twice, whether
    // the character came with its press or by itself.
    EXPECT_EQ(window.errors.size(), 3U);
    EXPECT_EQ(window.ran, (std::vector<Window::Ran>{{Command::keyList, zero}}));
}

} // namespace
