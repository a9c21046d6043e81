// The keys of the keyboard in the shared layer's own words, whatever a
// toolkit calls them: each window turns its toolkit's key into one of
// these at its edge, and the key preview (ui/keymap.h), the commands'
// bindings (ui/commands.h) and the key list read only these.
#pragma once

#include <string>

namespace movrelta::ui {

enum class Key {
    none, // a key the shared rules never look at
    // clang-format off
    a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
    // clang-format on
    comma,
    enter,
    tab, // Shift+Tab included
    space,
    backspace,
    escape,
    del,
    left,
    up,
    right,
    down,
    home,
    end,
    f1,
    f2,
    f10,
    menu, // the key that opens the context menu
};

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;

    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

// The letter key for 'A' … 'Z' or 'a' … 'z'; none for any other character.
Key letterKey(char32_t letter);
// The capital a letter key stands for; 0 for a key that is no letter.
char letterOf(Key key);

// The key as a menu or the key list writes it: "C", ",", "F1"; empty for
// none.
std::string keyName(Key key);

} // namespace movrelta::ui
