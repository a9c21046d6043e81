// The window's fonts, of the families the form asks for (ui/layout.h). Each
// asks for the classic Windows family first and falls back to free fonts
// that fill the same role: a small Latin sans for captions, and a
// fixed-pitch Japanese Gothic for the displays, in which
// 日, 時 and 分 are exactly two digits wide so that the four-character
// fields of the display texts line up.
#pragma once

#include <QFont>

namespace movrelta::fonts {

// Captions of every control that sets no font of its own: 11 pixels. Where
// Tahoma is missing, this is for Latin captions only.
QFont form();

// Captions written in Japanese alone (the rounding group, 日, 時, 分): the
// same 11 pixels, from the Japanese font that draws them.
QFont japaneseCaption();

// The two displays (19 pixels) and the unit field (13 pixels).
QFont display(int pixelSize);

} // namespace movrelta::fonts
