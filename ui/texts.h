// Every text a window shows (menus, dialogs, the tape window, messages,
// tooltips, the key list), in one place for both windows. UTF-8; a window
// converts to its toolkit's string type where it draws.
#pragma once

#include <string_view>

namespace movrelta::texts {

// The program's name: window captions and the error box's caption.
inline constexpr std::string_view appTitle = "Movrelta";

// --- The calculator window, its context menu and its dialogs

// --- The settings dialog

// --- The tape window

} // namespace movrelta::texts
