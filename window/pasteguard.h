// Keeps the windows answering when the program that holds the clipboard, or
// the selection a middle click pastes, does not answer (stopped, say): Qt
// would wait for it, seconds at a time, whenever an edit box pastes or
// opens its own menu, which offers 貼り付け only when there is text.
#pragma once

#include <QClipboard>

class QEvent;
class QLineEdit;
class QMenu;
class QObject;

namespace movrelta {

// True when EVENT, on its way to RECEIVER, is dealt with here: in an edit
// box (a line edit, a spin box), a paste (Ctrl+V, Shift+Insert) or a middle
// click whose text the owner would hold is dropped, and the box's own menu
// opens without asking the clipboard. The calculator's window previews its
// keys itself, so its key presses are left to it.
bool guardPaste(QObject* receiver, QEvent* event);

// Whether reading the clipboard (or the selection) now would wait for a
// program that does not answer, or find nothing at all.
bool pasteWouldWait(QClipboard::Mode mode);

// The menu QLineEdit makes for FIELD, its texts in Qt's words and its items
// on and off as Qt decides, made without reading the clipboard: 貼り付け is
// off.
QMenu* editMenuWithoutPaste(QLineEdit& field);

} // namespace movrelta
