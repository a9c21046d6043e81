// Texts between the engine (UTF-16 in std::u16string) and the Windows API
// (UTF-16 in wchar_t).
#pragma once

#include "worktime/text.h"

#include <string>
#include <string_view>
#include <windows.h>

namespace movrelta::win32 {

inline std::wstring wide(std::u16string_view text) {
    return {text.begin(), text.end()};
}

inline std::u16string narrow16(std::wstring_view text) {
    return {text.begin(), text.end()};
}

// A UTF-8 text of the shared layer (ui/texts.h) as the Windows API takes it.
inline std::wstring wide(std::string_view utf8) {
    return wide(fromUtf8(utf8));
}

// The text of a window or control.
inline std::wstring windowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return text;
}

} // namespace movrelta::win32
