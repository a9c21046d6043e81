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

inline constexpr std::string_view settingsTitle = "設定";
// Labels with their access keys, and the names a screen reader says.
inline constexpr std::string_view settingsDayLabel = "1日の勤務時間(&D):";
inline constexpr std::string_view settingsDayHoursName = "1日の勤務時間（時間）";
inline constexpr std::string_view settingsDayMinutesName = "1日の勤務時間（分）";
inline constexpr std::string_view settingsHoursUnit = "時間";
inline constexpr std::string_view settingsMinutesUnit = "分";
inline constexpr std::string_view settingsCopyFormLabel = "既定のコピー形式(&F):";
inline constexpr std::string_view settingsCopyFormName = "既定のコピー形式";
inline constexpr std::string_view settingsAlwaysOnTop = "常に手前に表示(&T)";
inline constexpr std::string_view settingsAlwaysOnTopName = "常に手前に表示";
inline constexpr std::string_view settingsKeepTape = "テープを保存する(&S)";
inline constexpr std::string_view settingsKeepTapeName = "テープを保存する";
inline constexpr std::string_view settingsKeepTapeTip = "テープを次に起動したときにも表示します";
inline constexpr std::string_view settingsOk = "OK";
inline constexpr std::string_view settingsCancel = "キャンセル";

// --- The tape window

} // namespace movrelta::texts
