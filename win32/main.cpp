// Starts Movrelta on Windows: the common controls, the main window and the
// message loop, which ends when the window is closed.
#include "win32/application.h"
#include "win32/form1.h"
#include "win32/wide.h"

#include <commctrl.h>
#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int show) {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&classes);

    // Every argument but the program's name, as typed (UTF-16).
    std::vector<std::u16string> arguments;
    int count = 0;
    if (LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) {
            arguments.push_back(movrelta::win32::narrow16(words[i]));
        }
        LocalFree(words);
    }

    movrelta::win32::TForm1 form(std::move(arguments));
    HWND window = form.create(instance);
    if (window == nullptr) {
        return 1;
    }
    ShowWindow(window, show);
    UpdateWindow(window);
    form.shown();
    return movrelta::win32::TApplication::run(form);
}
