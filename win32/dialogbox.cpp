/*
 * Runs modal dialogs from an empty in-memory template and keeps the thread's other windows
 * disabled meanwhile. runPixelDialog hands the caller's procedure and state to withIcons, which
 * stores the procedure on the window at WM_INITDIALOG and passes later messages through to it.
 * Creating the controls is left to that procedure, which can size and place the dialog with
 * centreOnOwner.
 */
#include "win32/dialogbox.h"

#include "win32/handles.h"

#include <exception>
#include <utility>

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
                    // A window already disabled is not recorded, so a nested scope leaves it
                    // disabled for the outer one to enable.
                    scope.disabled.push_back(window);
                } catch (...) {
                    scope.failure = std::current_exception();
                    return FALSE;
                }
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    // Nothing has been disabled yet, which matters because the destructor does not run when a
    // constructor throws.
    if (found.failure) {
        std::rethrow_exception(found.failure);
    }
    for (HWND window : disabled_) {
        EnableWindow(window, FALSE);
    }
}

ModalScope::~ModalScope() {
    for (HWND window : disabled_) {
        // A recorded window may have been destroyed while the modal one was up.
        if (IsWindow(window)) {
            EnableWindow(window, TRUE);
        }
    }
}

namespace {

// The program's icon (its first icon resource) in the dialog's title bar
// and task switcher, at the dialog's DPI; shared handles, which the
// system frees with the module.
void setIcons(HWND dialog) {
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
    const UINT dpi = GetDpiForWindow(dialog);
    for (const auto& [kind, metric] : {std::pair{ICON_BIG, SM_CXICON}, {ICON_SMALL, SM_CXSMICON}}) {
        const int side = GetSystemMetricsForDpi(metric, dpi);
        if (HANDLE icon =
                LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, side, side, LR_SHARED)) {
            SendMessageW(dialog, WM_SETICON, static_cast<WPARAM>(kind),
                         reinterpret_cast<LPARAM>(icon));
        }
    }
}

// Carries two pointers through the single lParam. It lives on runPixelDialog's stack and is read
// at WM_INITDIALOG, while that frame still waits for the dialog.
struct Run {
    DLGPROC procedure;
    void* state;
};

const wchar_t* const procedureProperty = L"Movrelta.DialogProcedure";

// Before the dialog's own procedure: the icons, once, as it starts.
INT_PTR CALLBACK withIcons(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const Run& run = *reinterpret_cast<const Run*>(lParam);
        // Kept as a property because dialogState uses DWLP_USER. It is set before setIcons, whose
        // WM_SETICON already comes back through withIcons.
        SetPropW(dialog, procedureProperty, reinterpret_cast<HANDLE>(run.procedure));
        setIcons(dialog);
        return run.procedure(dialog, message, wParam, reinterpret_cast<LPARAM>(run.state));
    }
    const auto procedure = reinterpret_cast<DLGPROC>(GetPropW(dialog, procedureProperty));
    // Messages sent before WM_INITDIALOG find no property; FALSE leaves them to the default
    // handling.
    if (procedure == nullptr) {
        return FALSE;
    }
    if (message == WM_NCDESTROY) {
        RemovePropW(dialog, procedureProperty);
    }
    return procedure(dialog, message, wParam, lParam);
}

} // namespace

INT_PTR runPixelDialog(HWND owner, DLGPROC procedure, void* state) {
    const ModalScope modal(owner);
    // The dialog manager reads three WORDs right after the header: zeros mean no menu, the
    // standard dialog class and an empty title. The header must start on a four-byte boundary.
    struct alignas(4) Template {
        DLGTEMPLATE header;
        WORD menu;
        WORD windowClass;
        WORD title;
    } empty{};
    empty.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    empty.header.dwExtendedStyle = WS_EX_DLGMODALFRAME;
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE));
    Run run{procedure, state};
    return DialogBoxIndirectParamW(instance, &empty.header, owner, withIcons,
                                   reinterpret_cast<LPARAM>(&run));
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
    // With an owner from 100 to 500 and an outer width of 300, left is (600 - 300) / 2 = 150,
    // leaving 50 pixels on both sides.
    SetWindowPos(dialog, nullptr, (owner.left + owner.right - outerWidth) / 2,
                 (owner.top + owner.bottom - outerHeight) / 2, outerWidth, outerHeight,
                 SWP_NOZORDER);
}

} // namespace movrelta::win32
