#include "win32/application.h"

#include "ui/texts.h"
#include "win32/controls.h"
#include "win32/dialogbox.h"
#include "win32/form1.h"
#include "win32/wide.h"
#include "worktime/errors.h"

namespace movrelta::win32 {

std::wstring TApplication::errorText(std::exception_ptr error) {
    return wide(errorBoxText(error));
}

void TApplication::showError(HWND owner, std::exception_ptr error) noexcept {
    // A dialog that has ended (EndDialog hides it) owns no more boxes: what
    // fails after its OK is told over the window it belonged to.
    if (owner != nullptr && !IsWindowVisible(owner)) {
        if (HWND up = GetWindow(owner, GW_OWNER); up != nullptr) {
            owner = up;
        }
    }
    try {
        // Owned by the window, which stays disabled until the box is closed,
        // and the program's other windows with it.
        const ModalScope modal(owner);
        MessageBoxW(owner, errorText(error).c_str(), wide(ui::texts::appTitle).c_str(),
                    MB_ICONERROR | MB_OK);
    } catch (...) {
        // Building the text failed (out of memory); nothing better is left.
    }
}

int TApplication::run(TForm1& form) {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (form.previewMessage(message)) {
            continue;
        }
        // The program's other windows (the key list, the tape) get the
        // dialog keys: Tab between their controls, Escape to close.
        HWND active = GetActiveWindow();
        if (active != nullptr && active != form.handle() && IsDialogMessageW(active, &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

} // namespace movrelta::win32
