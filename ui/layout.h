// The calculator window's form, described once: every control's kind,
// rectangle in 96-DPI client pixels, caption, tag, font, tooltip and its
// place in the tab order. Both windows build their controls from this
// table, in its order (which is also the z-order: Edit3 comes after the
// rounding group, so it lies above the group's frame). The IDs are the
// Windows window's control IDs (GetDlgCtrlID), which a test program finds
// the controls by; texts are UTF-8.
#pragma once

#include "worktime/worktime.h"

#include <array>
#include <span>
#include <string_view>

namespace movrelta::ui {

// Client area at 96 DPI.
inline constexpr int clientWidth = 413;
inline constexpr int clientHeight = 196;

enum ControlId : int {
    idEdit1 = 101,       // result display, read only
    idEdit2 = 102,       // entry display, read only
    idEdit3 = 103,       // rounding unit, digits only, right-aligned
    idLabel1 = 111,      // memory mark
    idLabel2 = 112,      // operator mark
    idLabel3 = 113,      // mode mark ("RPN MODE")
    idRadioGroup1 = 120, // the rounding group's frame
    idRoundDown = 121,   // its items, in the order of the rounding modes
    idRoundUp = 122,
    idNoRounding = 123,
    // The keypad.
    idBtn0 = 200, // btn0 ... btn9 are idBtn0 + digit
    idBtndot = 210,
    idBtnplus = 211,
    idBtnminus = 212,
    idBtnent = 213,
    idBtnc = 214,
    idBtnac = 215,
    idButton2 = 216, // R
    idButton1 = 217, // M
    idBtnm = 218,    // 分
    idBtnh = 219,    // 時
    idBtnd = 220,    // 日
    idButton3 = 221, // BS
};

struct Rect96 {
    int left;
    int top;
    int width;
    int height;
};

enum class ControlKind { label, display, unitField, groupBox, radio, button };

// What a keypad button does when clicked: the form handler it runs
// (FormHandlers::click in ui/form.h).
enum class ClickHandler { none, btn0Click, btnmClick, Button2Click, Button3Click };

// The fonts the form asks for. A caption written in Japanese alone is drawn
// by the font that has its glyphs where the platform needs one of its own.
enum class FontRole { caption, japaneseCaption, display, unit };

struct FontSpec {
    // The families asked for, the classic Windows one first, then free fonts
    // that fill the same role.
    std::span<const std::string_view> families;
    // The em height at 96 DPI.
    int pixels;
};

// The captions: a small Latin sans, 8 pt Tahoma (11 pixels). The displays
// and the unit field: a fixed-pitch Japanese Gothic in which 日, 時 and 分
// are exactly two digits wide, so that the display texts' fields line up.
inline constexpr std::array<std::string_view, 3> captionFamilies{"Tahoma", "DejaVu Sans",
                                                                 "IPAGothic"};
inline constexpr std::array<std::string_view, 5> gothicFamilies{
    "ＭＳ ゴシック", "MS Gothic", "IPAGothic", "VL Gothic", "Noto Sans Mono CJK JP"};

constexpr FontSpec fontOf(FontRole role) {
    switch (role) {
    case FontRole::display:
        return {gothicFamilies, 19};
    case FontRole::unit:
        return {gothicFamilies, 13};
    case FontRole::caption:
    case FontRole::japaneseCaption:
        break;
    }
    return {captionFamilies, 11};
}

struct Control {
    ControlId id;
    // The control's name, as tests and assistive tools know it.
    std::string_view name;
    ControlKind kind;
    Rect96 rect;
    // The text a control is created with; the calculator then sets the
    // marks' and the displays' texts.
    std::string_view caption;
    // The day, hour and minute buttons tell their part by tag.
    int tag;
    FontRole font;
    ClickHandler onClick;
    // A keypad button's tooltip: the key that does the same.
    std::string_view tooltip;
    // What assistive tools read for a display or a mark.
    std::string_view accessibleName;
};

// Labels grow right and down from their rectangle to fit their caption
// ("RPN MODE" is wider than 31 pixels); the others keep their size. The
// rounding items share the frame's height below its caption evenly. The
// keypad's rows are at 74, 105, 136 and 167; "=" is two rows high and "0"
// two columns wide.
inline constexpr std::array<Control, 32> formControls{{
    // clang-format off
    {idLabel1, "Label1", ControlKind::label, {351, 8, 31, 13}, "", 0, FontRole::caption, ClickHandler::none, "", "メモリー"},
    {idLabel2, "Label2", ControlKind::label, {351, 22, 31, 13}, "", 0, FontRole::caption, ClickHandler::none, "", "演算子"},
    {idLabel3, "Label3", ControlKind::label, {8, 179, 31, 13}, "", 0, FontRole::caption, ClickHandler::none, "", "入力モード"},
    {idEdit1, "Edit1", ControlKind::display, {132, 8, 213, 27}, "", 0, FontRole::display, ClickHandler::none, "", "計算結果"},
    {idEdit2, "Edit2", ControlKind::display, {132, 41, 273, 27}, "", 0, FontRole::display, ClickHandler::none, "", "入力"},
    {idRadioGroup1, "RadioGroup1", ControlKind::groupBox, {24, 8, 81, 97}, "丸め", 0, FontRole::japaneseCaption, ClickHandler::none, "", ""},
    {idRoundDown, "RadioGroup1.item0", ControlKind::radio, {32, 26, 69, 17}, rounding::names[rounding::down], 0, FontRole::japaneseCaption, ClickHandler::none, "", ""},
    {idRoundUp, "RadioGroup1.item1", ControlKind::radio, {32, 52, 69, 17}, rounding::names[rounding::up], 0, FontRole::japaneseCaption, ClickHandler::none, "", ""},
    {idNoRounding, "RadioGroup1.item2", ControlKind::radio, {32, 78, 69, 17}, rounding::names[rounding::none], 0, FontRole::japaneseCaption, ClickHandler::none, "", ""},
    {idEdit3, "Edit3", ControlKind::unitField, {64, 6, 25, 21}, "15", 0, FontRole::unit, ClickHandler::none, "", "丸め単位"},
    {idButton1, "Button1", ControlKind::button, {120, 74, 33, 25}, "M", 0, FontRole::caption, ClickHandler::Button2Click, "m", ""},
    {idButton2, "Button2", ControlKind::button, {120, 105, 33, 25}, "R", 0, FontRole::caption, ClickHandler::Button2Click, "r", ""},
    {ControlId(idBtn0 + 7), "btn7", ControlKind::button, {176, 74, 33, 25}, "7", 0, FontRole::caption, ClickHandler::btn0Click, "7", ""},
    {ControlId(idBtn0 + 8), "btn8", ControlKind::button, {215, 74, 33, 25}, "8", 0, FontRole::caption, ClickHandler::btn0Click, "8", ""},
    {ControlId(idBtn0 + 9), "btn9", ControlKind::button, {254, 74, 33, 25}, "9", 0, FontRole::caption, ClickHandler::btn0Click, "9", ""},
    {idButton3, "Button3", ControlKind::button, {293, 74, 33, 25}, "BS", 0, FontRole::caption, ClickHandler::Button3Click, "Backspace", ""},
    {idBtnac, "btnac", ControlKind::button, {332, 74, 29, 25}, "AC", 0, FontRole::caption, ClickHandler::Button2Click, "a", ""},
    {idBtnd, "btnd", ControlKind::button, {367, 74, 34, 25}, "日", 1000, FontRole::japaneseCaption, ClickHandler::btnmClick, "キーなし", ""},
    {ControlId(idBtn0 + 4), "btn4", ControlKind::button, {176, 105, 33, 25}, "4", 0, FontRole::caption, ClickHandler::btn0Click, "4", ""},
    {ControlId(idBtn0 + 5), "btn5", ControlKind::button, {215, 105, 33, 25}, "5", 0, FontRole::caption, ClickHandler::btn0Click, "5", ""},
    {ControlId(idBtn0 + 6), "btn6", ControlKind::button, {254, 105, 33, 25}, "6", 0, FontRole::caption, ClickHandler::btn0Click, "6", ""},
    {idBtnc, "btnc", ControlKind::button, {332, 105, 29, 25}, "C", 0, FontRole::caption, ClickHandler::Button2Click, "c", ""},
    {idBtnh, "btnh", ControlKind::button, {367, 105, 34, 25}, "時", 1001, FontRole::japaneseCaption, ClickHandler::btnmClick, "キーなし", ""},
    {ControlId(idBtn0 + 1), "btn1", ControlKind::button, {176, 136, 33, 25}, "1", 0, FontRole::caption, ClickHandler::btn0Click, "1", ""},
    {ControlId(idBtn0 + 2), "btn2", ControlKind::button, {215, 136, 33, 25}, "2", 0, FontRole::caption, ClickHandler::btn0Click, "2", ""},
    {ControlId(idBtn0 + 3), "btn3", ControlKind::button, {254, 136, 33, 25}, "3", 0, FontRole::caption, ClickHandler::btn0Click, "3", ""},
    {idBtnminus, "btnminus", ControlKind::button, {293, 136, 33, 25}, "-", 0, FontRole::caption, ClickHandler::btn0Click, "-", ""},
    {idBtnent, "btnent", ControlKind::button, {332, 136, 29, 56}, "=", 0, FontRole::caption, ClickHandler::btn0Click, "Enter", ""},
    {idBtnm, "btnm", ControlKind::button, {367, 136, 34, 25}, "分", 1002, FontRole::japaneseCaption, ClickHandler::btnmClick, "キーなし", ""},
    {idBtn0, "btn0", ControlKind::button, {176, 167, 72, 25}, "0", 0, FontRole::caption, ClickHandler::btn0Click, "0", ""},
    {idBtndot, "btndot", ControlKind::button, {254, 167, 33, 25}, ".", 0, FontRole::caption, ClickHandler::btn0Click, ".", ""},
    {idBtnplus, "btnplus", ControlKind::button, {293, 167, 33, 25}, "+", 0, FontRole::caption, ClickHandler::btn0Click, "+", ""},
    // clang-format on
}};

// The rounding items, in the order of the rounding modes.
inline constexpr std::array<ControlId, 3> radioItems{idRoundDown, idRoundUp, idNoRounding};

// The order of the controls for Tab and the arrow keys (wrapping round); the
// rounding group stands for whichever of its items is selected, the only
// tab stop among them.
inline constexpr std::array<ControlId, 26> taborder{{
    idBtn0,
    ControlId(idBtn0 + 1),
    ControlId(idBtn0 + 2),
    ControlId(idBtn0 + 3),
    ControlId(idBtn0 + 4),
    ControlId(idBtn0 + 5),
    ControlId(idBtn0 + 6),
    ControlId(idBtn0 + 7),
    ControlId(idBtn0 + 8),
    ControlId(idBtn0 + 9),
    idButton3,
    idBtndot,
    idBtnplus,
    idBtnminus,
    idBtnent,
    idBtnc,
    idBtnac,
    idButton2,
    idButton1,
    idBtnm,
    idBtnh,
    idBtnd,
    idRadioGroup1,
    idEdit3,
    idEdit2,
    idEdit1,
}};

// The control with `id`; null for none of the form's.
const Control* findControl(int id);
// The control called `name` ("btn7", "RadioGroup1.item0"); null for none
// of the form's.
const Control* controlNamed(std::string_view name);

// The place in the tab order `step` places on from `id` (a rounding item
// stands for its group), wrapping round; none when `id` is not in it.
ControlId nextInTabOrder(ControlId id, int step);
inline constexpr ControlId noControl = ControlId(0);

// The rounding item that takes the focus for its group: the selected one
// (the item `modeIndex` of the group), the first where none is.
ControlId roundingItemToFocus(int modeIndex);
// The control the focus goes to from `id`, `step` places along the tab
// order: the rounding group's item that takes its focus for the group;
// none when `id` is not in the order.
ControlId focusAlongTabOrder(ControlId id, int step, int modeIndex);

} // namespace movrelta::ui
