// What the window's modal dialogs (設定, 結果の計算) share: each makes its
// controls itself in WM_INITDIALOG, in 96-DPI pixels scaled to the
// dialog's DPI, over an empty template, and shows the program's icon in its
// title bar; and what every modal window of the program (those dialogs, the
// message boxes, the Save dialog) shares: it blocks every other window of
// the program while it is up.
#pragma once

#include <vector>
#include <windows.h>

namespace movrelta::win32 {

// While it lives, every other enabled top-level window of the thread but
// `owner` (which a modal window disables itself) is disabled, and enabled
// again at its end: a modal window blocks the whole program, not only its
// owner. Without it the tape window would stay usable under 結果の計算, and
// a row deleted there would change the result the dialog works on.
class ModalScope {
public:
    explicit ModalScope(HWND owner);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    std::vector<HWND> disabled_;
};

// Runs a modal dialog with a caption and no controls of its own, in a
// ModalScope; `state` reaches `procedure` as WM_INITDIALOG's lParam. The
// dialog's result.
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
