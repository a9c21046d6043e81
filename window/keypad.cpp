#include "window/keypad.h"

#include "window/form1.h"

namespace movrelta {

// Rows at 74, 105, 136 and 167; "=" is two rows high and "0" two columns
// wide. The day, hour and minute buttons tell their part by tag.
const std::array<KeypadKey, 22> keypad{{
    {&TForm1::Button1, "Button1", u"M", 120, 74, 33, 25, 0, &TForm1::Button2Click, u"m"},
    {&TForm1::Button2, "Button2", u"R", 120, 105, 33, 25, 0, &TForm1::Button2Click, u"r"},
    {&TForm1::btn7, "btn7", u"7", 176, 74, 33, 25, 0, &TForm1::btn0Click, u"7"},
    {&TForm1::btn8, "btn8", u"8", 215, 74, 33, 25, 0, &TForm1::btn0Click, u"8"},
    {&TForm1::btn9, "btn9", u"9", 254, 74, 33, 25, 0, &TForm1::btn0Click, u"9"},
    {&TForm1::Button3, "Button3", u"BS", 293, 74, 33, 25, 0, &TForm1::Button3Click, u"Backspace"},
    {&TForm1::btnac, "btnac", u"AC", 332, 74, 29, 25, 0, &TForm1::Button2Click, u"a"},
    {&TForm1::btnd, "btnd", u"日", 367, 74, 34, 25, 1000, &TForm1::btnmClick, u"キーなし"},
    {&TForm1::btn4, "btn4", u"4", 176, 105, 33, 25, 0, &TForm1::btn0Click, u"4"},
    {&TForm1::btn5, "btn5", u"5", 215, 105, 33, 25, 0, &TForm1::btn0Click, u"5"},
    {&TForm1::btn6, "btn6", u"6", 254, 105, 33, 25, 0, &TForm1::btn0Click, u"6"},
    {&TForm1::btnc, "btnc", u"C", 332, 105, 29, 25, 0, &TForm1::Button2Click, u"c"},
    {&TForm1::btnh, "btnh", u"時", 367, 105, 34, 25, 1001, &TForm1::btnmClick, u"キーなし"},
    {&TForm1::btn1, "btn1", u"1", 176, 136, 33, 25, 0, &TForm1::btn0Click, u"1"},
    {&TForm1::btn2, "btn2", u"2", 215, 136, 33, 25, 0, &TForm1::btn0Click, u"2"},
    {&TForm1::btn3, "btn3", u"3", 254, 136, 33, 25, 0, &TForm1::btn0Click, u"3"},
    {&TForm1::btnminus, "btnminus", u"-", 293, 136, 33, 25, 0, &TForm1::btn0Click, u"-"},
    {&TForm1::btnent, "btnent", u"=", 332, 136, 29, 56, 0, &TForm1::btn0Click, u"Enter"},
    {&TForm1::btnm, "btnm", u"分", 367, 136, 34, 25, 1002, &TForm1::btnmClick, u"キーなし"},
    {&TForm1::btn0, "btn0", u"0", 176, 167, 72, 25, 0, &TForm1::btn0Click, u"0"},
    {&TForm1::btndot, "btndot", u".", 254, 167, 33, 25, 0, &TForm1::btn0Click, u"."},
    {&TForm1::btnplus, "btnplus", u"+", 293, 167, 33, 25, 0, &TForm1::btn0Click, u"+"},
}};

} // namespace movrelta
