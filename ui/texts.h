// Every text a window shows (menus, dialogs, the tape window, messages,
// tooltips, the key list), in one place for both windows. UTF-8; a window
// converts to its toolkit's string type where it draws.
#pragma once

#include <string_view>

namespace movrelta::texts {

// The program's name: window captions and the error box's caption.
inline constexpr std::string_view appTitle = "Movrelta";

// --- The calculator window, its context menu and its dialogs

// 結果の計算…: its menu item, its key list line and its dialog.
inline constexpr std::string_view scaleCommand = "結果の計算…";
inline constexpr std::string_view scaleKeyHelp = "結果の計算（掛ける・割る・丸め）";
inline constexpr std::string_view scaleTitle = "結果の計算";
inline constexpr std::string_view scaleTimesLabel = "掛ける:";
inline constexpr std::string_view scaleDivideLabel = "割る:";
inline constexpr std::string_view scaleFactorHint = "空欄は 1。小数は 4 桁まで、10% も可";
inline constexpr std::string_view scaleUnitLabel = "丸めの単位（分）:";
inline constexpr std::string_view scaleRoundingLabel = "丸め:";
// The result the dialog works on: "結果: 1日2時30分".
inline constexpr std::string_view scaleResultLabel = "結果: ";

// --- The settings dialog

// --- The tape window

} // namespace movrelta::texts
