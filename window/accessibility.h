// What assistive tools can do beyond Qt's own accessible interfaces: open
// the calculator window's context menu (the accessible action "ShowMenu"),
// as the Menu key and Shift+F10 do. The menu opens with its first item
// selected, so a screen reader announces it at once.
#pragma once

namespace movrelta {

// Registers the window's accessible interface with Qt; once, before the
// window is created.
void installAccessibleActions();

} // namespace movrelta
