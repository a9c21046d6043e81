// Starts Movrelta on Windows: the common controls, the main window and the
// message loop, which ends when the window is closed.
#include "win32/application.h"
#include "win32/commandline.h"
#include "win32/form1.h"
#include "win32/libraries.h"
#include "win32/wide.h"

#include <commctrl.h>
#include <shellapi.h>

namespace {

// Every argument but the program's name, as typed (UTF-16).
std::vector<std::u16string> commandLineArguments() {
    std::vector<std::u16string> arguments;
    const wchar_t* line = GetCommandLineW();
    if (!movrelta::win32::hasArguments(line)) {
        return arguments;
    }
    const auto split = movrelta::win32::systemFunction<decltype(CommandLineToArgvW)>(
        L"shell32.dll", "CommandLineToArgvW");
    int count = 0;
    if (LPWSTR* words = split != nullptr ? split(line, &count) : nullptr) {
        for (int i = 1; i < count; ++i) {
            arguments.push_back(movrelta::win32::narrow16(words[i]));
        }
        LocalFree(words);
    }
    return arguments;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int show) {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&classes);

    movrelta::win32::TForm1 form(commandLineArguments());
    HWND window = form.create(instance);
    if (window == nullptr) {
        return 1;
    }
    ShowWindow(window, show);
    UpdateWindow(window);
    form.shown();
    return movrelta::win32::TApplication::run(form);
}
