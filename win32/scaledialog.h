// 結果の計算… (Ctrl+K) on Windows: draws the shared dialog model
// (ui/scaledialog.h) as a modal dialog box owned by the main window. It
// copies the fields into the model as the user types and shows the model's
// live line; OK is the model's on the session (a refusal shows the error
// box and leaves the dialog open), Escape cancels.
#pragma once

#include "ui/settings.h"

#include <windows.h>

namespace movrelta::win32 {

// True when OK applied a scaling to `calculator`; `settings` then hold the
// rounding chosen.
void runScaleDialog(HWND owner, ui::SettingsOwner& settings);

} // namespace movrelta::win32
