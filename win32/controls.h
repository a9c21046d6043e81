// The Windows window's controls: their stable IDs (GetDlgCtrlID, and what a
// test program finds them by), window classes, texts and rectangles in
// 96-DPI client pixels. The window builds every control from these tables,
// so they are the layout; a test reads them instead of repeating numbers.
// Windows-free on purpose: plain C++ that any program may include.
#pragma once

#include <array>

namespace movrelta::win32 {

// The main window's class name and the caption it shows.
inline constexpr wchar_t formClassName[] = L"MovreltaForm1";
inline constexpr wchar_t formCaption[] = L"Movrelta - Movrelta 開発チーム";
// The title: the caption of the error boxes, shown nowhere else.
inline constexpr wchar_t applicationTitle[] = L"Movrelta";

// Client area at 96 DPI.
inline constexpr int clientWidth = 413;
inline constexpr int clientHeight = 196;

enum ControlId : int {
    idEdit1 = 101,       // result display, read-only EDIT
    idEdit2 = 102,       // entry display, read-only EDIT
    idEdit3 = 103,       // rounding unit, EDIT with ES_NUMBER | ES_RIGHT
    idLabel1 = 111,      // memory mark, STATIC
    idLabel2 = 112,      // operator mark, STATIC
    idLabel3 = 113,      // mode mark ("RPN MODE"), STATIC
    idRadioGroup1 = 120, // the rounding group's frame, BUTTON with BS_GROUPBOX
    idRoundDown = 121,   // its items, BUTTON with BS_AUTORADIOBUTTON
    idRoundUp = 122,
    idNoRounding = 123,
    // The keypad, BUTTON with BS_PUSHBUTTON.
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

// Every control but the keypad, in the order they are created (which is
// also the z-order: Edit3 comes after the group, so it lies above its frame).
struct ControlLayout {
    ControlId id;
    const char* name;
    ControlKind kind;
    // The text a control is created with; the creation handler then sets
    // the marks' and displays' texts.
    const wchar_t* text;
    Rect96 rect;
};

// Labels grow right and down from their rectangle to fit their caption
// ("RPN MODE" is wider than 31 pixels); the others keep their size.
inline constexpr std::array<ControlLayout, 10> controls{{
    {idLabel1, "Label1", ControlKind::label, L"", {351, 8, 31, 13}},
    {idLabel2, "Label2", ControlKind::label, L"", {351, 22, 31, 13}},
    {idLabel3, "Label3", ControlKind::label, L"", {8, 179, 31, 13}},
    {idEdit1, "Edit1", ControlKind::display, L"", {132, 8, 213, 27}},
    {idEdit2, "Edit2", ControlKind::display, L"", {132, 41, 273, 27}},
    {idRadioGroup1, "RadioGroup1", ControlKind::groupBox, L"丸め", {24, 8, 81, 97}},
    // The items share the frame's height below its caption evenly.
    {idRoundDown, "RadioGroup1.item0", ControlKind::radio, L"切り捨て", {32, 26, 69, 17}},
    {idRoundUp, "RadioGroup1.item1", ControlKind::radio, L"切り上げ", {32, 52, 69, 17}},
    {idNoRounding, "RadioGroup1.item2", ControlKind::radio, L"丸めなし", {32, 78, 69, 17}},
    {idEdit3, "Edit3", ControlKind::unitField, L"15", {64, 6, 25, 21}},
}};

// What a keypad button does when clicked, as the window's handlers.
enum class ClickHandler { btn0Click, btnmClick, Button2Click, Button3Click };

struct KeypadKey {
    ControlId id;
    const char* name;
    const wchar_t* caption;
    Rect96 rect;
    // The day, hour and minute buttons tell their part by tag.
    int tag;
    ClickHandler onClick;
};

// Rows at 74, 105, 136 and 167; "=" is two rows high and "0" two columns
// wide. Created after the controls above, in this order.
inline constexpr std::array<KeypadKey, 22> keypad{{
    {idButton1, "Button1", L"M", {120, 74, 33, 25}, 0, ClickHandler::Button2Click},
    {idButton2, "Button2", L"R", {120, 105, 33, 25}, 0, ClickHandler::Button2Click},
    {ControlId(idBtn0 + 7), "btn7", L"7", {176, 74, 33, 25}, 0, ClickHandler::btn0Click},
    {ControlId(idBtn0 + 8), "btn8", L"8", {215, 74, 33, 25}, 0, ClickHandler::btn0Click},
    {ControlId(idBtn0 + 9), "btn9", L"9", {254, 74, 33, 25}, 0, ClickHandler::btn0Click},
    {idButton3, "Button3", L"BS", {293, 74, 33, 25}, 0, ClickHandler::Button3Click},
    {idBtnac, "btnac", L"AC", {332, 74, 29, 25}, 0, ClickHandler::Button2Click},
    {idBtnd, "btnd", L"日", {367, 74, 34, 25}, 1000, ClickHandler::btnmClick},
    {ControlId(idBtn0 + 4), "btn4", L"4", {176, 105, 33, 25}, 0, ClickHandler::btn0Click},
    {ControlId(idBtn0 + 5), "btn5", L"5", {215, 105, 33, 25}, 0, ClickHandler::btn0Click},
    {ControlId(idBtn0 + 6), "btn6", L"6", {254, 105, 33, 25}, 0, ClickHandler::btn0Click},
    {idBtnc, "btnc", L"C", {332, 105, 29, 25}, 0, ClickHandler::Button2Click},
    {idBtnh, "btnh", L"時", {367, 105, 34, 25}, 1001, ClickHandler::btnmClick},
    {ControlId(idBtn0 + 1), "btn1", L"1", {176, 136, 33, 25}, 0, ClickHandler::btn0Click},
    {ControlId(idBtn0 + 2), "btn2", L"2", {215, 136, 33, 25}, 0, ClickHandler::btn0Click},
    {ControlId(idBtn0 + 3), "btn3", L"3", {254, 136, 33, 25}, 0, ClickHandler::btn0Click},
    {idBtnminus, "btnminus", L"-", {293, 136, 33, 25}, 0, ClickHandler::btn0Click},
    {idBtnent, "btnent", L"=", {332, 136, 29, 56}, 0, ClickHandler::btn0Click},
    {idBtnm, "btnm", L"分", {367, 136, 34, 25}, 1002, ClickHandler::btnmClick},
    {idBtn0, "btn0", L"0", {176, 167, 72, 25}, 0, ClickHandler::btn0Click},
    {idBtndot, "btndot", L".", {254, 167, 33, 25}, 0, ClickHandler::btn0Click},
    {idBtnplus, "btnplus", L"+", {293, 167, 33, 25}, 0, ClickHandler::btn0Click},
}};

// The order of the controls for the arrow keys (wrapping round); the
// rounding group stands for whichever of its items is selected. The only
// tab stop is the selected item.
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

// The context menu's commands (WM_COMMAND from the menu). The five copy
// forms are cmdCopyAs + the form's place in allAmountForms.
enum CommandId : int {
    cmdCopy = 300,        // コピー Ctrl+C
    cmdCopyAs = 310,      // 形式を指定してコピー ▸ one item per form, 310 ... 314
    cmdPaste = 320,       // 貼り付け Ctrl+V
    cmdAlwaysOnTop = 321, // 常に手前に表示
    cmdSettings = 322,    // 設定… Ctrl+,
    cmdTape = 323,        // テープ Ctrl+T
    cmdKeyList = 324,     // キー操作一覧 F1
    cmdAbout = 325,       // バージョン情報
    cmdScale = 326,       // 結果の計算… Ctrl+K
};

// The other windows: the key list (F1) and the tape (Ctrl+T), both owned
// by the main window. Version information is a message box captioned
// "バージョン情報"; the settings dialog a dialog box captioned "設定".
inline constexpr wchar_t keyListClassName[] = L"MovreltaKeyList";
inline constexpr wchar_t keyListCaption[] = L"キー操作一覧";
inline constexpr wchar_t tapeClassName[] = L"MovreltaTape";
inline constexpr wchar_t tapeCaption[] = L"テープ";
inline constexpr wchar_t aboutCaption[] = L"バージョン情報";
inline constexpr wchar_t settingsCaption[] = L"設定";

// The tape window's controls.
enum TapeControlId : int {
    idTapeList = 501,       // SysListView32, a virtual report list, one line a record
    idTapeCopyAll = 502,    // すべてコピー
    idTapeExport = 503,     // CSV に書き出す…
    idTapeClear = 504,      // クリア
    idTapeStatus = 505,     // STATIC: "N 行" and any notice about keeping the tape
    idTapeCorrection = 506, // EDIT over a row's entry while it is corrected (F2)
};

// The tape rows' context menu (WM_COMMAND to the tape window).
enum TapeCommandId : int {
    cmdTapeCorrect = 601, // 訂正… F2
    cmdTapeDelete = 602,  // 削除 Delete
    cmdTapeUndo = 603,    // 元に戻す Ctrl+Z
    cmdTapeRecall = 604,  // 計算機の入力へ Enter, double click
    cmdTapeCopy = 605,    // コピー Ctrl+C
};

// The fonts at 96 DPI: the controls' "Tahoma" 8 pt is 11 pixels; the
// displays' and the unit field's Gothic are 19 and 13 pixels (em height).
inline constexpr int formFontPixels = 11;
inline constexpr int displayFontPixels = 19;
inline constexpr int unitFontPixels = 13;

} // namespace movrelta::win32
