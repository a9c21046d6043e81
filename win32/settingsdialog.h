// The settings dialog: one field for each setting a user chooses (the
// working day's length in hours and minutes by the shared DayLengthFields,
// ui/settings.h), its texts from ui/texts.h. Modal, owned by the main
// window.
#pragma once

#include "store/settings.h"
#include "ui/settingsdialog.h"

#include <optional>
#include <windows.h>

namespace movrelta::win32 {

// Shows the dialog with `current`; the settings chosen, or nothing when
// the user cancels.
// The dialog as the user left it with OK; nothing for Cancel.
std::optional<ui::SettingsDialogModel> askSettings(HWND owner, ui::SettingsDialogModel model);

} // namespace movrelta::win32
