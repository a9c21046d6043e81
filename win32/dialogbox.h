// What the window's modal dialogs (設定, 結果の計算) share: each makes its
// controls itself in WM_INITDIALOG, in 96-DPI pixels scaled to the
// dialog's DPI, over an empty template; the title bar shows the program's
// icon.
#pragma once

#include <windows.h>

namespace movrelta::win32 {

// Runs a modal dialog with a caption and no controls of its own; `state`
// reaches `procedure` as WM_INITDIALOG's lParam. The dialog's result.
INT_PTR runPixelDialog(HWND owner, DLGPROC procedure, void* state);

// In the dialog procedure: the state runPixelDialog was given, kept with the
// dialog from WM_INITDIALOG on; null for the messages before it.
template <class State>
State* dialogState(HWND dialog, UINT message, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    }
    return reinterpret_cast<State*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Gives the dialog a client area of `width` × `height` 96-DPI pixels at
// `dpi`, centred on its owner.
void centreOnOwner(HWND dialog, int width, int height, UINT dpi);

} // namespace movrelta::win32
