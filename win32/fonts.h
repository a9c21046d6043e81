// The window's fonts: "Tahoma" for the controls, a fixed-pitch Japanese
// Gothic for the displays and the unit field, at a given DPI.
#pragma once

#include "win32/handles.h"

namespace movrelta::win32::fonts {

// "Tahoma", `pixels` high (em height) at 96 DPI, scaled to `dpi`.
FontHandle form(int pixels, UINT dpi);

// "ＭＳ ゴシック", else "MS Gothic", else the first fixed-pitch Japanese font
// installed, `pixels` high (em height) at 96 DPI, scaled to `dpi`.
FontHandle display(int pixels, UINT dpi);

// The system's font for dialogs and lists at `dpi` (on Japanese Windows a
// Japanese UI font; the controls' Tahoma elsewhere).
FontHandle message(UINT dpi);

} // namespace movrelta::win32::fonts
