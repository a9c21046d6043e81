#include "win32/tape.h"

#include "store/files.h"
#include "store/tapestore.h"
#include "store/tapetext.h"
#include "win32/clipboard.h"
#include "win32/controls.h"
#include "win32/fonts.h"
#include "win32/libraries.h"
#include "win32/wide.h"
#include "worktime/errors.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <commctrl.h>
#include <commdlg.h>
#include <variant>
#include <vector>
#include <windowsx.h>

namespace movrelta::win32 {

namespace {

constexpr int tapeWidth = 576;
constexpr int tapeHeight = 250;
constexpr int margin = 6;
constexpr int buttonHeight = 24;
constexpr int statusHeight = 16;

// Posted when the correction field loses the focus (wParam: the field):
// it is closed unchanged, unless it has been closed since.
constexpr UINT cancelCorrectionMessage = WM_APP + 1;

struct Column {
    int width; // 96-DPI pixels
    int format;
};
// Time, key, entry (→ rounded), result, hours.
constexpr std::array<Column, 5> columns{{
    {108, LVCFMT_LEFT},
    {24, LVCFMT_LEFT},
    {190, LVCFMT_LEFT},
    {120, LVCFMT_LEFT},
    {90, LVCFMT_RIGHT},
}};

struct ButtonSpec {
    TapeControlId id;
    const wchar_t* text;
    int width;
};
constexpr std::array<ButtonSpec, 3> buttons{{
    {idTapeCopyAll, L"すべてコピー", 96},
    {idTapeExport, L"CSV に書き出す…", 112},
    {idTapeClear, L"クリア", 72},
}};

std::string utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

std::u16string fromUtf8Text(const std::string& text) {
    return fromUtf8(text);
}

} // namespace

TTape::TTape(HWND form) : form_(form), keeper_(TapeStore::defaultDirectory()) {
    keeper_.noticeChanged = [this](const std::string&) {
        updateStatus();
    };
}

TTape::~TTape() {
    if (handle_ != nullptr) {
        savePlace();
    }
    keeper_.list().setWatcher(nullptr);
}

void TTape::show() {
    ensureLoaded();
    if (handle_ == nullptr) {
        if (!create(form_, tapeClassName, tapeCaption, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                    tapeWidth, tapeHeight, WS_EX_TOOLWINDOW)) {
            return;
        }
        createControls();
        place();
        keeper_.list().setWatcher(this);
        updateCount(true);
    }
    ShowWindow(handle_, SW_SHOWNOACTIVATE);
    SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TTape::createControls() {
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(handle_, GWLP_HINSTANCE));
    font_ = fonts::message(dpi_);
    const auto make = [&](DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style,
                          int id) {
        HWND control = CreateWindowExW(
            exStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, handle_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
        return control;
    };
    list_ = make(WS_EX_CLIENTEDGE, WC_LISTVIEWW, tapeCaption,
                 WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT | LVS_OWNERDATA | LVS_NOCOLUMNHEADER |
                     LVS_SHOWSELALWAYS,
                 idTapeList);
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        column.fmt = columns[i].format;
        column.cx = scaled(columns[i].width);
        column.iSubItem = static_cast<int>(i);
        SendMessageW(list_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    for (const ButtonSpec& button : buttons) {
        HWND control = make(0, WC_BUTTONW, button.text, WS_TABSTOP | BS_PUSHBUTTON, button.id);
        // Ctrl+Z undoes wherever the keyboard is in the window.
        SetWindowSubclass(control, buttonProc, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    status_ = make(0, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, idTapeStatus);
    makeTip(instance);
    layout();
}

// A tooltip of our own over the list rather than the list view's info tips,
// which Wine's list view does not give: one tool, the whole list, whose
// text is asked for (TTN_GETDISPINFO) for the row under the mouse.
void TTape::makeTip(HINSTANCE instance) {
    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                           WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, handle_, nullptr, instance, nullptr);
    if (tip_ == nullptr) {
        return;
    }
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = handle_;
    tool.uId = reinterpret_cast<UINT_PTR>(list_);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, scaled(400));
    SetWindowSubclass(list_, listProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK TTape::buttonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR self) {
    if (message == WM_KEYDOWN && wParam == 'Z' && (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
        // Through the window's procedure and its error handler.
        SendMessageW(reinterpret_cast<TTape*>(self)->handle_, WM_COMMAND, cmdTapeUndo, 0);
        return 0;
    }
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, buttonProc, id);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK TTape::listProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                 UINT_PTR id, DWORD_PTR self) {
    auto* tape = reinterpret_cast<TTape*>(self);
    if (message == WM_MOUSEMOVE) {
        tape->mouseMoved({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    } else if ((message == WM_VSCROLL || message == WM_HSCROLL || message == WM_MOUSEWHEEL) &&
               tape->editor_ != nullptr) {
        // The rows move away from the correction field: closed unchanged.
        tape->finishCorrection(false);
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, listProc, id);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

void TTape::mouseMoved(POINT at) {
    LVHITTESTINFO hit{};
    hit.pt = at;
    const auto line =
        static_cast<int>(SendMessageW(list_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (line != tipLine_ && tip_ != nullptr) {
        // Another row: the tip goes and asks for its text anew.
        tipLine_ = line;
        SendMessageW(tip_, TTM_ACTIVATE, FALSE, 0);
        SendMessageW(tip_, TTM_ACTIVATE, TRUE, 0);
    }
}

void TTape::layout() {
    if (list_ == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(handle_, &client);
    const int width = client.right;
    const int height = client.bottom;
    const int statusTop = height - scaled(margin + statusHeight);
    const int buttonTop = statusTop - scaled(margin + buttonHeight);
    MoveWindow(list_, scaled(margin), scaled(margin), width - 2 * scaled(margin),
               buttonTop - 2 * scaled(margin), TRUE);
    // すべてコピー and CSV に書き出す… at the left, クリア at the right.
    int left = scaled(margin);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const int w = scaled(buttons[i].width);
        const int x = i + 1 == buttons.size() ? width - scaled(margin) - w : left;
        MoveWindow(GetDlgItem(handle_, buttons[i].id), x, buttonTop, w, scaled(buttonHeight), TRUE);
        left += w + scaled(margin);
    }
    MoveWindow(status_, scaled(margin), statusTop, width - 2 * scaled(margin), scaled(statusHeight),
               TRUE);
}

// Where the user left it, while that is on a screen still; else beside the
// calculator: to its right, else to its left, below or above it, wherever
// the screen has room.
void TTape::place() {
    RECT frame{};
    GetWindowRect(handle_, &frame);
    RECT client{};
    GetClientRect(handle_, &client);
    const int frameWidth = (frame.right - frame.left) - client.right;
    const int frameHeight = (frame.bottom - frame.top) - client.bottom;
    if (keptPlace) {
        // Where the user left it, fitted to the screen as it is now; beside
        // the calculator when that is on no screen now (its size is kept).
        const RECT kept{keptPlace->x, keptPlace->y, keptPlace->x + keptPlace->width,
                        keptPlace->y + keptPlace->height};
        const bool onScreen = MonitorFromRect(&kept, MONITOR_DEFAULTTONULL) != nullptr;
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(onScreen ? MonitorFromRect(&kept, MONITOR_DEFAULTTONEAREST)
                                 : MonitorFromWindow(form_, MONITOR_DEFAULTTONEAREST),
                        &monitor);
        const RECT& work = monitor.rcWork;
        const WindowPlace fit = fitWindowPlace(
            *keptPlace, {work.left, work.top, work.right - work.left, work.bottom - work.top},
            {0, 0, scaled(minimumWidth), scaled(minimumHeight)}, frameWidth, frameHeight);
        SetWindowPos(handle_, nullptr, fit.x, fit.y, fit.width + frameWidth,
                     fit.height + frameHeight, SWP_NOZORDER | SWP_NOACTIVATE);
        if (onScreen) {
            return;
        }
        GetWindowRect(handle_, &frame);
    }
    RECT form{};
    GetWindowRect(form_, &form);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(form_, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT screen = monitor.rcWork;
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int gap = scaled(8);
    const std::array<POINT, 4> places{{
        {form.right + gap, form.top},
        {form.left - gap - width, form.top},
        {form.left, form.bottom + gap},
        {form.left, form.top - gap - height},
    }};
    POINT best{};
    long long least = -1;
    for (const POINT& p : places) {
        const int x =
            std::clamp<int>(p.x, screen.left, std::max<int>(screen.left, screen.right - width));
        const int y =
            std::clamp<int>(p.y, screen.top, std::max<int>(screen.top, screen.bottom - height));
        const RECT at{x, y, x + width, y + height};
        RECT covered{};
        const long long area = IntersectRect(&covered, &at, &form) != 0
                                   ? static_cast<long long>(covered.right - covered.left) *
                                         (covered.bottom - covered.top)
                                   : 0;
        if (least < 0 || area < least) {
            least = area;
            best = {x, y};
        }
    }
    SetWindowPos(handle_, nullptr, best.x, best.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TTape::savePlace() {
    RECT frame{};
    RECT client{};
    if (IsIconic(handle_) || GetWindowRect(handle_, &frame) == 0 ||
        GetClientRect(handle_, &client) == 0) {
        return;
    }
    const WindowPlace place{frame.left, frame.top, client.right, client.bottom};
    if (place != keptPlace && keepPlace) {
        keptPlace = place;
        keepPlace(place);
    }
}

void TTape::rescaled() {
    // The rows move and change size under the correction field: closed.
    finishCorrection(false);
    font_ = fonts::message(dpi_);
    for (HWND control = GetWindow(handle_, GW_CHILD); control != nullptr;
         control = GetWindow(control, GW_HWNDNEXT)) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        SendMessageW(list_, LVM_SETCOLUMNWIDTH, i, scaled(columns[i].width));
    }
    layout();
}

void TTape::destroyed() {
    keeper_.list().setWatcher(nullptr);
    tip_ = nullptr; // owned by the window, gone with it
    tipLine_ = -1;
    lastFocus_ = nullptr;
    editor_ = nullptr;
    editing_ = -1;
    list_ = nullptr;
    status_ = nullptr;
    font_.reset();
}

void TTape::updateCount(bool scrollToEnd) {
    if (list_ == nullptr) {
        return;
    }
    const auto count = keeper_.list().records().size();
    SendMessageW(list_, LVM_SETITEMCOUNT, count, LVSICF_NOSCROLL);
    InvalidateRect(list_, nullptr, FALSE);
    if (scrollToEnd && count > 0) {
        SendMessageW(list_, LVM_ENSUREVISIBLE, count - 1, FALSE);
    }
    updateStatus();
}

void TTape::updateStatus() {
    if (status_ == nullptr) {
        return;
    }
    std::wstring text = std::to_wstring(keeper_.list().rows()) + L" 行";
    if (!keeper_.notice().empty()) {
        text += L"  " + wide(fromUtf8Text(keeper_.notice()));
    }
    SetWindowTextW(status_, text.c_str());
}

void TTape::inserting(std::size_t /*first*/, std::size_t /*last*/) {}
void TTape::inserted() {
    updateCount(true);
}
void TTape::removingFront(std::size_t /*count*/) {}
void TTape::removed() {
    updateCount(false);
}
void TTape::resetting() {}
void TTape::replacing(std::size_t /*first*/, std::size_t /*count*/, std::size_t /*with*/) {}
void TTape::replaced(std::size_t /*first*/, std::size_t /*count*/, std::size_t /*with*/) {
    // A calculation corrected in place: the view and the selection stay.
    updateCount(false);
}
void TTape::reset() {
    if (list_ != nullptr) {
        // Nothing stays selected in a list that was emptied or read anew.
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED;
        SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(&item));
    }
    updateCount(true);
}

std::wstring TTape::cellText(std::size_t index, int column) const {
    const auto& records = keeper_.list().records();
    if (index >= records.size()) {
        return {};
    }
    const auto* row = std::get_if<TapeRow>(&records[index]);
    if (row == nullptr) {
        return {};
    }
    switch (column) {
    case 0:
        return wide(tapeTimeText(records, index));
    case 1:
        return wide(tapeKeyText(*row));
    case 2: {
        // A corrected entry is marked.
        std::u16string text = row->original ? u"※" : u"";
        text += tapeEntryText(*row);
        if (row->rounded != row->entry && !row->scaling) {
            text += u" → " + tapeAmountText(row->rounded, row->dayMinutes);
        }
        return wide(text);
    }
    case 3:
        return L"= " + wide(tapeAmountText(row->result, row->dayMinutes));
    case 4:
        return wide(tapeHoursText(*row)) + L"時間";
    default:
        return {};
    }
}

LRESULT TTape::notify(const NMHDR& header) {
    if (header.hwndFrom == tip_ && tip_ != nullptr && header.code == TTN_GETDISPINFOW) {
        // A corrected row tells its original entry; other places no tip.
        auto& info = *reinterpret_cast<NMTTDISPINFOW*>(const_cast<NMHDR*>(&header));
        tipText_.clear();
        const auto& records = keeper_.list().records();
        if (tipLine_ >= 0 && static_cast<std::size_t>(tipLine_) < records.size()) {
            if (const auto* row =
                    std::get_if<TapeRow>(&records[static_cast<std::size_t>(tipLine_)])) {
                tipText_ = wide(tapeCorrectionText(*row));
            }
        }
        info.lpszText = tipText_.data();
        info.szText[0] = L'\0';
        info.hinst = nullptr;
        return 0;
    }
    if (header.hwndFrom != list_) {
        return 0;
    }
    switch (header.code) {
    case LVN_GETDISPINFOW: {
        auto& info = *reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header));
        if ((info.item.mask & LVIF_TEXT) != 0 && info.item.cchTextMax > 0) {
            cell_ = cellText(static_cast<std::size_t>(info.item.iItem), info.item.iSubItem);
            const auto most = static_cast<std::size_t>(info.item.cchTextMax - 1);
            const std::size_t length = std::min(cell_.size(), most);
            cell_.copy(info.item.pszText, length);
            info.item.pszText[length] = L'\0';
        }
        return 0;
    }
    case NM_CUSTOMDRAW: {
        auto& draw = *reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(&header));
        if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) {
            return CDRF_NOTIFYITEMDRAW;
        }
        if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            const auto index = static_cast<std::size_t>(draw.nmcd.dwItemSpec);
            const auto& records = keeper_.list().records();
            const bool divider =
                index < records.size() && std::holds_alternative<TapeDivider>(records[index]);
            // The rounded entry stands out, as in the Linux window.
            const bool rounded = !divider && index < records.size() &&
                                 std::get<TapeRow>(records[index]).rounded !=
                                     std::get<TapeRow>(records[index]).entry;
            if (divider) {
                RECT r{};
                r.left = LVIR_BOUNDS;
                SendMessageW(list_, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
                const bool selected =
                    SendMessageW(list_, LVM_GETITEMSTATE, index, LVIS_SELECTED) != 0;
                FillRect(draw.nmcd.hdc, &r,
                         GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
                const PenHandle line(CreatePen(
                    PS_DOT, 1, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_GRAYTEXT)));
                const HGDIOBJ old = SelectObject(draw.nmcd.hdc, line.get());
                const int y = (r.top + r.bottom) / 2;
                MoveToEx(draw.nmcd.hdc, r.left + scaled(4), y, nullptr);
                LineTo(draw.nmcd.hdc, r.right - scaled(4), y);
                SelectObject(draw.nmcd.hdc, old);
                return CDRF_SKIPDEFAULT;
            }
            return rounded ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
        }
        if (draw.nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
            const bool selected =
                SendMessageW(list_, LVM_GETITEMSTATE, draw.nmcd.dwItemSpec, LVIS_SELECTED) != 0;
            if (draw.iSubItem == 2 && !selected) {
                draw.clrText = RGB(0xb0, 0x40, 0x00);
            } else {
                draw.clrText = GetSysColor(COLOR_WINDOWTEXT);
            }
            return CDRF_DODEFAULT;
        }
        return CDRF_DODEFAULT;
    }
    case LVN_KEYDOWN:
        keyDown(reinterpret_cast<const NMLVKEYDOWN*>(&header)->wVKey);
        return 0;
    case NM_DBLCLK:
        recallCurrent();
        return 0;
    default:
        return 0;
    }
}

LRESULT TTape::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        layout();
        return 0;
    case WM_EXITSIZEMOVE:
        savePlace();
        return 0;
    case WM_DESTROY:
        // Also when the calculator closes, which takes its tape with it.
        savePlace();
        break;
    case WM_CLOSE:
        savePlace();
        ShowWindow(handle_, SW_HIDE);
        return 0;
    case WM_NOTIFY:
        return notify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_ACTIVATE:
        // The keyboard comes back to the control that had it (the list at
        // first), as in a dialog: after the error box too.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus != nullptr && IsChild(handle_, focus)) {
                lastFocus_ = focus;
            }
        } else if (HIWORD(wParam) == 0) {
            focusBack();
        }
        return 0;
    case WM_SETFOCUS:
        focusBack();
        return 0;
    case cancelCorrectionMessage:
        if (editor_ != nullptr && reinterpret_cast<HWND>(wParam) == editor_) {
            finishCorrection(false);
        }
        return 0;
    case WM_CONTEXTMENU:
        if (reinterpret_cast<HWND>(wParam) == list_) {
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (lParam == -1) {
                // Shift+F10 or the menu key: under the current row.
                RECT row{};
                row.left = LVIR_BOUNDS;
                const int line = static_cast<int>(
                    SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
                if (line < 0 || SendMessageW(list_, LVM_GETITEMRECT, static_cast<WPARAM>(line),
                                             reinterpret_cast<LPARAM>(&row)) == 0) {
                    row = {};
                }
                at = {row.left + scaled(24), row.bottom};
                ClientToScreen(list_, &at);
            }
            showRowMenu(at);
            return 0;
        }
        break;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case idTapeCopyAll:
            copyAll();
            return 0;
        case idTapeExport:
            exportCsv();
            return 0;
        case idTapeClear:
            clearTape();
            return 0;
        case IDOK:
            // Enter: corrects while the correction field is open, on a row
            // puts its result into the calculator, on a button presses it.
            if (editor_ != nullptr) {
                finishCorrection(true);
            } else if (HWND focus = GetFocus(); focus == list_) {
                recallCurrent();
            } else if (focus != nullptr && GetParent(focus) == handle_ &&
                       (SendMessageW(focus, WM_GETDLGCODE, 0, 0) &
                        (DLGC_UNDEFPUSHBUTTON | DLGC_DEFPUSHBUTTON)) != 0) {
                SendMessageW(focus, BM_CLICK, 0, 0);
            }
            return 0;
        case IDCANCEL:
            if (editor_ != nullptr) {
                finishCorrection(false);
            } else {
                SendMessageW(handle_, WM_CLOSE, 0, 0);
            }
            return 0;
        case idTapeCorrection:
            if (HIWORD(wParam) == EN_KILLFOCUS && editor_ != nullptr) {
                // Leaving the field cancels, once the current message is done.
                PostMessageW(handle_, cancelCorrectionMessage, reinterpret_cast<WPARAM>(editor_),
                             0);
            }
            return 0;
        case cmdTapeCorrect:
            startCorrection();
            return 0;
        case cmdTapeDelete:
            deleteCurrent();
            return 0;
        case cmdTapeUndo:
            undo();
            return 0;
        case cmdTapeRecall:
            recallCurrent();
            return 0;
        case cmdTapeCopy:
            copySelected();
            return 0;
        default:
            break;
        }
        break;
    case WM_CTLCOLORSTATIC: {
        auto dc = reinterpret_cast<HDC>(wParam);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    default:
        break;
    }
    return TPopup::handleMessage(message, wParam, lParam);
}

bool TTape::keyDown(unsigned key) {
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (ctrl && key == 'C') {
        copySelected();
    } else if (ctrl && key == 'Z') {
        undo();
    } else if (!ctrl && key == VK_F2) {
        startCorrection();
    } else if (!ctrl && key == VK_DELETE) {
        deleteCurrent();
    } else {
        return false;
    }
    return true;
}

int TTape::currentRow() const {
    if (list_ == nullptr) {
        return -1;
    }
    const auto line = static_cast<int>(
        SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    const auto& records = keeper_.list().records();
    if (line < 0 || static_cast<std::size_t>(line) >= records.size() ||
        !std::holds_alternative<TapeRow>(records[static_cast<std::size_t>(line)])) {
        return -1;
    }
    return line;
}

void TTape::showRowMenu(POINT screen) {
    const bool row = currentRow() >= 0;
    const MenuHandle menu(CreatePopupMenu());
    const auto rowState = static_cast<UINT>(row ? MF_ENABLED : MF_GRAYED);
    AppendMenuW(menu.get(), MF_STRING | rowState, cmdTapeCorrect, L"訂正…\tF2");
    AppendMenuW(menu.get(), MF_STRING | rowState, cmdTapeDelete, L"削除\tDel");
    AppendMenuW(menu.get(),
                static_cast<UINT>(MF_STRING | (keeper_.canUndo() ? MF_ENABLED : MF_GRAYED)),
                cmdTapeUndo, L"元に戻す\tCtrl+Z");
    AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu.get(), MF_STRING | rowState, cmdTapeRecall, L"計算機の入力へ\tEnter");
    AppendMenuW(menu.get(), MF_STRING, cmdTapeCopy, L"コピー\tCtrl+C");
    TrackPopupMenuEx(menu.get(), TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, screen.x, screen.y,
                     handle_, nullptr);
}

void TTape::startCorrection() {
    const int line = currentRow();
    if (line < 0) {
        return;
    }
    finishCorrection(false);
    SendMessageW(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(line), FALSE);
    RECT cell{};
    cell.top = 2; // the entry's column
    cell.left = LVIR_BOUNDS;
    SendMessageW(list_, LVM_GETSUBITEMRECT, static_cast<WPARAM>(line),
                 reinterpret_cast<LPARAM>(&cell));
    MapWindowPoints(list_, handle_, reinterpret_cast<POINT*>(&cell), 2);
    const auto& row = std::get<TapeRow>(keeper_.list().records()[static_cast<std::size_t>(line)]);
    const std::wstring text = wide(tapeEntryText(row));
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(handle_, GWLP_HINSTANCE));
    editing_ = line;
    // A child of the window, not of the list, so the dialog keys reach it.
    editor_ = CreateWindowExW(
        WS_EX_CLIENTEDGE, WC_EDITW, text.c_str(),
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, cell.left, cell.top - 2,
        cell.right - cell.left, cell.bottom - cell.top + 4, handle_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(idTapeCorrection)), instance, nullptr);
    // The displays' Japanese font: an edit box draws no glyph another font
    // would lend it.
    editorFont_ = fonts::display(13, dpi_);
    SendMessageW(editor_, WM_SETFONT, reinterpret_cast<WPARAM>(editorFont_.get()), FALSE);
    SetWindowPos(editor_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SendMessageW(editor_, EM_SETSEL, 0, -1);
    SetFocus(editor_);
}

void TTape::finishCorrection(bool apply) {
    if (editor_ == nullptr) {
        return;
    }
    HWND editor = editor_;
    const std::wstring text = windowText(editor);
    const int line = editing_;
    editor_ = nullptr;
    editing_ = -1;
    SetFocus(list_);
    DestroyWindow(editor);
    if (apply && line >= 0) {
        // Text that cannot be read throws and changes nothing.
        keeper_.correct(static_cast<std::size_t>(line), narrow16(text));
    }
}

void TTape::deleteCurrent() {
    if (const int line = currentRow(); line >= 0) {
        keeper_.removeRow(static_cast<std::size_t>(line));
        // The row that took its place is the current one.
        selectLine(line);
    }
}

void TTape::focusBack() {
    HWND focus = lastFocus_ != nullptr && IsWindow(lastFocus_) && IsChild(handle_, lastFocus_)
                     ? lastFocus_
                     : list_;
    if (focus != nullptr) {
        SetFocus(focus);
    }
}

void TTape::selectLine(int line) {
    const auto count = static_cast<int>(keeper_.list().records().size());
    if (list_ == nullptr || count == 0) {
        return;
    }
    line = std::clamp(line, 0, count - 1);
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED;
    SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(line),
                 reinterpret_cast<LPARAM>(&item));
    SendMessageW(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(line), FALSE);
}

void TTape::recallCurrent() {
    if (const int line = currentRow(); line >= 0) {
        keeper_.recall(static_cast<std::size_t>(line));
    }
}

void TTape::undo() {
    if (keeper_.canUndo()) {
        keeper_.undo();
    }
}

void TTape::copySelected() {
    std::vector<const TapeRecord*> records;
    const auto& all = keeper_.list().records();
    int index = -1;
    while ((index = static_cast<int>(SendMessageW(
                list_, LVM_GETNEXTITEM, static_cast<WPARAM>(index), LVNI_SELECTED))) >= 0) {
        if (static_cast<std::size_t>(index) < all.size()) {
            records.push_back(&all[static_cast<std::size_t>(index)]);
        }
    }
    if (!records.empty()) {
        setClipboardText(handle_, fromUtf8Text(tapeTsv(records)));
    }
}

void TTape::copyAll() {
    std::vector<const TapeRecord*> records;
    for (const TapeRecord& record : keeper_.list().records()) {
        records.push_back(&record);
    }
    setClipboardText(handle_, fromUtf8Text(tapeTsv(records)));
}

void TTape::exportCsv() {
    std::wstring path(MAX_PATH * 4, L'\0');
    std::wstring start = L"tape.csv";
    start.copy(path.data(), start.size());
    // The user's home folder, as on Linux.
    std::wstring folder(MAX_PATH * 4, L'\0');
    const DWORD length =
        GetEnvironmentVariableW(L"USERPROFILE", folder.data(), static_cast<DWORD>(folder.size()));
    folder.resize(length < folder.size() ? length : 0);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = handle_;
    static constexpr wchar_t filter[] =
        L"CSV ファイル (*.csv)\0*.csv\0すべてのファイル (*.*)\0*.*\0";
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = L"CSV に書き出す";
    dialog.lpstrDefExt = L"csv";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
    const auto ask =
        systemFunction<decltype(GetSaveFileNameW)>(L"comdlg32.dll", "GetSaveFileNameW");
    if (ask == nullptr) {
        throw Error(u"ファイルの保存ダイアログを開けません");
    }
    if (ask(&dialog) == 0) {
        return;
    }
    path.resize(path.find(L'\0'));
    writeCsv(path);
}

void TTape::writeCsv(const std::wstring& path) const {
    const FileFault fault = replaceFile(utf8(path), tapeCsvFile(keeper_.list().records()));
    if (fault != FileFault::none) {
        throw Error(u"CSV ファイルを書き出せません: " + narrow16(path) + u" (" +
                    fromUtf8Text(faultText(fault)) + u")");
    }
}

void TTape::clearTape() {
    const std::size_t rows = keeper_.list().rows();
    if (rows > 1) {
        const std::wstring question =
            L"テープの " + std::to_wstring(rows) + L" 行をすべて消しますか？";
        const TASKDIALOG_BUTTON choices[] = {{IDYES, L"消す"}, {IDCANCEL, L"キャンセル"}};
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof config;
        config.hwndParent = handle_;
        config.dwFlags = TDF_POSITION_RELATIVE_TO_WINDOW;
        config.pszWindowTitle = tapeCaption;
        config.pszContent = question.c_str();
        config.pButtons = choices;
        config.cButtons = 2;
        config.nDefaultButton = IDCANCEL;
        int chosen = IDCANCEL;
        if (FAILED(TaskDialogIndirect(&config, &chosen, nullptr, nullptr)) || chosen != IDYES) {
            return;
        }
    }
    keeper_.clear();
}

} // namespace movrelta::win32
