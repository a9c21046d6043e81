// Every text a window shows (menus, dialogs, the tape window, messages,
// tooltips, the key list), in one place for both windows. UTF-8; a window
// converts to its toolkit's string type where it draws.
#pragma once

#include <string_view>

namespace movrelta::texts {

// The program's name: window captions and the error box's caption.
inline constexpr std::string_view appTitle = "Movrelta";

// --- The calculator window, its context menu and its dialogs

// The calculator window's caption: the title and our publisher credit.
inline constexpr std::string_view formCaption = "Movrelta - Movrelta 開発チーム";
// The mode mark when the window was started with the RPN switch.
inline constexpr std::string_view rpnMode = "RPN MODE";

// The context menu's items (their shortcut labels come from the commands'
// key bindings).
inline constexpr std::string_view copy = "コピー";
inline constexpr std::string_view copyAs = "形式を指定してコピー";
inline constexpr std::string_view paste = "貼り付け";
inline constexpr std::string_view alwaysOnTop = "常に手前に表示";
inline constexpr std::string_view settings = "設定…";
inline constexpr std::string_view tape = "テープ";
inline constexpr std::string_view keyList = "キー操作一覧";
inline constexpr std::string_view about = "バージョン情報";
// The tooltip of 常に手前に表示 where the desktop refuses it.
inline constexpr std::string_view keepAboveRefused =
    "このデスクトップ（Wayland）では、ウィンドウを常に手前に表示することが許可されていません";

// The key list (F1): its caption is keyList.
inline constexpr std::string_view keyColumn = "キー";
inline constexpr std::string_view meaningColumn = "操作";
inline constexpr std::string_view close = "閉じる";

// The version box: its caption is about; the heading is followed by the
// product's version.
inline constexpr std::string_view aboutHeading = "Movrelta バージョン ";
inline constexpr std::string_view aboutDetails = "勤務時間の計算機\n"
                                                 "ライセンス: MIT\n"
                                                 "Movrelta 開発チーム";

// The clipboard when the system refuses it.
inline constexpr std::string_view clipboardUnopened = "クリップボードを開けません";
inline constexpr std::string_view clipboardUnwritable = "クリップボードに書けません";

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
