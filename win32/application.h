// The application object of the Windows window: its one error handler and
// the message loop. Every window procedure of the program runs its handler
// through TApplication::dispatch, which shows a failure in the error box
// (owned by the window, caption "Movrelta", error icon, OK; the window is
// disabled while it is up) and lets the window go on: no exception ever
// leaves a window procedure into Windows' own frames.
#pragma once

#include <exception>
#include <string>
#include <utility>
#include <windows.h>

namespace movrelta::win32 {

class TForm1;

class TApplication {
public:
    // Runs one message's handler to its end; a failure ends it, is shown,
    // and the message counts as handled (result 0).
    template <class Handler> static LRESULT dispatch(HWND owner, Handler&& handler) noexcept {
        try {
            return std::forward<Handler>(handler)();
        } catch (...) {
            showError(owner, std::current_exception());
            return 0;
        }
    }

    static void showError(HWND owner, std::exception_ptr error) noexcept;
    // The text of the box: the message with the full-stop rule applied.
    static std::wstring errorText(std::exception_ptr error);

    // The message loop, with the main window's key preview, until the main
    // window is closed. Returns the exit code.
    static int run(TForm1& form);
};

} // namespace movrelta::win32
