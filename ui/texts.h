// Every text a window shows (menus, dialogs, the tape window, messages,
// tooltips, the key list), in one place for every front end. UTF-8; a window
// converts to its toolkit's string type where it draws. The store's own
// texts (a file's errors, the kept tape's lines) stay in store/, beside it.
#pragma once

#include "worktime/forms.h"

#include <string_view>

namespace movrelta::ui::texts {

// The program's name: window captions and the error box's caption.
inline constexpr std::string_view appTitle = "Movrelta";

// --- The calculator window, its context menu and its dialogs

// The buttons that close a dialog (設定, 結果の計算).
inline constexpr std::string_view dialogOk = "OK";
inline constexpr std::string_view dialogCancel = "キャンセル";

// The calculator window's caption: the title and our publisher credit.
inline constexpr std::string_view formCaption = "Movrelta - Movrelta 開発チーム";
// The mode mark when the window was started with the RPN switch.
inline constexpr std::string_view rpnMode = "RPN MODE";

// The context menu's items (their shortcut labels come from the commands'
// key bindings).
inline constexpr std::string_view copy = "コピー";
inline constexpr std::string_view copyAs = "形式を指定してコピー";
inline constexpr std::string_view paste = "貼り付け";
inline constexpr std::string_view memoryAdd = "メモリーに加算 (M+)";
inline constexpr std::string_view memorySubtract = "メモリーから減算 (M−)";
inline constexpr std::string_view memoryClear = "メモリーをクリア (MC)";
inline constexpr std::string_view alwaysOnTop = "常に手前に表示";
inline constexpr std::string_view settings = "設定…";
inline constexpr std::string_view tape = "テープ";
inline constexpr std::string_view keyList = "キー操作一覧";
inline constexpr std::string_view about = "バージョン情報";
// The tooltip of 常に手前に表示 where the desktop refuses it.
inline constexpr std::string_view keepAboveRefused =
    "このデスクトップ（Wayland）では、ウィンドウを常に手前に表示することが許可されていません";

// The web page (movrelta.html): what a browser does not let a page do, and
// what the page cannot do yet.
inline constexpr std::string_view keepAboveInBrowser =
    "ブラウザーのページは、常に手前に表示することができません";
inline constexpr std::string_view pasteByKey =
    "ブラウザーがメニューからの貼り付けを許可していません。Ctrl+V で貼り付けてください";
inline constexpr std::string_view notInPageYet = "このページではまだ使えません";
inline constexpr std::string_view storageRefused =
    "このブラウザーはページに保存することを許可していません。設定はページを閉じるまで有効です";
// The web page's version box: the displays' font and its licence.
inline constexpr std::string_view pageFontNotice =
    "表示のフォント: Movrelta Gothic（IPAゴシックの一部、IPAフォントライセンスv1.0）\n"
    "ライセンスの全文はこのページのソースと LICENSE にあります";

// The key list (F1): its caption is keyList. The calculator's keys and the
// form's own, then what each command's key does and the menu's own keys.
struct KeyHelp {
    std::string_view keys;
    std::string_view meaning;
};
inline constexpr KeyHelp calculatorKeys[] = {
    {"0 ～ 9", "数字を入力する"},
    {". または :", "入力した数を日、時、分の順に区切る"},
    {"+", "足す（RPN モードではすぐに足す）"},
    {"-", "引く（RPN モードではすぐに引く）"},
    {"= または Enter", "計算する（RPN モードでは入力を結果に移す）"},
    {"Backspace", "最後の数字を消す（BS）"},
    {"a", "オールクリア（AC、メモリーは残る）"},
    {"c", "入力をクリアする（C）"},
    {"m", "結果をメモリーに記憶する（M）"},
    {"r", "メモリーを入力に呼び出す（R）"},
    {"Enter（ボタンを押した直後）", "そのボタンをもう一度押す"},
    {"Tab", "丸めの選択に移る"},
    {"← ↑ → ↓", "フォーカスを移す（入力欄ではカーソルを動かす）"},
};
inline constexpr std::string_view copyHelp = "結果をコピーする（丸め単位の欄では選択した文字）";
inline constexpr std::string_view pasteHelp =
    "クリップボードの時間を入力に貼り付ける（丸め単位の欄では文字）";
inline constexpr std::string_view memoryAddHelp = "結果をメモリーに足す（M+）";
inline constexpr std::string_view memorySubtractHelp = "結果をメモリーから引く（M−）";
inline constexpr std::string_view memoryClearHelp = "メモリーを 0 にする（MC）";
inline constexpr std::string_view settingsHelp = "設定";
inline constexpr std::string_view tapeHelp = "テープ（入力と丸めと結果の記録）を開く";
inline constexpr std::string_view keyListHelp = "キー操作一覧";
inline constexpr KeyHelp menuKeys = {"Shift+F10 またはメニューキー", "メニューを開く"};
inline constexpr std::string_view keyColumn = "キー";
inline constexpr std::string_view meaningColumn = "操作";
inline constexpr std::string_view close = "閉じる";

// The version box: its caption is about; the heading is followed by the
// product's version.
inline constexpr std::string_view aboutHeading = "Movrelta バージョン ";
inline constexpr std::string_view aboutDetails = "勤務時間の計算機\n"
                                                 "ライセンス: MIT\n"
                                                 "Movrelta 開発チーム";

// The clipboard when the system refuses a write (a read that cannot be
// made is a ClipboardError, worktime/forms.h).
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
// The line under the fields: the exact value, the arrow, the result in
// hours and, in brackets, in the display's parts.
inline constexpr std::string_view scaleArrow = " → ";
inline constexpr std::string_view scalePartsOpen = "（";
inline constexpr std::string_view scalePartsClose = "）";

// The amount forms' names: 形式を指定してコピー's items and the settings
// dialog's list of copy forms show them beside the form's text.
std::string_view copyFormName(AmountForm form);

// --- The settings dialog

inline constexpr std::string_view settingsTitle = "設定";
// The settings could not be kept: "設定を保存できません: <file> (<why>)。…".
inline constexpr std::string_view settingsNotSaved = "設定を保存できません";
inline constexpr std::string_view settingsHeldUntilClosed = "。この設定は電卓を閉じるまで有効です";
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
inline constexpr std::string_view settingsSpeakResults = "結果を読み上げる(&R)";
inline constexpr std::string_view settingsSpeakResultsName = "結果を読み上げる";
inline constexpr std::string_view settingsSpeakResultsTip =
    "計算の結果をスクリーンリーダーに伝えます";

// --- The tape window

inline constexpr std::string_view tapeTitle = "テープ";
inline constexpr std::string_view tapeCopyAll = "すべてコピー";
inline constexpr std::string_view tapeExport = "CSV に書き出す…";
inline constexpr std::string_view tapeClear = "クリア";
// The status line: "4 行".
inline constexpr std::string_view tapeRowsUnit = " 行";
// A line's marks are the tape's own (store/tapetext.h).
// The widest a column's text can be, for measuring the columns.
inline constexpr std::string_view tapeWidestTime = "0000/00/00 00:00  ";
inline constexpr std::string_view tapeWidestKey = "= ";
inline constexpr std::string_view tapeWidestEntry = "※-99日23時59分 → -99日23時59分  ";
inline constexpr std::string_view tapeWidestResult = "= -99日23時59分  ";
inline constexpr std::string_view tapeWidestHours = "-9999.99時間";
// The row commands.
inline constexpr std::string_view tapeCorrect = "訂正…";
inline constexpr std::string_view tapeDelete = "削除";
inline constexpr std::string_view tapeUndo = "元に戻す";
inline constexpr std::string_view tapeRecall = "計算機の入力へ";
inline constexpr std::string_view tapeCopy = "コピー";
// The correction field, as a screen reader names and describes it.
inline constexpr std::string_view tapeCorrectionName = "訂正する入力";
inline constexpr std::string_view tapeCorrectionHelp =
    "貼り付けと同じ書き方で入力し、Enter で訂正、Esc で取り消し";
// --- What a screen reader is told: "結果 マイナス 1日 2時間 30分",
// "入力 2日 3時間", "メモリー クリア"; the numbers go between the words.
inline constexpr std::string_view spokenResultWord = "結果 ";
inline constexpr std::string_view spokenEntryWord = "入力 ";
inline constexpr std::string_view spokenMemoryWord = "メモリー ";
inline constexpr std::string_view spokenMemoryCleared = "メモリー クリア";
inline constexpr std::string_view spokenMinus = "マイナス ";
inline constexpr std::string_view spokenDays = "日";
inline constexpr std::string_view spokenHours = "時間";
inline constexpr std::string_view spokenMinutes = "分";
// After the result, when the first operator turned round down into round up.
inline constexpr std::string_view spokenNowRoundingUp = "。切り上げに変わりました";

// Said by a screen reader for a row just recorded, before its text.
inline constexpr std::string_view tapeNewRow = "新しい行: ";
// クリア on more than one row: "テープの 4 行をすべて消しますか？".
inline constexpr std::string_view tapeClearQuestionBefore = "テープの ";
inline constexpr std::string_view tapeClearQuestionAfter = " 行をすべて消しますか？";
inline constexpr std::string_view tapeClearYes = "消す";
inline constexpr std::string_view tapeClearNo = "キャンセル";
// CSV に書き出す…: the Save dialog's title and the kinds of file it offers.
inline constexpr std::string_view tapeCsvTitle = "CSV に書き出す";
inline constexpr std::string_view tapeCsvFiles = "CSV ファイル";
inline constexpr std::string_view tapeAllFiles = "すべてのファイル";
inline constexpr std::string_view tapeCsvNotWritten = "CSV ファイルを書き出せません: ";
inline constexpr std::string_view tapeSaveDialogMissing = "ファイルの保存ダイアログを開けません";
// The page's tape: the kept tape saved to a file and a saved one opened.
inline constexpr std::string_view tapeSaveFile = "ファイルに保存";
inline constexpr std::string_view tapeOpenFile = "ファイルを開く…";
inline constexpr std::string_view tapeFileName = "movrelta-tape.txt";
inline constexpr std::string_view tapeFileNotWritten = "テープのファイルを書き出せません";
inline constexpr std::string_view tapeNotATapeFile = "このファイルはテープとして読めません";

} // namespace movrelta::ui::texts
