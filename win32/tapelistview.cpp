/*
 * Shows the tape in a list view that stores no rows of its own: it is told a line count and asks
 * for a cell's text when it paints. create() makes the control and its tooltip and subscribes to
 * the model, whose callbacks lead to updateCount(), which sends the new count and repaints. The
 * parent window hands its WM_NOTIFY messages to notify(), which answers with texts, custom drawing
 * or the owner's callbacks. list_ is null before create() and after destroyed(), and the methods
 * the model calls must cope with that.
 */
#include "win32/tapelistview.h"

#include "ui/texts.h"
#include "win32/controls.h"
#include "win32/handles.h"
#include "win32/wide.h"

#include <algorithm>
#include <array>
#include <commctrl.h>
#include <optional>
#include <windowsx.h>

namespace movrelta::win32 {

namespace {

// Time, key, entry (→ rounded), result, hours: the hours at the right.
constexpr std::array<int, 5> formats{LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_LEFT,
                                     LVCFMT_RIGHT};

// The column the entry is in, which the correction field covers.
constexpr int entryColumn = 2;

// What the list view leaves either side of a cell's text, in 96-DPI pixels.
constexpr int cellInset = 6;

// The order must match formats, entryColumn and the column numbers in cellText().
std::array<int, 5> widthsOf(const ui::TapeColumnWidths& c) {
    return {c.time, c.key, c.entry, c.result, c.hours};
}

} // namespace

TTapeListView::TTapeListView(ui::TapeWindowModel& tape) : tape_(tape) {}

// The model must not call back into a view that is gone; it has to outlive the view, since tape_
// is a reference.
TTapeListView::~TTapeListView() {
    tape_.follow(nullptr);
}

// Takes 96-DPI pixels and relies on dpi_ being current: at 144 DPI, 6 becomes 9.
int TTapeListView::scaled(int pixels) const {
    return scale(pixels, dpi_);
}

// The order matters: dpi_ and the font come before the columns, because their widths are scaled
// with the one and measured in the other. The model is followed last, when the columns its changes
// are shown in exist.
void TTapeListView::create(HWND window, int id, HFONT font, UINT dpi) {
    dpi_ = dpi;
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
    // LVS_OWNERDATA makes the control ask for texts instead of keeping them. LVS_SHOWSELALWAYS
    // keeps the selection visible while the keyboard is in another window. The size is zero until
    // the parent lays the control out.
    list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, wide(ui::texts::tapeTitle).c_str(),
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT |
                                LVS_OWNERDATA | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS,
                            0, 0, 0, 0, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            instance, nullptr);
    // Must precede columnWidths(), as textWidth() asks the control for its font.
    SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    const std::array<int, 5> widths = widthsOf(columnWidths());
    for (std::size_t i = 0; i < formats.size(); ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        column.fmt = formats[i];
        column.cx = widths[i];
        column.iSubItem = static_cast<int>(i);
        SendMessageW(list_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    makeTip(window, instance);
    tape_.follow(this);
    // Nothing was reported for lines the tape already had, so they are counted here, with the
    // newest in view.
    updateCount(true);
}

// A tooltip of our own over the list rather than the list view's info tips,
// which Wine's list view does not give: one tool, the whole list, whose
// text is asked for (TTN_GETDISPINFO) for the row under the mouse.
void TTapeListView::makeTip(HWND window, HINSTANCE instance) {
    // TTS_ALWAYSTIP lets the tip appear while its owner window is inactive, as when the calculator
    // has the keyboard. TTS_NOPREFIX keeps an ampersand in the text as it is.
    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                           WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, instance, nullptr);
    if (tip_ == nullptr) {
        return;
    }
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // With TTF_IDISHWND, uId is the list's handle, so the tool covers the whole control; with
    // TTF_SUBCLASS the tooltip picks up the list's mouse messages itself. The request for the text
    // goes to tool.hwnd, the parent, and from there to notify().
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(list_);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // Setting a width also lets a long text wrap onto further lines; without it the tip is one
    // line.
    SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, scaled(400));
    // listProc gets this pointer back with the messages, so the view must stay at the same address
    // for as long as the control exists.
    SetWindowSubclass(list_, listProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

// For when the window is being destroyed. Clearing list_ turns later calls such as updateCount()
// or selectLine() into no-ops instead of messages to a dead handle.
void TTapeListView::destroyed() {
    tape_.follow(nullptr);
    tip_ = nullptr; // owned by the window, gone with it
    tipLine_ = -1;
    list_ = nullptr;
}

// The list must already have its new font, since the widths are measured in whatever font it holds
// now. The bold font is dropped because it was derived from the old one; drawEntry() makes another
// when needed.
void TTapeListView::rescaled(UINT dpi) {
    dpi_ = dpi;
    boldFont_.reset();
    const std::array<int, 5> widths = widthsOf(columnWidths());
    for (std::size_t i = 0; i < widths.size(); ++i) {
        SendMessageW(list_, LVM_SETCOLUMNWIDTH, i, widths[i]);
    }
}

int TTapeListView::textWidth(std::u16string_view text) const {
    HDC dc = GetDC(list_);
    if (dc == nullptr) {
        return 0;
    }
    // A DC from GetDC starts with the system font, so without this the width would be that of
    // another font.
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list_, WM_GETFONT, 0, 0)));
    SIZE size{};
    // Copied unit by unit: wchar_t is 16 bits on Windows, so surrogate pairs come through intact.
    const std::wstring wideText(text.begin(), text.end());
    GetTextExtentPoint32W(dc, wideText.c_str(), static_cast<int>(wideText.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(list_, dc);
    return size.cx;
}

// Worked out from the font rather than asked of the control, so it needs no line in the list: a
// 16-pixel font at 96 DPI gives 16 + 6 = 22.
int TTapeListView::lineHeight() const {
    HDC dc = GetDC(list_);
    if (dc == nullptr) {
        return scaled(20);
    }
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list_, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(list_, dc);
    return metrics.tmHeight + scaled(6);
}

// The padding covers both sides of a cell: 2 * 6 = 12 pixels at 96 DPI.
ui::TapeColumnWidths TTapeListView::columnWidths() const {
    return ui::tapeColumnWidths([this](std::u16string_view text) { return textWidth(text); },
                                2 * scaled(cellInset));
}

ui::TapeSize TTapeListView::firstSize() const {
    return ui::tapeFirstSize(columnWidths().total(), lineHeight());
}

// Listens without consuming: the messages go on to the list view in any case. That also means
// scrolled() runs before the list has moved, so positions read in it are still the old ones.
LRESULT CALLBACK TTapeListView::listProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR self) {
    auto* view = reinterpret_cast<TTapeListView*>(self);
    if (message == WM_MOUSEMOVE) {
        view->mouseMoved({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    } else if ((message == WM_VSCROLL || message == WM_HSCROLL || message == WM_MOUSEWHEEL) &&
               view->scrolled) {
        view->scrolled();
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, listProc, id);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

void TTapeListView::mouseMoved(POINT at) {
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

void TTapeListView::updateCount(bool scrollToEnd) {
    if (list_ == nullptr) {
        return;
    }
    const auto count = tape_.lines();
    // LVSICF_NOSCROLL keeps the scroll position when the count changes. The repaint is needed even
    // for an equal count: a correction in place changes texts the control knows nothing about.
    SendMessageW(list_, LVM_SETITEMCOUNT, count, LVSICF_NOSCROLL);
    InvalidateRect(list_, nullptr, FALSE);
    // With no lines, count - 1 would name no line.
    if (scrollToEnd && count > 0) {
        SendMessageW(list_, LVM_ENSUREVISIBLE, count - 1, FALSE);
    }
}

// The announcements made before a change need no work, as the control holds no copy of the lines;
// the count is sent once the change is done.
void TTapeListView::inserting(std::size_t /*first*/, std::size_t /*last*/) {}
// Does not scroll, so a reader further up is not pulled down; showNewest() is the separate call
// for that.
void TTapeListView::inserted() {
    updateCount(false);
}
void TTapeListView::showNewest() {
    const auto count = tape_.lines();
    if (list_ != nullptr && count > 0) {
        SendMessageW(list_, LVM_ENSUREVISIBLE, count - 1, FALSE);
    }
}
void TTapeListView::removingFront(std::size_t /*count*/) {}
void TTapeListView::removed() {
    updateCount(false);
}
void TTapeListView::resetting() {}
void TTapeListView::replacing(std::size_t /*first*/, std::size_t /*count*/, std::size_t /*with*/) {}
void TTapeListView::replaced(std::size_t /*first*/, std::size_t /*count*/, std::size_t /*with*/) {
    // A calculation corrected in place: the view and the selection stay.
    updateCount(false);
}
void TTapeListView::reset() {
    if (list_ != nullptr) {
        // Nothing stays selected in a list that was emptied or read anew.
        LVITEMW item{};
        // item.state stays 0, so with this mask the message clears the selection; the index -1
        // addresses all lines at once.
        item.stateMask = LVIS_SELECTED;
        SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(&item));
    }
    updateCount(true);
}

std::wstring TTapeListView::cellText(std::size_t index, int column) const {
    const ui::TapeLine line = tape_.line(index);
    switch (column) {
    case 0:
        return wide(line.time);
    case 1:
        return wide(line.key);
    case entryColumn:
        return wide(line.entryCell());
    case 3:
        return wide(line.resultCell());
    case 4:
        return wide(line.hoursCell());
    default:
        return {};
    }
}

// What is returned here is meant as the result of WM_NOTIFY; the custom draw stages depend on it
// reaching the control.
LRESULT TTapeListView::notify(const NMHDR& header) {
    if (header.hwndFrom == tip_ && tip_ != nullptr && header.code == TTN_GETDISPINFOW) {
        // A corrected row tells its original entry; other places no tip.
        auto& info = *reinterpret_cast<NMTTDISPINFOW*>(const_cast<NMHDR*>(&header));
        // The text is kept in a member because the tooltip reads it through the pointer after this
        // call has returned. An empty text makes it show nothing.
        tipText_.clear();
        if (tipLine_ >= 0) {
            tipText_ = wide(tape_.line(static_cast<std::size_t>(tipLine_)).correction);
        }
        info.lpszText = tipText_.data();
        info.szText[0] = L'\0';
        info.hinst = nullptr;
        return 0;
    }
    if (header.hwndFrom != list_ || list_ == nullptr) {
        return 0;
    }
    switch (header.code) {
    case LVN_GETDISPINFOW: {
        auto& info = *reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header));
        // cchTextMax counts the terminating null, so a buffer of 260 takes at most 259 characters;
        // a longer text is cut.
        if ((info.item.mask & LVIF_TEXT) != 0 && info.item.cchTextMax > 0) {
            cell_ = cellText(static_cast<std::size_t>(info.item.iItem), info.item.iSubItem);
            const auto most = static_cast<std::size_t>(info.item.cchTextMax - 1);
            const std::size_t length = std::min(cell_.size(), most);
            cell_.copy(info.item.pszText, length);
            info.item.pszText[length] = L'\0';
        }
        return 0;
    }
    case NM_CUSTOMDRAW:
        return customDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(&header)));
    case LVN_KEYDOWN:
        if (keyDown) {
            keyDown(reinterpret_cast<const NMLVKEYDOWN*>(&header)->wVKey);
        }
        return 0;
    // Also sent for a double click on blank space, and no line is passed on, so the receiver has
    // to ask currentRow().
    case NM_DBLCLK:
        if (doubleClicked) {
            doubleClicked();
        }
        return 0;
    default:
        return 0;
    }
}

