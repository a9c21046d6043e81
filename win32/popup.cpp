/*
 * Ties a TPopup object to a window that comes and goes during the object's life. create()
 * registers the window class if needed and passes the object to CreateWindowExW; windowProc stores
 * it with the window at WM_NCCREATE and from then on sends messages to the virtual
 * handleMessage(). At WM_NCDESTROY the tie is cut and handle_ becomes null, which is how raise()
 * and the destructor know that there is no window.
 */
#include "win32/popup.h"

#include "win32/application.h"

namespace movrelta::win32 {

// The derived part is already gone here, so the virtual calls made while the window is destroyed
// reach TPopup's own versions.
TPopup::~TPopup() {
    if (handle_ != nullptr) {
        DestroyWindow(handle_);
    }
}

bool TPopup::raise() {
    if (handle_ == nullptr) {
        return false;
    }
    if (IsIconic(handle_)) {
        ShowWindow(handle_, SW_RESTORE);
    }
    SetForegroundWindow(handle_);
    return true;
}

bool TPopup::create(HWND owner, const wchar_t* className, const wchar_t* caption, DWORD style,
                    int width, int height, DWORD exStyle) {
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE));
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // A class is registered once per name and reused when the window is opened again.
    if (GetClassInfoExW(instance, className, &windowClass) == 0) {
        windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = windowProc;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        windowClass.lpszClassName = className;
        // LR_SHARED leaves the icon to the system, so it must not be destroyed here.
        windowClass.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                          0, 0, LR_DEFAULTSIZE | LR_SHARED));
        if (RegisterClassExW(&windowClass) == 0) {
            return false;
        }
    }
    // dpi_ has to be set before the first scaled(). At 144 DPI a width of 520 becomes a client
    // width of 780.
    dpi_ = GetDpiForWindow(owner);
    RECT outer{0, 0, scaled(width), scaled(height)};
    exStyle |= WS_EX_CONTROLPARENT;
    AdjustWindowRectExForDpi(&outer, style, FALSE, exStyle, dpi_);
    RECT ownerRect{};
    GetWindowRect(owner, &ownerRect);
    CreateWindowExW(exStyle, className, caption, style, ownerRect.left + scaled(24),
                    ownerRect.top + scaled(24), outer.right - outer.left, outer.bottom - outer.top,
                    owner, nullptr, instance, this);
    // windowProc sets handle_ while CreateWindowExW is still running, and clears it if the window
    // is destroyed before that call returns.
    return handle_ != nullptr;
}

LRESULT CALLBACK TPopup::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* popup =
            static_cast<TPopup*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        popup->handle_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(popup));
    }
    auto* popup = reinterpret_cast<TPopup*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages, such as WM_GETMINMAXINFO, arrive before WM_NCCREATE, when no object is stored
    // yet.
    if (popup == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        // Cut before destroyed() runs, so that later messages no longer reach the object.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        popup->handle_ = nullptr;
        popup->destroyed();
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return TApplication::dispatch(window,
                                  [&] { return popup->handleMessage(message, wParam, lParam); });
}

LRESULT TPopup::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DPICHANGED) {
        // Set before SetWindowPos, which sends WM_SIZE at once: a derived layout must already
        // scale by the new DPI.
        dpi_ = HIWORD(wParam);
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(handle_, nullptr, suggested.left, suggested.top,
                     suggested.right - suggested.left, suggested.bottom - suggested.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        rescaled();
        return 0;
    }
    return DefWindowProcW(handle_, message, wParam, lParam);
}

} // namespace movrelta::win32
