#include "win32/dialogbox.h"

#include "win32/handles.h"

#include <exception>

namespace movrelta::win32 {

ModalScope::ModalScope(HWND owner) {
    struct Found {
        HWND owner;
        std::vector<HWND>& disabled;
        std::exception_ptr failure; // never thrown through Windows' frames
    } found{owner, disabled_, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM lParam) -> BOOL {
            auto& scope = *reinterpret_cast<Found*>(lParam);
            // The visible ones: the hidden windows of the thread include the
            // input method's, which must go on serving the dialog.
            if (window != scope.owner && IsWindowVisible(window) && IsWindowEnabled(window)) {
                try {
                    scope.disabled.push_back(window);
                } catch (...) {
                    scope.failure = std::current_exception();
                    return FALSE;
                }
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (found.failure) {
        std::rethrow_exception(found.failure);
    }
    for (HWND window : disabled_) {
        EnableWindow(window, FALSE);
    }
}

ModalScope::~ModalScope() {
    for (HWND window : disabled_) {
        if (IsWindow(window)) {
            EnableWindow(window, TRUE);
        }
    }
}

INT_PTR runPixelDialog(HWND owner, DLGPROC procedure, void* state) {
    const ModalScope modal(owner);
    struct alignas(4) Template {
        DLGTEMPLATE header;
        WORD menu;
        WORD windowClass;
        WORD title;
    } empty{};
    empty.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    empty.header.dwExtendedStyle = WS_EX_DLGMODALFRAME;
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE));
    return DialogBoxIndirectParamW(instance, &empty.header, owner, procedure,
                                   reinterpret_cast<LPARAM>(state));
}

void centreOnOwner(HWND dialog, int width, int height, UINT dpi) {
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    RECT outer{0, 0, scale(width, dpi), scale(height, dpi)};
    AdjustWindowRectExForDpi(&outer, style, FALSE, exStyle, dpi);
    const int outerWidth = outer.right - outer.left;
    const int outerHeight = outer.bottom - outer.top;
    RECT owner{};
    GetWindowRect(GetWindow(dialog, GW_OWNER), &owner);
    SetWindowPos(dialog, nullptr, (owner.left + owner.right - outerWidth) / 2,
                 (owner.top + owner.bottom - outerHeight) / 2, outerWidth, outerHeight,
                 SWP_NOZORDER);
}

} // namespace movrelta::win32
