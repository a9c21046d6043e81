#include "ui/keymap.h"

#include "calc/calculator.h"
#include "ui/form.h"

#include <algorithm>

namespace movrelta::ui {

namespace {

using Kind = KeyAction::Kind;

// DEL, which Windows types for Ctrl+Backspace and no key means here.
constexpr char16_t deleteCode = 0x7f;

bool inEdit(Focus focus) {
    return focus == Focus::unitField || focus == Focus::display;
}

// The commands' keys act after the calculator has seen the key's
// character, exactly as it would without them. Ctrl+C and Ctrl+V keep
// their usual meaning in the unit field.
std::optional<KeyAction> shortcut(const KeyPress& p) {
    if (p.mods.alt || p.mods.shift) {
        return std::nullopt;
    }
    const MenuCommand* item = commandForKey({p.mods.ctrl, p.key});
    if (item == nullptr || (item->fieldKeepsKey && keepsOwnClipboard(p.focus))) {
        return std::nullopt;
    }
    return KeyAction{Kind::command, 0, item->command};
}

bool isDigitOrControl(char16_t c) {
    return (c >= u'0' && c <= u'9') || c < 0x20 || c == deleteCode;
}

} // namespace

Focus focusOn(const Control* control) {
    if (control == nullptr) {
        return Focus::none;
    }
    switch (control->kind) {
    case ControlKind::button:
        return Focus::pushButton;
    case ControlKind::radio:
        return Focus::radio;
    case ControlKind::unitField:
        return Focus::unitField;
    case ControlKind::display:
        return Focus::display;
    case ControlKind::label:
    case ControlKind::groupBox:
        break;
    }
    return Focus::other;
}

bool keepsOwnClipboard(Focus focus) {
    return focus == Focus::unitField;
}

KeyAction previewKey(const KeyPress& p) {
    if (const std::optional<KeyAction> action = shortcut(p)) {
        return *action;
    }
    const bool plain = !p.mods.shift && !p.mods.ctrl && !p.mods.alt;
    switch (p.key) {
    case Key::f10:
    case Key::menu:
        if (p.key == Key::f10 && !(p.mods == Modifiers{true, false, false})) {
            return {};
        }
        // An edit box keeps its own menu, as it does for a right click;
        // the Menu key asks for it by itself.
        if (inEdit(p.focus)) {
            return p.key == Key::f10 ? KeyAction{Kind::editMenu} : KeyAction{};
        }
        return {Kind::openMenu};
    case Key::enter:
        if (plain && p.focus == Focus::pushButton) {
            // Enter on a focused push button clicks it instead of typing a code.
            return {Kind::click};
        }
        if (p.mods.ctrl && !p.mods.alt) {
            // Ctrl+Enter would type a line feed on Windows; Enter it is.
            return {Kind::typeHere};
        }
        return {};
    case Key::tab:
        // The one tab stop is the selected rounding item.
        return {Kind::focusSelected};
    case Key::left:
    case Key::up:
    case Key::right:
    case Key::down:
        // The arrow keys move the caret in an edit box; on any other control
        // they move the focus along the tab order.
        if (inEdit(p.focus) || p.focus == Focus::none) {
            return {};
        }
        return {Kind::moveFocus, p.key == Key::left || p.key == Key::up ? -1 : 1};
    case Key::space:
        // Space never presses a focused button or item: it types a blank.
        return inEdit(p.focus) ? KeyAction{} : KeyAction{Kind::typeOnly};
    default:
        return {};
    }
}

std::u16string typedCharacters(const KeyPress& p, std::u16string_view text) {
    if (p.mods.alt && !p.mods.ctrl) {
        return {}; // Alt with a key is a menu shortcut, not typing: Enter and Backspace too
    }
    switch (p.key) {
    case Key::backspace:
        return {key::backspace};
    case Key::escape:
        return {key::escape};
    case Key::enter:
        return {key::enter};
    case Key::tab:
    case Key::del:
        return {};
    default:
        break;
    }
    if (const char letter = letterOf(p.key); letter != 0 && p.mods.ctrl && !p.mods.alt) {
        return {static_cast<char16_t>(letter - 'A' + 1)};
    }
    std::u16string typed(text);
    typed.erase(std::remove(typed.begin(), typed.end(), deleteCode), typed.end());
    return typed;
}

bool unitFieldRefuses(Modifiers mods, std::u16string_view text) {
    if (mods.ctrl && !mods.alt) {
        return false;
    }
    return !std::all_of(text.begin(), text.end(), isDigitOrControl);
}

bool unitFieldTakesInput(std::u16string_view text) {
    const bool control = std::any_of(text.begin(), text.end(), [](char16_t c) { return c < 0x20; });
    return !control && !unitFieldRefuses({}, text);
}

Point96 keyboardMenuPoint(ControlId focused) {
    const Control* control = findControl(focused);
    if (control == nullptr) {
        return {clientWidth / 2, clientHeight / 2};
    }
    const Rect96& r = control->rect;
    return {r.left + r.width / 2, r.top + r.height / 2};
}

KeyEvent withFocusOn(KeyEvent event, ControlId id) {
    event.control = id;
    event.press.focus = focusOn(findControl(id));
    return event;
}

KeyStep dispatchKey(const KeyEvent& event, FormHandlers& form, KeyHost& host) {
    using Step = KeyStep::Kind;
    const KeyPress& p = event.press;
    // Hands `c` to the key-press handler; true when it leaves it to the
    // focused control. A character that fails is used up.
    const auto keyPress = [&](char16_t c) {
        bool left = false;
        host.handle([&] {
            form.FormKeyPress(c);
            left = c != key::none;
        });
        return left;
    };

    if (event.composing) {
        return {};
    }
    switch (event.kind) {
    case KeyEvent::Kind::release:
        // Releasing Space would click the button or item it was pressed on.
        return p.key == Key::space && !inEdit(p.focus) ? KeyStep{Step::used} : KeyStep{};
    case KeyEvent::Kind::character: {
        // Ctrl+Backspace is Backspace (Windows makes it the code 127).
        const char16_t c = event.character == deleteCode ? key::backspace : event.character;
        if (!keyPress(c)) {
            return {Step::used};
        }
        const bool refused = p.focus == Focus::unitField && unitFieldRefuses(p.mods, {&c, 1});
        return {refused ? Step::refuse : Step::pass};
    }
    case KeyEvent::Kind::press:
        break;
    }

    const KeyAction action = previewKey(p);
    switch (action.kind) {
    case Kind::click:
        host.handle([&] { form.click(event.control); });
        return {Step::used};
    case Kind::focusSelected:
        return {Step::focus, p.mods.shift ? -1 : 1, roundingItemToFocus(form.modeIndex())};
    case Kind::moveFocus: {
        const ControlId to = focusAlongTabOrder(event.control, action.step, form.modeIndex());
        return to == noControl ? KeyStep{} : KeyStep{Step::focus, action.step, to};
    }
    case Kind::openMenu:
        return {Step::openMenu};
    case Kind::editMenu:
        return {Step::editMenu};
    default:
        break;
    }

    // Where the toolkit makes the characters later, only a command's key
    // and Ctrl+Enter type here: the press itself goes no further.
    std::u16string typed;
    if (event.text) {
        typed = typedCharacters(p, *event.text);
    } else if (action.kind == Kind::command || action.kind == Kind::typeHere) {
        typed = typedCharacters(p, {});
    }
    bool left = typed.empty();
    for (const char16_t c : typed) {
        left = keyPress(c);
    }
    if (action.kind == Kind::command) {
        host.handle([&] { host.run(action.command); });
        return {Step::used};
    }
    if (!left) {
        return {Step::used};
    }
    if (!event.text) {
        return {action.kind == Kind::typeOnly ? Step::makeCharacters : Step::pass};
    }
    if (p.focus == Focus::unitField) {
        // With any modifiers: Alt+A would type "a".
        return {unitFieldRefuses(p.mods, *event.text) ? Step::refuse : Step::pass};
    }
    return {action.kind == Kind::typeOnly ? Step::used : Step::pass};
}

} // namespace movrelta::ui
