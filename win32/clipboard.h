// The clipboard as Unicode text (CF_UNICODETEXT).
#pragma once

#include <string>
#include <windows.h>

namespace movrelta::win32 {

// Puts `text` on the clipboard; throws movrelta::Error when the clipboard
// cannot be had (another program holds it open).
void setClipboardText(HWND owner, const std::u16string& text);
// The clipboard's text, empty when it holds none; ClipboardError
// (worktime/forms.h) when another program holds it open.
std::u16string clipboardText(HWND owner);

} // namespace movrelta::win32
