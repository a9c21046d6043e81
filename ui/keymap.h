// What the calculator window does with a key before the focused control
// sees it. Each window turns its toolkit's key event into a KeyEvent (the
// key in ui/keys.h's words, the modifiers, the kind of control that has
// the focus, and the text the toolkit attaches) and hands it to
// dispatchKey, which runs the whole order: the preview's decision (the
// commands' keys of ui/commands.h, Enter on a button, the arrow keys, Tab,
// Space, the menu's keys), then each character the key types to the form's
// key-press handler, then the command; a click of the focused button goes
// to the form's click handler. What is left is a step only the toolkit can
// take (move the focus, open a menu, let the control have the key or
// refuse it), which dispatchKey returns.
#pragma once

#include "ui/commands.h"
#include "ui/keys.h"
#include "ui/layout.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace movrelta::ui {

class FormHandlers;

// The kind of control that has the keyboard focus.
enum class Focus { none, pushButton, radio, unitField, display, other };

// The focus the form's `control` gives; none for no control of the form.
Focus focusOn(const Control* control);

// Whether the control with the focus copies and pastes its own text (the
// unit field's) rather than the calculator's result and entry.
bool keepsOwnClipboard(Focus focus);

struct KeyPress {
    Key key = Key::none;
    Modifiers mods;
    Focus focus = Focus::other;
};

// The preview's decision on a key press, before any character is typed.
struct KeyAction {
    enum class Kind {
        pass,          // nothing of its own: its characters are typed as usual
        click,         // click the focused push button
        focusSelected, // the focus to the selected rounding item
        moveFocus,     // the focus `step` controls along the tab order
        typeOnly,      // its characters are typed, but the control sees no key
        typeHere,      // its characters are typed here, not as the toolkit makes them
        command,       // its characters are typed, then `command` runs
        openMenu,      // the context menu, beside the focused control
        editMenu,      // the focused edit box's own menu
    };
    Kind kind = Kind::pass;
    int step = 0;
    Command command = Command::copy;

    friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

KeyAction previewKey(const KeyPress& press);

// The characters a key press types as the form's key-press handler sees
// them, `text` being what the toolkit makes of the key (empty where it
// makes nothing): Alt with a key types nothing (a menu's key), Backspace,
// Escape and Enter their codes 8, 27 and 13 with any other modifier, Tab
// and Delete nothing, Ctrl with a letter its control code (Ctrl+V is 22),
// anything else the toolkit's text without DEL.
std::u16string typedCharacters(const KeyPress& press, std::u16string_view text);

// Whether the unit field refuses what a key types: it takes typed digits
// and control codes only (its editing keys), with any modifiers but Ctrl
// and Ctrl+Shift alone, which are its shortcuts. Pasted or dropped text is
// not typed and goes in as it is.
bool unitFieldRefuses(Modifiers mods, std::u16string_view text);
// Whether the unit field takes `text` put into it without a key press
// the window saw (a phone's keyboard, an input method's composition):
// digits only, as it takes typed keys; a full-width digit is none.
bool unitFieldTakesInput(std::u16string_view text);

// One key event of the calculator window.
struct KeyEvent {
    enum class Kind {
        press,     // a key went down
        release,   // a key went up
        character, // a character on its own, made by the toolkit from a press
    };
    Kind kind = Kind::press;
    KeyPress press;
    // A press: the text the toolkit attaches to it; none where the toolkit
    // makes the characters later, as character events of their own.
    std::optional<std::u16string> text;
    // A character event: the character.
    char16_t character = 0;
    // The form's control with the focus; none where no control of the
    // form's has it.
    ControlId control = noControl;
    // The key goes to an input method's composition, which the calculator
    // never sees as keys: the control has it as usual.
    bool composing = false;
};

// `event` with the focus on the form's control `id` (none: on no control
// of the form's): the control and the kind of focus it gives.
KeyEvent withFocusOn(KeyEvent event, ControlId id);

// What is left for the toolkit.
struct KeyStep {
    enum class Kind {
        pass,  // the focused control has the key as usual
        used,  // nothing more: no control sees it
        focus, // the focus to `target`, forwards along the tab order (`step` 1) or back (-1)
        makeCharacters, // make the key's characters (character events), the control sees no key
        refuse,         // the unit field must not take what the key types
        openMenu,       // the context menu, beside the focused control
        editMenu,       // the focused edit box's own menu
    };
    Kind kind = Kind::pass;
    int step = 0;
    ControlId target = noControl;

    friend bool operator==(const KeyStep&, const KeyStep&) = default;
};

// Where a context menu the keyboard asks for opens (KeyStep::openMenu,
// and an edit box's own menu, KeyStep::editMenu): at the centre of the
// form's control `focused`, in the layout's 96-DPI client pixels
// (ui/layout.h), which each window maps to its own; at the centre of the
// form when no control of its has the focus. A menu asked for by the
// keyboard belongs at the current selection, which on a button, a
// rounding item or a field is the control itself.
struct Point96 {
    int x = 0;
    int y = 0;

    friend bool operator==(const Point96&, const Point96&) = default;
};
Point96 keyboardMenuPoint(ControlId focused);

// What the window lends the dispatch.
class KeyHost {
public:
    // Runs `handler` through the window's one error handler: a failure is
    // shown and ends that handler only.
    virtual void handle(const std::function<void()>& handler) = 0;
    // Runs `command` (ui/commands.h); called inside handle().
    virtual void run(Command command) = 0;

protected:
    ~KeyHost() = default;
};

// The key's whole way through the calculator window; returns what only
// the toolkit can do. A character that fails in the calculator is used up
// all the same; a command's key runs its command even so.
KeyStep dispatchKey(const KeyEvent& event, FormHandlers& form, KeyHost& host);

} // namespace movrelta::ui
