#include "win32/form1.h"

#include "ui/texts.h"
#include "win32/application.h"
#include "win32/contextmenu.h"
#include "win32/fonts.h"
#include "win32/speaker.h"
#include "win32/tape.h"
#include "win32/wide.h"

#include <algorithm>
#include <commctrl.h>
#include <imm.h>
#include <utility>
#include <windowsx.h>

namespace movrelta::win32 {

namespace {

// Posted once the window has been shown and painted: makes the keypad's
// tooltips and reads the kept tape.
constexpr UINT loadTapeMessage = WM_APP + 2;

constexpr DWORD formStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD formExStyle = 0;
constexpr int iconResource = 1;

bool modifierDown(int key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

using ui::radioItems;

// The keys the shared rules name (ui/keys.h) by their virtual-key codes;
// the letters are theirs ('A' to 'Z'). Shift+F10 and the Menu key are
// left to Windows, which asks for the menu with WM_CONTEXTMENU.
struct VirtualKey {
    WPARAM code;
    ui::Key key;
};
constexpr VirtualKey virtualKeys[] = {
    {VK_RETURN, ui::Key::enter}, {VK_TAB, ui::Key::tab},    {VK_SPACE, ui::Key::space},
    {VK_LEFT, ui::Key::left},    {VK_UP, ui::Key::up},      {VK_RIGHT, ui::Key::right},
    {VK_DOWN, ui::Key::down},    {VK_F1, ui::Key::f1},      {VK_OEM_COMMA, ui::Key::comma},
    {VK_F2, ui::Key::f2},        {VK_DELETE, ui::Key::del},
};

} // namespace

ui::Key keyOf(WPARAM code) {
    if (code >= 'A' && code <= 'Z') {
        return ui::letterKey(static_cast<char32_t>(code));
    }
    const auto* it = std::find_if(std::begin(virtualKeys), std::end(virtualKeys),
                                  [code](const VirtualKey& k) { return k.code == code; });
    return it != std::end(virtualKeys) ? it->key : ui::Key::none;
}

ui::Modifiers modifiersNow() {
    return {modifierDown(VK_SHIFT), modifierDown(VK_CONTROL), modifierDown(VK_MENU)};
}

TForm1::TForm1(std::vector<std::u16string> arguments) : ui::FormHandlers(std::move(arguments)) {}

TForm1::~TForm1() {
    if (handle_ != nullptr) {
        DestroyWindow(handle_);
    }
}

HWND TForm1::create(HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = formClassName;
    // No class icon: WM_CREATE gives the window its two icons at its DPI
    // (setIcons) before it is shown, so a third would be loaded for nothing.
    if (RegisterClassExW(&windowClass) == 0) {
        return nullptr;
    }
    // The window is made at its place and size once the DPI of its screen
    // is known (centreOnDesktop).
    CreateWindowExW(formExStyle, formClassName, wide(ui::texts::formCaption).c_str(), formStyle,
                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                    instance, this);
    return handle_;
}

LRESULT CALLBACK TForm1::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->handle_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return TApplication::dispatch(window,
                                  [&] { return form->handleMessage(message, wParam, lParam); });
}

LRESULT TForm1::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        dpi_ = GetDpiForWindow(handle_);
        makeFonts();
        createControls();
        setIcons();
        centreOnDesktop();
        accessibility_ = systemAccessibilityCalls();
        tape_ = std::make_unique<TTape>(handle_);
        session_ = std::make_unique<ui::Session>(
            *this,
            std::make_unique<TWindowsSpeaker>(
                *accessibility_, reinterpret_cast<AccessibilityCalls::Window>(handle_)),
            tape_->windowModel(), static_cast<ui::SettingsWindow&>(*this));
        tape_->keepPlace = [this](const WindowPlace& place) {
            session_->settings().keepTapePlace(place, tape_->scalePercent());
        };
        contextMenu_ = std::make_unique<TContextMenu>(*this);
        // The focus goes to the selected rounding item when the window is
        // first activated (WM_ACTIVATE): setting it here, on a window not yet
        // shown, would activate the hidden window once more for nothing.
        return 0;
    case WM_DESTROY:
        if (keyTips_ != nullptr) {
            DestroyWindow(keyTips_);
            keyTips_ = nullptr;
        }
        // The session closes (the tape lets go of the calculator, then rows
        // still waiting get their last grace); the tape keeps its window's
        // place in the settings as it goes; the destruction handler runs
        // with the session's end.
        if (session_ && session_->closing()) {
            tape_->awaitClosingOver();
        }
        tape_.reset();
        contextMenu_.reset();
        session_.reset();
        SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        handle_ = nullptr;
        PostQuitMessage(0);
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && lParam != 0) {
            click(reinterpret_cast<HWND>(lParam));
            return 0;
        }
        break;
    case WM_CONTEXTMENU:
        // Edit boxes keep their own menu; everything else passes the request here.
        showContextMenu(lParam);
        return 0;
    case loadTapeMessage:
        makeKeyTips();
        session_->shown();
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            lastFocus_ = isOurs(focus) ? focus : nullptr;
        } else if (HIWORD(wParam) == 0) { // not minimised
            if (lastFocus_ != nullptr && IsWindow(lastFocus_)) {
                SetFocus(lastFocus_);
            } else {
                focusSelectedRounding();
            }
        }
        return 0;
    case WM_ACTIVATEAPP:
        // Back from another program, perhaps another calculator that
        // changed the settings.
        if (wParam != FALSE && session_) {
            session_->activated();
        }
        break;
    case WM_SETFOCUS:
        if (lastFocus_ != nullptr && IsWindow(lastFocus_)) {
            SetFocus(lastFocus_);
        } else {
            focusSelectedRounding();
        }
        return 0;
    case WM_CTLCOLORSTATIC: {
        // Read-only edits draw like editable ones.
        auto dc = reinterpret_cast<HDC>(wParam);
        const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        if (id == idEdit1 || id == idEdit2) {
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(COLOR_WINDOW));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        // The marks, the group and its items on the form's face.
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_SYSCOMMAND:
        // Alt or F10 alone arms no menu that would swallow the next key;
        // Alt+Space still opens the system menu, Alt+F4 still closes.
        if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == 0) {
            return 0;
        }
        break;
    case WM_DPICHANGED:
        onDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    default:
        break;
    }
    return DefWindowProcW(handle_, message, wParam, lParam);
}

