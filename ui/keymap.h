// What the key preview does with a key message before the focused control
// sees it, as a table from (message, key, modifiers, focused control) to an
// action: the commands' keys (ui/commands.h) after the calculator has seen
// the key's character, Enter on a button, the arrow keys, Tab and Space.
// The Windows window hands it every key message and carries the actions
// out. The Linux window hands it Qt's key presses for Enter, Tab, Space and
// the arrow keys; Qt gives the characters with each press, and the context
// menu finds the commands' keys in the same command table.
#pragma once

#include "ui/commands.h"

namespace movrelta::ui {

// The Windows virtual-key codes the preview looks at.
namespace vk {
inline constexpr unsigned tab = 0x09;
inline constexpr unsigned enter = 0x0D;
inline constexpr unsigned space = 0x20;
inline constexpr unsigned left = 0x25;
inline constexpr unsigned up = 0x26;
inline constexpr unsigned right = 0x27;
inline constexpr unsigned down = 0x28;
inline constexpr unsigned f1 = 0x70;
inline constexpr unsigned comma = 0xBC; // VK_OEM_COMMA
} // namespace vk

// The kind of control that has the keyboard focus.
enum class Focus { none, pushButton, radio, unitField, display, other };

struct KeyMessage {
    enum class Kind { keyDown, keyUp, character };
    Kind kind;
    // The virtual-key code (keyDown, keyUp) or the character (character).
    unsigned code;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    Focus focus = Focus::other;
};

struct KeyAction {
    enum class Kind {
        pass,          // on to the focused control as usual
        click,         // click the focused push button
        focusSelected, // the focus to the selected rounding item
        moveFocus,     // the focus `step` controls along the tab order
        typeOnly,      // make its character, but the control sees no key
        swallow,       // nothing sees it
        keyPress,      // `typed` to the window's key-press handler
        command,       // `typed` to the key-press handler (unless 0), then `command`
    };
    Kind kind = Kind::pass;
    int step = 0;
    char16_t typed = 0;
    int command = 0;

    friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

KeyAction previewKey(const KeyMessage& message);

// The character a key press types where the toolkit gives only the key (a
// browser): `code` the virtual-key code, `character` the key's own text
// (0 for none). Backspace, Enter and Escape type their codes, Ctrl with a
// letter its control code, a key with Alt or another Ctrl key nothing.
char32_t typedCharacter(unsigned code, char32_t character, bool ctrl, bool alt);

// The unit field takes typed digits only (pasted text as it is); the
// control codes of its editing keys are its own.
bool unitFieldTakes(char32_t typed);

} // namespace movrelta::ui
