#include "win32/tape.h"

#include "store/tapestore.h"
#include "ui/texts.h"
#include "win32/application.h"
#include "win32/clipboard.h"
#include "win32/controls.h"
#include "win32/dialogbox.h"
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

struct ButtonSpec {
    TapeControlId id;
    std::string_view text;
    int width;
};
constexpr std::array<ButtonSpec, 3> buttons{{
    {idTapeCopyAll, texts::tapeCopyAll, 96},
    {idTapeExport, texts::tapeExport, 112},
    {idTapeClear, texts::tapeClear, 72},
}};

// The row command of a key on the list.
TapeKey tapeKey(unsigned key) {
    switch (key) {
    case 'C':
        return TapeKey::c;
    case 'Z':
        return TapeKey::z;
    case VK_F2:
        return TapeKey::f2;
    case VK_DELETE:
        return TapeKey::del;
    case VK_RETURN:
        return TapeKey::enter;
    default:
        return TapeKey::other;
    }
}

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

} // namespace

TTape::TTape(HWND form) : form_(form), tape_(TapeStore::defaultDirectory(), *this), list_(tape_) {
    keeper().noticeChanged = [this](const std::string&) {
        updateStatus();
    };
}

TTape::~TTape() {
    KillTimer(form_, reinterpret_cast<UINT_PTR>(this));
    keeper().noticeChanged = nullptr;
    if (handle_ != nullptr) {
        savePlace();
    }
    // The tape's model then gives the rows still waiting a last short chance.
}

void TTape::retryAfter(std::chrono::milliseconds delay) {
    // The timer's id is the tape itself; a timer already running is reset.
    SetTimer(form_, reinterpret_cast<UINT_PTR>(this), static_cast<UINT>(delay.count()), retryNow);
}

void CALLBACK TTape::retryNow(HWND form, UINT /*message*/, UINT_PTR self, DWORD /*time*/) {
    KillTimer(form, self);
    TApplication::dispatch(form, [self] {
        reinterpret_cast<TTape*>(self)->tape_.retry();
        return LRESULT{0};
    });
}

