// What a window manager adds around the window: its frame. Everything that
// speaks to the window system directly lives behind this header, so the rest
// of the window builds and behaves the same on every platform.
#pragma once

#include <QMargins>

class QWidget;

namespace movrelta {

// The frame a window manager will draw around WINDOW, a top-level window not
// yet shown, in the window's own (device-independent) pixels. Empty where it
// cannot be known before the window is shown: no window manager, one that
// does not tell, or a platform where the window is placed frame included.
// Creates the native window.
QMargins expectedFrameMargins(QWidget& window);

} // namespace movrelta
