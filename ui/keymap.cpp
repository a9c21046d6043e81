#include "ui/keymap.h"

namespace movrelta::ui {

namespace {

using Kind = KeyAction::Kind;

bool inEdit(Focus focus) {
    return focus == Focus::unitField || focus == Focus::display;
}

Key keyOf(unsigned code) {
    switch (code) {
    case 'C':
        return Key::c;
    case 'V':
        return Key::v;
    case 'T':
        return Key::t;
    case 'K':
        return Key::k;
    case vk::comma:
        return Key::comma;
    case vk::f1:
        return Key::f1;
    default:
        return Key::none;
    }
}

// The commands' keys act after the calculator has seen the key's
// character, exactly as it would without them (Ctrl with a letter types
// its control code: Ctrl+C is 3). Ctrl+C and Ctrl+V keep their usual
// meaning in the unit field.
KeyAction shortcut(const KeyMessage& m) {
    if (m.alt || m.shift) {
        return {};
    }
    const MenuCommand* item = commandForKey({m.ctrl, keyOf(m.code)});
    if (item == nullptr || (item->fieldKeepsKey && m.focus == Focus::unitField)) {
        return {};
    }
    const bool letter = m.code >= 'A' && m.code <= 'Z';
    const char16_t typed = m.ctrl && letter ? static_cast<char16_t>(m.code - 'A' + 1) : 0;
    return {Kind::command, 0, typed, item->id};
}

KeyAction keyDown(const KeyMessage& m) {
    if (const KeyAction action = shortcut(m); action.kind != Kind::pass) {
        return action;
    }
    switch (m.code) {
    case vk::enter:
        if (!m.shift && !m.ctrl && !m.alt && m.focus == Focus::pushButton) {
            // Enter on a focused push button clicks it instead of typing a code.
            return {Kind::click};
        }
        if (m.ctrl && !m.alt) {
            // Ctrl+Enter would type a line feed on Windows; Enter it is.
            return {Kind::keyPress, 0, u'\r'};
        }
        return {};
    case vk::tab:
        // The one tab stop is the selected rounding item.
        return {Kind::focusSelected};
    case vk::left:
    case vk::up:
    case vk::right:
    case vk::down:
        // The arrow keys move the caret in an edit box; on any other control
        // they move the focus along the tab order.
        if (inEdit(m.focus) || m.focus == Focus::none) {
            return {};
        }
        return {Kind::moveFocus, m.code == vk::left || m.code == vk::up ? -1 : 1};
    case vk::space:
        // Space never presses a focused button or item: it types a blank.
        return inEdit(m.focus) ? KeyAction{} : KeyAction{Kind::typeOnly};
    default:
        return {};
    }
}

} // namespace

KeyAction previewKey(const KeyMessage& m) {
    switch (m.kind) {
    case KeyMessage::Kind::keyDown:
        return keyDown(m);
    case KeyMessage::Kind::keyUp:
        return m.code == vk::space && !inEdit(m.focus) ? KeyAction{Kind::swallow} : KeyAction{};
    case KeyMessage::Kind::character:
        // Ctrl+Backspace is Backspace, as in the Linux window (Windows
        // makes it the code 127).
        if (m.code == 0x7f) {
            return {Kind::keyPress, 0, char16_t{8}};
        }
        return {Kind::keyPress, 0, static_cast<char16_t>(m.code)};
    }
    return {};
}

char32_t typedCharacter(unsigned code, char32_t character, bool ctrl, bool alt) {
    if (alt) {
        return 0;
    }
    if (ctrl) {
        return code >= 'A' && code <= 'Z' ? code - 'A' + 1 : 0;
    }
    switch (code) {
    case 0x08: // Backspace
    case 0x0D: // Enter
    case 0x1B: // Escape
        return code;
    default:
        return character;
    }
}

bool unitFieldTakes(char32_t typed) {
    return (typed >= U'0' && typed <= U'9') || typed < 0x20;
}

} // namespace movrelta::ui