// The control asks in stages, and an answer decides whether the next stage comes: the whole list,
// then a line, then its cells. A divider is finished at the line stage; a corrected or rounded row
// asks for the cell stage, where its entry is drawn here and its other cells by default.
LRESULT TTapeListView::customDraw(NMLVCUSTOMDRAW& draw) const {
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) {
        return CDRF_NOTIFYITEMDRAW;
    }
    if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        const auto index = static_cast<std::size_t>(draw.nmcd.dwItemSpec);
        const bool there = index < tape_.lines();
        const ui::TapeLine line = tape_.line(index);
        if (there && line.divider) {
            RECT r{};
            // The message reads the wanted part from left and then overwrites the whole rectangle.
            r.left = LVIR_BOUNDS;
            SendMessageW(list_, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r));
            // Asked of the control, because the state passed in the draw structure is unreliable
            // with LVS_SHOWSELALWAYS.
            const bool selected = SendMessageW(list_, LVM_GETITEMSTATE, index, LVIS_SELECTED) != 0;
            FillRect(draw.nmcd.hdc, &r,
                     GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
            const PenHandle pen(
                CreatePen(PS_DOT, 1, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_GRAYTEXT)));
            const HGDIOBJ old = SelectObject(draw.nmcd.hdc, pen.get());
            const int y = (r.top + r.bottom) / 2;
            MoveToEx(draw.nmcd.hdc, r.left + scaled(4), y, nullptr);
            LineTo(draw.nmcd.hdc, r.right - scaled(4), y);
            // The pen has to be out of the DC before its handle frees it at the end of the block.
            SelectObject(draw.nmcd.hdc, old);
            return CDRF_SKIPDEFAULT;
        }
        // The entry of a rounded or corrected row is drawn in its parts.
        return there && (line.corrected || !line.rounded.empty()) ? CDRF_NOTIFYSUBITEMDRAW
                                                                  : CDRF_DODEFAULT;
    }
    if (draw.nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM) &&
        draw.iSubItem == entryColumn) {
        drawEntry(draw);
        return CDRF_SKIPDEFAULT;
    }
    return CDRF_DODEFAULT;
}

