// The Windows window's class names and the tape window's IDs, beside the
// form's controls (ui/layout.h, whose IDs are the controls' GetDlgCtrlID)
// and the menu's commands (ui/commands.h, whose IDs are WM_COMMAND's).
// Windows-free on purpose: plain C++ that any program may include.
#pragma once

#include "ui/layout.h"

namespace movrelta::win32 {

// The main window's class name; its controls are the form's (ui/layout.h).
inline constexpr wchar_t formClassName[] = L"MovreltaForm1";

using ui::ControlId;
using enum ui::ControlId;
using ui::ControlKind;
using ui::Rect96;

// The other windows: the key list (F1) and the tape (Ctrl+T), both owned
// by the main window. Version information is a message box; the settings
// dialog a dialog box.
inline constexpr wchar_t keyListClassName[] = L"MovreltaKeyList";
inline constexpr wchar_t tapeClassName[] = L"MovreltaTape";

// The tape window's controls; their captions are texts::tapeCopyAll,
// tapeExport and tapeClear, the status line the model's statusText().
enum TapeControlId : int {
    idTapeList = 501,       // SysListView32, a virtual report list, one line a record
    idTapeCopyAll = 502,    // BUTTON
    idTapeExport = 503,     // BUTTON
    idTapeClear = 504,      // BUTTON
    idTapeStatus = 505,     // STATIC
    idTapeCorrection = 506, // EDIT over a row's entry while it is corrected
};

// The tape rows' context menu (WM_COMMAND to the tape window), one for each
// of the table's tape row commands; texts and keys are the table's
// (ui/commands.h).
enum TapeCommandId : int {
    cmdTapeCorrect = 601,
    cmdTapeDelete = 602,
    cmdTapeUndo = 603,
    cmdTapeRecall = 604,
    cmdTapeCopy = 605,
};

} // namespace movrelta::win32
