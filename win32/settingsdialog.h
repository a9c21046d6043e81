// The settings dialog (設定…, Ctrl+,): the working day's length in hours
// and minutes, the default copy form, always on top and テープを保存する.
// Modal, owned by the main window.
#pragma once

#include "store/settings.h"

#include <optional>
#include <windows.h>

namespace movrelta::win32 {

// Shows the dialog with `current`; the settings chosen, or nothing when
// the user cancels.
std::optional<UserSettings> askSettings(HWND owner, const UserSettings& current);

} // namespace movrelta::win32
