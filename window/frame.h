// What a window manager adds around the window: its frame. Everything that
// speaks to the window system directly lives behind this header, so the rest
// of the window builds and behaves the same on every platform.
#pragma once

#include <QMargins>
#include <QString>

class QWidget;

namespace movrelta {

// The frame a window manager will draw around WINDOW, a top-level window not
// yet shown, in the window's own (device-independent) pixels. Empty where it
// cannot be known before the window is shown: no window manager, one that
// does not tell, or a platform where the window is placed frame included.
// Creates the native window.
QMargins expectedFrameMargins(QWidget& window);

// Whether the program may place its own windows. On Wayland the compositor
// places every window and tells no program where it is: the calculator is
// not centred by hand there, nor the tape window's place kept.
bool canPlaceWindows();

// Whether a window can be kept above the others (not on Wayland), and the
// reason the user is given where it cannot.
bool canKeepAbove();
QString keepAboveRefused();

} // namespace movrelta
