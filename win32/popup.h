// A top-level window of the program other than the main window (the key
// list, the tape), owned by the main window so that it stays above it and
// goes with it. Its messages run through TApplication::dispatch like the
// main window's. The object outlives its window: closing destroys the
// window only, and show() makes it anew.
#pragma once

#include "win32/handles.h"

#include <windows.h>

namespace movrelta::win32 {

class TPopup {
public:
    TPopup() = default;
    virtual ~TPopup();

    TPopup(const TPopup&) = delete;
    TPopup& operator=(const TPopup&) = delete;

    HWND handle() const { return handle_; }

protected:
    // Makes the window with a client area of `width` × `height` 96-DPI
    // pixels at the owner's DPI, beside the owner; false when Windows refused.
    bool create(HWND owner, const wchar_t* className, const wchar_t* caption, DWORD style,
                int width, int height, DWORD exStyle = 0);
    // Raises the window when it exists.
    bool raise();

    // Messages to the window; the default is Windows' own handling.
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The window has gone (WM_NCDESTROY): drop what belongs to it.
    virtual void destroyed() {}
    // The window has moved to a screen of another DPI (dpi_ is the new
    // one) and has been given its new size: fonts and layout to match.
    virtual void rescaled() {}

    int scaled(int pixels) const { return scale(pixels, dpi_); }

    HWND handle_ = nullptr;
    UINT dpi_ = 96;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

} // namespace movrelta::win32
