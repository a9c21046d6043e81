// Every key of the calculator windows, the calculator's own first, as the
// key list (F1) shows them. One table for every window.
#pragma once

#include <array>

namespace movrelta {

struct KeyHelp {
    const char16_t* keys;
    const char16_t* meaning;
};

inline constexpr std::array<KeyHelp, 20> keyHelp{{
    {u"0 ～ 9", u"数字を入力する"},
    {u". または :", u"入力した数を日、時、分の順に区切る"},
    {u"+", u"足す（RPN モードではすぐに足す）"},
    {u"-", u"引く（RPN モードではすぐに引く）"},
    {u"= または Enter", u"計算する（RPN モードでは入力を結果に移す）"},
    {u"Backspace", u"最後の数字を消す（BS）"},
    {u"a", u"オールクリア（AC、メモリーは残る）"},
    {u"c", u"入力をクリアする（C）"},
    {u"m", u"結果をメモリーに記憶する（M）"},
    {u"r", u"メモリーを入力に呼び出す（R）"},
    {u"Enter（ボタンを押した直後）", u"そのボタンをもう一度押す"},
    {u"Tab", u"丸めの選択に移る"},
    {u"← ↑ → ↓", u"フォーカスを移す（入力欄ではカーソルを動かす）"},
    {u"Ctrl+C", u"結果をコピーする（丸め単位の欄では選択した文字）"},
    {u"Ctrl+V", u"クリップボードの時間を入力に貼り付ける（丸め単位の欄では文字）"},
    {u"Ctrl+,", u"設定"},
    {u"Ctrl+T", u"テープ（入力と丸めと結果の記録）を開く"},
    {u"Ctrl+K", u"結果の計算（結果を掛ける・割る・一度だけ丸める）"},
    {u"F1", u"キー操作一覧"},
    {u"Shift+F10 またはメニューキー", u"メニューを開く"},
}};

} // namespace movrelta