void TTapeListView::drawEntry(const NMLVCUSTOMDRAW& draw) const {
    const auto index = static_cast<std::size_t>(draw.nmcd.dwItemSpec);
    RECT cell{};
    // Before the call, top carries the column and left the wanted part; afterwards the rectangle
    // is that of the cell.
    cell.top = entryColumn;
    cell.left = LVIR_BOUNDS;
    SendMessageW(list_, LVM_GETSUBITEMRECT, index, reinterpret_cast<LPARAM>(&cell));
    const bool selected = SendMessageW(list_, LVM_GETITEMSTATE, index, LVIS_SELECTED) != 0;
    const bool focused = GetFocus() == list_;
    // As the list view draws a selected line: the selection's colours
    // while it has the keyboard, the face colour otherwise.
    const int back = selected ? (focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE) : COLOR_WINDOW;
    const COLORREF ink = GetSysColor(selected && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    // On a selected line the accent gives way to the text colour, to stay readable on the
    // selection's background.
    const COLORREF accent =
        selected ? ink : RGB(ui::tapeAccent[0], ui::tapeAccent[1], ui::tapeAccent[2]);
    HDC dc = draw.nmcd.hdc;
    FillRect(dc, &cell, GetSysColorBrush(back));
    const auto plain = reinterpret_cast<HFONT>(SendMessageW(list_, WM_GETFONT, 0, 0));
    // Made at the first need and kept until rescaled(). It copies the list's own font with another
    // weight; if it cannot be made, bold parts are drawn in the plain font.
    if (!boldFont_) {
        LOGFONTW face{};
        GetObjectW(plain, sizeof face, &face);
        face.lfWeight = FW_BOLD;
        boldFont_.reset(CreateFontIndirectW(&face));
    }
    const HGDIOBJ old = SelectObject(dc, plain);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = GetTextColor(dc);
    RECT at = cell;
    at.left += scaled(cellInset);
    // The parts are set one after another, each measured in the font it was drawn in. With the
    // cell at 100 and 96 DPI the first starts at 106; if it is 40 wide, the next starts at 146.
    // The right edge stays put, so a part that does not fit ends in an ellipsis.
    for (const ui::TapeSegment& segment : ui::entrySegments(tape_.line(index))) {
        SelectObject(dc, segment.bold && boldFont_ ? boldFont_.get() : plain);
        SetTextColor(dc, segment.ink == ui::TapeInk::accent ? accent : ink);
        const std::wstring text = wide(segment.text);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &at,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        at.left += size.cx;
    }
    // The list view goes on painting with the same DC, so it gets its colour, mode and font back.
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, old);
}

