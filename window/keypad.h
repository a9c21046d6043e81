// The keypad, described once: each button's member, name, caption, place,
// tag and click handler. TForm1 builds every button from this table.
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
};

extern const std::array<KeypadKey, 22> keypad;

} // namespace movrelta