void TForm1::createControls() {
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(handle_, GWLP_HINSTANCE));
    // Each control is made at its place and with its font at once.
    const auto make = [&](DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style,
                          int id, const Rect96& r, HFONT font) {
        HWND control = CreateWindowExW(
            exStyle, className, text, WS_CHILD | WS_VISIBLE | style, scale(r.left, dpi_),
            scale(r.top, dpi_), scale(r.width, dpi_), scale(r.height, dpi_), handle_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return control;
    };
    for (const ui::Control& item : ui::formControls) {
        const HFONT font = fontOf(item.font);
        const std::wstring caption = wide(item.caption);
        const wchar_t* text = caption.c_str();
        switch (item.kind) {
        case ControlKind::label:
            make(0, WC_STATICW, text, SS_LEFT | SS_NOPREFIX, item.id, item.rect, font);
            break;
        case ControlKind::display:
            make(WS_EX_CLIENTEDGE, WC_EDITW, text, ES_LEFT | ES_AUTOHSCROLL | ES_READONLY, item.id,
                 item.rect, font);
            break;
        case ControlKind::groupBox:
            // Clipped by the unit field, which lies over its top edge.
            make(0, WC_BUTTONW, text, BS_GROUPBOX | WS_CLIPSIBLINGS, item.id, item.rect, font);
            break;
        case ControlKind::radio:
            make(0, WC_BUTTONW, text, BS_AUTORADIOBUTTON | (item.id == idRoundDown ? WS_GROUP : 0),
                 item.id, item.rect, font);
            break;
        case ControlKind::unitField: {
            HWND edit =
                make(WS_EX_CLIENTEDGE, WC_EDITW, text,
                     WS_GROUP | ES_NUMBER | ES_RIGHT | ES_AUTOHSCROLL, item.id, item.rect, font);
            // Above the group's frame.
            SetWindowPos(edit, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            break;
        }
        case ControlKind::button:
            make(0, WC_BUTTONW, text, BS_PUSHBUTTON, item.id, item.rect, font);
            break;
        }
    }
    // No input method anywhere in the window: keys reach the calculator as
    // typed, not turned into full-width or kana characters by a Japanese
    // input method, and the unit field takes typed digits only, which a
    // committed composition would get past.
    ImmAssociateContext(handle_, nullptr);
    ImmAssociateContextEx(handle_, nullptr, IACE_CHILDREN);
}

// The keypad's tooltips: the key that does the same as each button. Made
// once the window is on the screen; no tip shows before a mouse rests. The
// tooltip window has no owner: under Wine a window that owns a tooltip
// cannot be kept above the others (常に手前に表示 would not take), so it is
// destroyed with the calculator window instead of by it.
void TForm1::makeKeyTips() {
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(handle_, GWLP_HINSTANCE));
    HWND tips =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (tips == nullptr) {
        return;
    }
    keyTips_ = tips;
    for (const ui::Control& item : ui::formControls) {
        if (item.tooltip.empty()) {
            continue;
        }
        std::wstring text = wide(item.tooltip);
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = handle_;
        tool.uId = reinterpret_cast<UINT_PTR>(control(item.id));
        tool.lpszText = text.data(); // copied by the tooltip
        SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void TForm1::makeFonts() {
    formFont_ = fonts::form(ui::fontOf(ui::FontRole::caption).pixels, dpi_);
    displayFont_ = fonts::display(ui::fontOf(ui::FontRole::display).pixels, dpi_);
    unitFont_ = fonts::display(ui::fontOf(ui::FontRole::unit).pixels, dpi_);
}

// Tahoma draws the Japanese captions too: Windows links a Japanese font
// behind it.
HFONT TForm1::fontOf(ui::FontRole role) const {
    switch (role) {
    case ui::FontRole::display:
        return displayFont_.get();
    case ui::FontRole::unit:
        return unitFont_.get();
    case ui::FontRole::caption:
    case ui::FontRole::japaneseCaption:
        break;
    }
    return formFont_.get();
}

void TForm1::layout() {
    makeFonts();
    const auto place = [this](HWND window, const Rect96& r, HFONT font) {
        SetWindowPos(window, nullptr, scale(r.left, dpi_), scale(r.top, dpi_), scale(r.width, dpi_),
                     scale(r.height, dpi_), SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    };
    for (const ui::Control& item : ui::formControls) {
        place(control(item.id), item.rect, fontOf(item.font));
        if (item.kind == ControlKind::label) {
            fitLabel(item.id);
        }
    }
    setIcons();
    InvalidateRect(handle_, nullptr, TRUE);
}

// The title bar's and the taskbar's icons at the window's DPI.
void TForm1::setIcons() {
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(handle_, GWLP_HINSTANCE));
    const auto icon = [&](int metric) {
        const int side = GetSystemMetricsForDpi(metric, dpi_);
        return IconHandle(static_cast<HICON>(
            LoadImageW(instance, MAKEINTRESOURCEW(iconResource), IMAGE_ICON, side, side, 0)));
    };
    bigIcon_ = icon(SM_CXICON);
    smallIcon_ = icon(SM_CXSMICON);
    SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
    SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
}

// A mark grows right and down from its place in the layout to fit its
// caption, and is never smaller than designed.
void TForm1::fitLabel(ControlId id) {
    const ui::Control* item = ui::findControl(id);
    HWND label = control(id);
    const std::wstring caption = windowText(label);
    SIZE extent{0, 0};
    HDC dc = caption.empty() ? nullptr : GetDC(label);
    if (dc != nullptr) {
        const HGDIOBJ old = SelectObject(dc, formFont_.get());
        GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
        SelectObject(dc, old);
        ReleaseDC(label, dc);
    }
    const int width = std::max<int>(scale(item->rect.width, dpi_), extent.cx);
    const int height = std::max<int>(scale(item->rect.height, dpi_), extent.cy);
    RECT now{};
    GetWindowRect(label, &now);
    if (now.right - now.left != width || now.bottom - now.top != height) {
        SetWindowPos(label, nullptr, 0, 0, width, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

SIZE TForm1::windowSize() const {
    RECT outer{0, 0, scale(ui::clientWidth, dpi_), scale(ui::clientHeight, dpi_)};
    AdjustWindowRectExForDpi(&outer, formStyle, FALSE, formExStyle, dpi_);
    return {outer.right - outer.left, outer.bottom - outer.top};
}

void TForm1::centreOnDesktop() {
    // The whole window, frame included, on the whole desktop (every screen
    // together).
    const SIZE size = windowSize();
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    SetWindowPos(handle_, nullptr, left + (width - size.cx) / 2, top + (height - size.cy) / 2,
                 size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::onDpiChanged(UINT dpi, const RECT& suggested) {
    dpi_ = dpi;
    layout();
    const SIZE size = windowSize();
    SetWindowPos(handle_, nullptr, suggested.left, suggested.top, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::keepAbove(bool on) {
    SetWindowPos(handle_, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm1::useTapePlace(const WindowPlace& place, std::int32_t scalePercent) {
    tape_->keptPlace = place;
    tape_->keptScale = scalePercent;
}

void TForm1::shown() {
    PostMessageW(handle_, loadTapeMessage, 0, 0);
}

void TForm1::setControlText(ControlId id, const std::u16string& text) {
    SetWindowTextW(control(id), wide(text).c_str());
    if (const ui::Control* item = ui::findControl(id); item && item->kind == ControlKind::label) {
        fitLabel(id);
    }
}
std::u16string TForm1::controlText(ControlId id) const {
    return narrow16(windowText(control(id)));
}
ControlId TForm1::focusedControl() const {
    HWND focus = GetFocus();
    return isOurs(focus) && focus != handle_ ? ControlId(GetDlgCtrlID(focus)) : ui::noControl;
}
void TForm1::focusControl(ControlId id) {
    SetFocus(control(id));
}

void TForm1::click(HWND button) {
    const int id = GetDlgCtrlID(button);
    if (std::find(radioItems.begin(), radioItems.end(), id) != radioItems.end()) {
        updateTabStop();
        return;
    }
    ui::FormHandlers::click(ControlId(id));
}

void TForm1::setModeIndex(int index) {
    for (std::size_t i = 0; i < radioItems.size(); ++i) {
        SendMessageW(control(radioItems[i]), BM_SETCHECK,
                     static_cast<int>(i) == index ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    updateTabStop();
}
int TForm1::modeIndex() const {
    for (std::size_t i = 0; i < radioItems.size(); ++i) {
        if (SendMessageW(control(radioItems[i]), BM_GETCHECK, 0, 0) == BST_CHECKED) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Tab reaches the selected item only; the others still take a click.
void TForm1::updateTabStop() {
    const int selected = modeIndex();
    for (std::size_t i = 0; i < radioItems.size(); ++i) {
        HWND item = control(radioItems[i]);
        const LONG_PTR style = GetWindowLongPtrW(item, GWL_STYLE);
        const LONG_PTR wanted = static_cast<int>(i) == selected ? (style | WS_TABSTOP)
                                                                : (style & ~LONG_PTR{WS_TABSTOP});
        if (wanted != style) {
            SetWindowLongPtrW(item, GWL_STYLE, wanted);
        }
    }
}

bool TForm1::isOurs(HWND window) const {
    return window != nullptr && (window == handle_ || IsChild(handle_, window));
}

void TForm1::showContextMenu(LPARAM where) {
    POINT at{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    if (where == -1) {
        // Asked for by the keyboard: at the focused control.
        const ui::Point96 point = ui::keyboardMenuPoint(focusedControl());
        at = {scale(point.x, dpi_), scale(point.y, dpi_)};
        ClientToScreen(handle_, &at);
    }
    contextMenu_->popup(at);
}

bool TForm1::previewMessage(MSG& message) {
    if (handle_ == nullptr || !isOurs(message.hwnd)) {
        return false;
    }
    ui::KeyEvent key;
    switch (message.message) {
    case WM_KEYDOWN:
        key.kind = ui::KeyEvent::Kind::press;
        break;
    case WM_KEYUP:
        key.kind = ui::KeyEvent::Kind::release;
        break;
    case WM_CHAR:
        key.kind = ui::KeyEvent::Kind::character;
        key.character = static_cast<char16_t>(message.wParam);
        break;
    default:
        return false;
    }
    if (key.kind != ui::KeyEvent::Kind::character) {
        key.press.key = keyOf(message.wParam);
    }
    key.press.mods = modifiersNow();
    const ui::KeyStep step = ui::dispatchKey(ui::withFocusOn(key, focusedControl()), *this, *this);
    switch (step.kind) {
    case ui::KeyStep::Kind::pass:
    // The unit field refuses what is no digit itself (ES_NUMBER), with
    // the system's notice.
    case ui::KeyStep::Kind::refuse:
    // Windows asks for menus with WM_CONTEXTMENU itself.
    case ui::KeyStep::Kind::openMenu:
    case ui::KeyStep::Kind::editMenu:
        return false;
    case ui::KeyStep::Kind::used:
        return true;
    case ui::KeyStep::Kind::focus:
        SetFocus(control(step.target));
        return true;
    case ui::KeyStep::Kind::makeCharacters:
        TranslateMessage(&message);
        return true;
    }
    return false;
}

// The key dispatch runs in the message loop, outside any window
// procedure: each of its handlers goes through the window's error handler.
void TForm1::handle(const std::function<void()>& handler) {
    TApplication::dispatch(handle_, [&] {
        handler();
        return LRESULT{0};
    });
}

void TForm1::run(ui::Command command) {
    contextMenu_->run(command);
}

} // namespace movrelta::win32
