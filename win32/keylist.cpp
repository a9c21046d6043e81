/*
 * Builds a modeless window with a two-column list and a closing button. show() makes the frame
 * through TPopup, fills the list from ui::keyListLines(), fits the columns and the window to the
 * texts, and shows the result last. The child handles and the font belong to one window:
 * destroyed() drops them when it goes, and the next show() makes new ones.
 */
#include "win32/keylist.h"

#include "ui/commands.h"
#include "ui/texts.h"
#include "win32/controls.h"
#include "win32/fonts.h"
#include "win32/wide.h"

#include <commctrl.h>

namespace movrelta::win32 {

namespace {

constexpr int margin = 8;
constexpr int buttonWidth = 75;
constexpr int buttonHeight = 23;

// The list copies the title while the message runs, so a caller may pass the text of a temporary.
// The cast is needed because LVCOLUMNW, which also serves for reading titles back, has a non-const
// pointer.
void addColumn(HWND list, int index, const wchar_t* title) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_SUBITEM;
    column.pszText = const_cast<wchar_t*>(title);
    column.iSubItem = index;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&column));
}

} // namespace

void TKeyList::show(HWND owner) {
    // One object has one window at most; an existing one is raised and not filled a second time.
    if (raise()) {
        return;
    }
    const std::wstring caption = wide(ui::texts::keyList);
    if (!create(owner, keyListClassName, caption.c_str(), WS_OVERLAPPEDWINDOW & ~WS_MINIMIZEBOX,
                ui::keyListWidth, ui::keyListHeight)) {
        return;
    }
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE));
    font_ = fonts::message(dpi_);
    // Both controls start at zero size, and layout() places them below. LVS_SHOWSELALWAYS keeps
    // the selected row marked while the button has the focus.
    list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                                LVS_NOSORTHEADER | LVS_SHOWSELALWAYS,
                            0, 0, 0, 0, handle_, nullptr, instance, nullptr);
    close_ =
        CreateWindowExW(0, WC_BUTTONW, wide(ui::texts::close).c_str(),
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0, handle_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), instance, nullptr);
    SetWindowTextW(list_, caption.c_str());
    // WM_SETFONT hands over no ownership: font_ has to live as long as the controls draw with it.
    for (HWND control : {list_, close_}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    }
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    addColumn(list_, 0, wide(ui::texts::keyColumn).c_str());
    addColumn(list_, 1, wide(ui::texts::meaningColumn).c_str());
    int row = 0;
    for (const ui::KeyListLine& line : ui::keyListLines()) {
        std::wstring keys = wide(line.keys);
        std::wstring meaning = wide(line.meaning);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = keys.data();
        SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // Inserting made the row with its first column only; the second is a subitem, set
        // afterwards on the same row.
        item.iSubItem = 1;
        item.pszText = meaning.data();
        SendMessageW(list_, LVM_SETITEMTEXTW, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        ++row;
    }
    layout();
    // Wide enough for the longest text of each column, so that none is cut.
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE);
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE);
    const auto columns = SendMessageW(list_, LVM_GETCOLUMNWIDTH, 0, 0) +
                         SendMessageW(list_, LVM_GETCOLUMNWIDTH, 1, 0);
    // Room for the columns, a vertical scroll bar, the list's two edges and both margins. With
    // columns of 150 and 300 at 96 DPI, a 17-pixel bar and 2-pixel edges this gives 450 + 17 + 4 +
    // 16 = 487.
    const int wanted = static_cast<int>(columns) + GetSystemMetricsForDpi(SM_CXVSCROLL, dpi_) +
                       2 * GetSystemMetricsForDpi(SM_CXEDGE, dpi_) + 2 * scaled(margin);
    RECT client{};
    GetClientRect(handle_, &client);
    // The window is only widened here, and its client height stays. The new size brings WM_SIZE,
    // whose layout() call stretches the list.
    if (wanted > client.right) {
        RECT outer{0, 0, wanted, client.bottom};
        AdjustWindowRectExForDpi(&outer, static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_STYLE)),
                                 FALSE, WS_EX_CONTROLPARENT, dpi_);
        SetWindowPos(handle_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(handle_, SW_SHOW);
    SetFocus(list_);
}

// Child windows are gone before their parent's WM_NCDESTROY, so the handles are just forgotten.
void TKeyList::destroyed() {
    list_ = nullptr;
    close_ = nullptr;
    font_.reset();
}

void TKeyList::rescaled() {
    font_ = fonts::message(dpi_);
    for (HWND control : {list_, close_}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
    }
    layout();
    // Measured after WM_SETFONT, since the widths depend on the new font.
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE);
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE);
}

// The button keeps to the bottom right corner and the list takes the rest. For a 400 × 300 client
// area at 96 DPI, buttonTop is 269, the list runs from 8 to 261 and the button from 317 to 392
// across.
void TKeyList::layout() {
    RECT client{};
    GetClientRect(handle_, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    const int buttonTop = height - scaled(margin + buttonHeight);
    MoveWindow(list_, scaled(margin), scaled(margin), width - 2 * scaled(margin),
               buttonTop - 2 * scaled(margin), TRUE);
    MoveWindow(close_, width - scaled(margin + buttonWidth), buttonTop, scaled(buttonWidth),
               scaled(buttonHeight), TRUE);
}

LRESULT TKeyList::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        layout();
        return 0;
    case WM_COMMAND:
        // IDCANCEL is the button's own id and what Windows' dialog keys send for Esc; IDOK is what
        // they send for Enter when the window names no default button.
        if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
            DestroyWindow(handle_);
            return 0;
        }
        break;
    default:
        break;
    }
    return TPopup::handleMessage(message, wParam, lParam);
}

} // namespace movrelta::win32
