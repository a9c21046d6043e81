// What the window needs to ask the window system itself: the frame a window
// manager adds around the window, whether the display can be opened at all,
// whether the clipboard's owner answers, and what a Wayland compositor
// leaves to no program (placing windows, keeping one above the others). Everything that speaks to
// the window system directly lives behind this header, so the rest of the window builds and behaves
// the same on every platform.
#pragma once

#include <QClipboard>
#include <QMargins>
#include <QString>
#include <optional>
#include <string>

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

// Called before the application object exists: when the window would open on
// an X display that cannot be reached (Qt would abort there), the one line
// that says so; nullopt otherwise.
std::optional<std::string> unreachableDisplay();

// Whether the clipboard's text (or the selection's, which a middle click
// pastes) can be read without waiting. On X11 the text stays with the
// program that copied it; one that is stopped would hold the window for
// seconds on every request, so that program is asked first, with a deadline
// of about a second. Elsewhere the answer is always `ready`.
enum class ClipboardProbe {
    ready,  // read it
    empty,  // no program holds a clipboard
    silent, // its holder did not answer in time
};
ClipboardProbe probeClipboard(QClipboard::Mode mode = QClipboard::Clipboard);

} // namespace movrelta
