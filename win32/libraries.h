// Functions of Windows' own DLLs that the window needs now and then (the
// shell, the common dialogs), loaded on first use: start-up does not pay
// for loading them.
#pragma once

#include <windows.h>

namespace movrelta::win32 {

// The function `name` of the system DLL `library`, loaded from the system
// folder only; null when it cannot be had.
template <class Function> Function* systemFunction(const wchar_t* library, const char* name) {
    HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) {
        return nullptr;
    }
    // Through a plain function pointer: GetProcAddress's type fits none.
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

} // namespace movrelta::win32
