// What a screen reader calls each field of the settings dialog and the
// tooltip it shows, in the dialog's order, the same in both windows.
// 常に手前に表示 has a tooltip only where the desktop refuses it
// (texts::keepAboveRefused).
#pragma once

#include "ui/texts.h"

#include <array>
#include <string_view>

namespace movrelta {

enum class SettingsField { dayHours, dayMinutes, copyForm, alwaysOnTop, keepTape, speakResults };

struct SettingsFieldTexts {
    SettingsField field;
    std::string_view accessibleName; // UTF-8
    std::string_view tooltip;        // empty for none
};

inline constexpr std::array<SettingsFieldTexts, 6> settingsFieldTexts{{
    {SettingsField::dayHours, texts::settingsDayHoursName, {}},
    {SettingsField::dayMinutes, texts::settingsDayMinutesName, {}},
    {SettingsField::copyForm, texts::settingsCopyFormName, {}},
    {SettingsField::alwaysOnTop, texts::settingsAlwaysOnTopName, {}},
    {SettingsField::keepTape, texts::settingsKeepTapeName, texts::settingsKeepTapeTip},
    {SettingsField::speakResults, texts::settingsSpeakResultsName, texts::settingsSpeakResultsTip},
}};

} // namespace movrelta
