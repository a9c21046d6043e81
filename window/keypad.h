// The keypad, described once: each button's member, name, caption, place,
// tag, click handler and the key that does the same (its tooltip). TForm1 builds every button from
// this table.
#pragma once

#include <QPushButton>
#include <array>

namespace movrelta {

class TForm1;

struct KeypadKey {
    QPushButton* TForm1::*control;
    const char* name;
    const char16_t* caption;
    int left;
    int top;
    int width;
    int height;
    int tag;
    void (TForm1::*onClick)(QPushButton* Sender);
    const char16_t* keyName;
};

extern const std::array<KeypadKey, 22> keypad;

} // namespace movrelta