void TTape::show() {
    ensureLoaded();
    if (handle_ == nullptr) {
        if (!create(form_, tapeClassName, wide(texts::tapeTitle).c_str(),
                    WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, tapeWidth, tapeHeight,
                    WS_EX_TOOLWINDOW)) {
            return;
        }
        createControls();
        place();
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
    list_.create(handle_, idTapeList, font_.get(), dpi_);
    list_.keyDown = [this](unsigned key) {
        keyDown(key);
    };
    list_.doubleClicked = [this] {
        recallCurrent();
    };
    list_.scrolled = [this] {
        // The rows move away from the correction field: closed unchanged.
        finishCorrection(false);
    };
    list_.countChanged = [this] {
        updateStatus();
    };
    for (const ButtonSpec& button : buttons) {
        HWND control =
            make(0, WC_BUTTONW, wide(button.text).c_str(), WS_TABSTOP | BS_PUSHBUTTON, button.id);
        // Ctrl+Z undoes wherever the keyboard is in the window.
        SetWindowSubclass(control, buttonProc, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    status_ = make(0, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, idTapeStatus);
    updateStatus();
    layout();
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

void TTape::layout() {
    if (list_.handle() == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(handle_, &client);
    const int width = client.right;
    const int height = client.bottom;
    const int statusTop = height - scaled(margin + statusHeight);
    const int buttonTop = statusTop - scaled(margin + buttonHeight);
    MoveWindow(list_.handle(), scaled(margin), scaled(margin), width - 2 * scaled(margin),
               buttonTop - 2 * scaled(margin), TRUE);
    // The copy and export buttons at the left, the clear button at the right.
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
// calculator (store/windowplace.h).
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
    const RECT& screen = monitor.rcWork;
    const WindowPlace best = placeBeside(
        {form.left, form.top, form.right - form.left, form.bottom - form.top},
        frame.right - frame.left, frame.bottom - frame.top,
        {screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top},
        scaled(8));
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
    list_.rescaled(dpi_);
    layout();
}

void TTape::destroyed() {
    list_.destroyed();
    lastFocus_ = nullptr;
    editor_ = nullptr;
    editing_ = -1;
    status_ = nullptr;
    font_.reset();
}

void TTape::updateStatus() {
    if (status_ != nullptr) {
        SetWindowTextW(status_, wide(tape_.statusText()).c_str());
    }
}

LRESULT TTape::notify(const NMHDR& header) {
    return list_.notify(header);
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
        if (reinterpret_cast<HWND>(wParam) == list_.handle()) {
            // Shift+F10 or the menu key: under the current row.
            const POINT at = lParam == -1 ? list_.menuPoint()
                                          : POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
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
            } else if (HWND focus = GetFocus(); focus == list_.handle()) {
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
        default:
            if (const int id = LOWORD(wParam);
                id >= cmdTapeCorrect &&
                id < cmdTapeCorrect + static_cast<int>(tapeCommands.size())) {
                run(tapeCommands[static_cast<std::size_t>(id - cmdTapeCorrect)].command);
                return 0;
            }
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
    // Enter comes as the dialog's IDOK, not here.
    const TapeKey pressed = tapeKey(key);
    if (pressed == TapeKey::enter) {
        return false;
    }
    const std::optional<TapeCommand> command =
        tapeCommandFor(pressed, (GetKeyState(VK_CONTROL) & 0x8000) != 0);
    if (command) {
        run(*command);
    }
    return command.has_value();
}

void TTape::run(TapeCommand command) {
    switch (command) {
    case TapeCommand::correct:
        startCorrection();
        break;
    case TapeCommand::remove:
        deleteCurrent();
        break;
    case TapeCommand::undo:
        undo();
        break;
    case TapeCommand::recall:
        recallCurrent();
        break;
    case TapeCommand::copy:
        copySelected();
        break;
    }
}

void TTape::showRowMenu(POINT screen) {
    const bool row = list_.currentRow() >= 0;
    const MenuHandle menu(CreatePopupMenu());
    for (std::size_t i = 0; i < tapeCommands.size(); ++i) {
        const TapeCommandItem& item = tapeCommands[i];
        if (item.separated) {
            AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
        }
        const std::wstring label = wide(item.text) + L"\t" + wide(item.shortcut);
        const UINT state = tape_.enabled(item.command, row) ? MF_ENABLED : MF_GRAYED;
        AppendMenuW(menu.get(), MF_STRING | state, cmdTapeCorrect + static_cast<UINT>(i),
                    label.c_str());
    }
    TrackPopupMenuEx(menu.get(), TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, screen.x, screen.y,
                     handle_, nullptr);
}

void TTape::startCorrection() {
    const int line = list_.currentRow();
    if (line < 0) {
        return;
    }
    finishCorrection(false);
    const RECT cell = list_.entryCell(line, handle_);
    const std::wstring entry = wide(tape_.line(static_cast<std::size_t>(line)).entry);
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(handle_, GWLP_HINSTANCE));
    editing_ = line;
    // A child of the window, not of the list, so the dialog keys reach it.
    editor_ = CreateWindowExW(
        WS_EX_CLIENTEDGE, WC_EDITW, entry.c_str(),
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
    SetFocus(list_.handle());
    DestroyWindow(editor);
    if (apply && line >= 0) {
        // Text that cannot be read throws and changes nothing.
        keeper().correct(static_cast<std::size_t>(line), narrow16(text));
    }
}

void TTape::deleteCurrent() {
    if (const int line = list_.currentRow(); line >= 0) {
        keeper().removeRow(static_cast<std::size_t>(line));
        if (const std::optional<std::size_t> next =
                tape_.lineAfterRemoval(static_cast<std::size_t>(line))) {
            list_.selectLine(static_cast<int>(*next));
        }
    }
}

void TTape::focusBack() {
    HWND focus = lastFocus_ != nullptr && IsWindow(lastFocus_) && IsChild(handle_, lastFocus_)
                     ? lastFocus_
                     : list_.handle();
    if (focus != nullptr) {
        SetFocus(focus);
    }
}

void TTape::recallCurrent() {
    if (const int line = list_.currentRow(); line >= 0) {
        keeper().recall(static_cast<std::size_t>(line));
    }
}

void TTape::undo() {
    if (keeper().canUndo()) {
        keeper().undo();
    }
}

void TTape::copySelected() {
    if (const std::vector<std::size_t> lines = list_.selectedLines(); !lines.empty()) {
        setClipboardText(handle_, fromUtf8(tape_.tsv(lines)));
    }
}

void TTape::copyAll() {
    setClipboardText(handle_, fromUtf8(tape_.tsvAll()));
}

void TTape::exportCsv() {
    std::wstring path(MAX_PATH * 4, L'\0');
    const std::wstring start = wide(TapeWindowModel::csvFileName);
    start.copy(path.data(), start.size());
    // The user's home folder, as on Linux.
    std::wstring folder(MAX_PATH * 4, L'\0');
    const DWORD length =
        GetEnvironmentVariableW(L"USERPROFILE", folder.data(), static_cast<DWORD>(folder.size()));
    folder.resize(length < folder.size() ? length : 0);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = handle_;
    // Kinds of file, each its name and pattern, ending with an empty name.
    std::wstring filter = wide(texts::tapeCsvFiles) + L" (*.csv)";
    filter += L'\0';
    filter += L"*.csv";
    filter += L'\0';
    filter += wide(texts::tapeAllFiles) + L" (*.*)";
    filter += L'\0';
    filter += L"*.*";
    filter += L'\0';
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    const std::wstring title = wide(texts::tapeCsvTitle);
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = L"csv";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
    const auto ask =
        systemFunction<decltype(GetSaveFileNameW)>(L"comdlg32.dll", "GetSaveFileNameW");
    if (ask == nullptr) {
        throw Error(fromUtf8(texts::tapeSaveDialogMissing));
    }
    const auto asked = [&] {
        const ModalScope modal(handle_);
        return ask(&dialog);
    };
    if (asked() == 0) {
        return;
    }
    path.resize(path.find(L'\0'));
    writeCsv(path);
}

void TTape::writeCsv(const std::wstring& path) const {
    tape_.writeCsv(utf8(path));
}

void TTape::clearTape() {
    if (tape_.clearNeedsAsking()) {
        const std::wstring question = wide(tape_.clearQuestion());
        const std::wstring title = wide(texts::tapeTitle);
        const std::wstring yes = wide(texts::tapeClearYes);
        const std::wstring no = wide(texts::tapeClearNo);
        const TASKDIALOG_BUTTON choices[] = {{IDYES, yes.c_str()}, {IDCANCEL, no.c_str()}};
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof config;
        config.hwndParent = handle_;
        config.dwFlags = TDF_POSITION_RELATIVE_TO_WINDOW;
        config.pszWindowTitle = title.c_str();
        config.pszContent = question.c_str();
        config.pButtons = choices;
        config.cButtons = 2;
        config.nDefaultButton = IDCANCEL;
        int chosen = IDCANCEL;
        const ModalScope modal(handle_);
        if (FAILED(TaskDialogIndirect(&config, &chosen, nullptr, nullptr)) || chosen != IDYES) {
            return;
        }
    }
    keeper().clear();
}

} // namespace movrelta::win32