// The focused line, whether selected or not. Gives -1 when there is none, or when the model does
// not count it as a row.
int TTapeListView::currentRow() const {
    if (list_ == nullptr) {
        return -1;
    }
    const auto line = static_cast<int>(
        SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (line < 0 || !tape_.isRow(static_cast<std::size_t>(line))) {
        return -1;
    }
    return line;
}

// Unlike currentRow(), takes the focused line whatever its kind. Without one, row stays empty and
// rowMenuPoint() decides from the client area alone.
POINT TTapeListView::menuPoint() const {
    RECT client{};
    GetClientRect(list_, &client);
    RECT line{};
    line.left = LVIR_BOUNDS;
    const int focused = static_cast<int>(
        SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    std::optional<ui::TapeRect> row;
    if (focused >= 0 && SendMessageW(list_, LVM_GETITEMRECT, static_cast<WPARAM>(focused),
                                     reinterpret_cast<LPARAM>(&line)) != 0) {
        // From edges to position and size: left 0, top 40, right 300, bottom 60 become 0, 40, 300,
        // 20.
        row = ui::TapeRect{line.left, line.top, line.right - line.left, line.bottom - line.top};
    }
    const ui::TapePoint at = ui::rowMenuPoint(
        row, {client.left, client.top, client.right - client.left, client.bottom - client.top});
    POINT screen{at.x, at.y};
    ClientToScreen(list_, &screen);
    return screen;
}

std::vector<std::size_t> TTapeListView::selectedLines() const {
    std::vector<std::size_t> lines;
    if (list_ == nullptr) {
        return lines;
    }
    int index = -1;
    while ((index = static_cast<int>(SendMessageW(
                list_, LVM_GETNEXTITEM, static_cast<WPARAM>(index), LVNI_SELECTED))) >= 0) {
        lines.push_back(static_cast<std::size_t>(index));
    }
    return lines;
}

void TTapeListView::selectLine(int line) {
    const auto count = static_cast<int>(tape_.lines());
    if (list_ == nullptr || count == 0) {
        return;
    }
    // A caller may pass a line that no longer exists: of 10 lines, 12 becomes 9 and -1 becomes 0.
    line = std::clamp(line, 0, count - 1);
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED;
    // The list allows several selected lines, so the old selection has to be cleared first or the
    // new line would just join it.
    SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    LVITEMW item{};
    // The focus moves along with the selection, because currentRow() goes by the focus.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(line),
                 reinterpret_cast<LPARAM>(&item));
    SendMessageW(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(line), FALSE);
}

// Scrolls the line into view before measuring, as scrolling moves the cell. Needs an existing list
// and line.
RECT TTapeListView::entryCell(int line, HWND window) const {
    SendMessageW(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(line), FALSE);
    RECT cell{};
    cell.top = entryColumn;
    cell.left = LVIR_BOUNDS;
    SendMessageW(list_, LVM_GETSUBITEMRECT, static_cast<WPARAM>(line),
                 reinterpret_cast<LPARAM>(&cell));
    // Treats the rectangle as two points, giving the cell in the coordinates of the given window,
    // where a field laid over it can be placed.
    MapWindowPoints(list_, window, reinterpret_cast<POINT*>(&cell), 2);
    return cell;
}

} // namespace movrelta::win32
