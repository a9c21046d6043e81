/*
 * Letters and key values are converted by their offset from a, so the enum must keep a to z
 * together and in alphabetical order. Names build on that: keyName tries the letters first and
 * spells out the rest.
 */
#include "ui/keys.h"

namespace movrelta::ui {

Key letterKey(char32_t letter) {
    if (letter >= U'a' && letter <= U'z') {
        // Lower case is folded first: 'c' (99) less 32 is 'C' (67), whose offset 2 gives Key::c.
        letter -= U'a' - U'A';
    }
    if (letter < U'A' || letter > U'Z') {
        return Key::none;
    }
    return static_cast<Key>(static_cast<int>(Key::a) + static_cast<int>(letter - U'A'));
}

char letterOf(Key key) {
    if (key < Key::a || key > Key::z) {
        return 0;
    }
    return static_cast<char>('A' + (static_cast<int>(key) - static_cast<int>(Key::a)));
}

std::string keyName(Key key) {
    if (const char letter = letterOf(key); letter != 0) {
        return std::string(1, letter);
    }
    switch (key) {
    case Key::comma:
        return ",";
    case Key::enter:
        return "Enter";
    case Key::tab:
        return "Tab";
    case Key::space:
        return "Space";
    case Key::backspace:
        return "Backspace";
    case Key::escape:
        return "Esc";
    case Key::del:
        return "Delete";
    case Key::left:
        return "Left";
    case Key::up:
        return "Up";
    case Key::right:
        return "Right";
    case Key::down:
        return "Down";
    case Key::home:
        return "Home";
    case Key::end:
        return "End";
    case Key::f1:
        return "F1";
    case Key::f2:
        return "F2";
    case Key::f10:
        return "F10";
    case Key::menu:
        return "Menu";
    // Key::none ends here, as would a key added to the enum without a case.
    default:
        return {};
    }
}

} // namespace movrelta::ui
