// The window's fonts, of the families the form asks for (ui/layout.h): the
// captions' first family for the controls, a fixed-pitch Japanese Gothic
// for the displays and the unit field, at a given DPI.
#pragma once

#include "win32/handles.h"

namespace movrelta::win32::fonts {

// The captions' first family ("Tahoma"), `pixels` high (em height) at 96 DPI, scaled to `dpi`.
FontHandle form(int pixels, UINT dpi);

// The first of the Gothic families installed ("ＭＳ ゴシック" first), else the
// first fixed-pitch Japanese font installed, `pixels` high (em height) at 96 DPI, scaled to `dpi`.
FontHandle display(int pixels, UINT dpi);

// The system's font for dialogs and lists at `dpi` (on Japanese Windows a
// Japanese UI font; the controls' Tahoma elsewhere).
FontHandle message(UINT dpi);

} // namespace movrelta::win32::fonts
