/*
 * Shows the calculation tape in a popup window with a list, buttons and a status line, and carries
 * out what the tape's model decides. Keys, buttons, menu items and double clicks end in run(),
 * which passes the command and the selection to the model and follows its answer step by step.
 * Corrections happen in an edit field laid over a row, and editor_ being null means that none is
 * open. The window is made on the first show() and merely hidden on close. Retries use a timer on
 * the calculator's window, so they work without the tape window.
 */
#include "win32/tape.h"

#include "store/tapestore.h"
#include "ui/tapeplace.h"
#include "ui/texts.h"
#include "win32/application.h"
#include "win32/clipboard.h"
#include "win32/controls.h"
#include "win32/dialogbox.h"
#include "win32/fonts.h"
#include "win32/form1.h"
#include "win32/libraries.h"
#include "win32/speaker.h"
#include "win32/wide.h"
#include "worktime/errors.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <commctrl.h>
#include <commdlg.h>
#include <variant>
#include <vector>
#include <windowsx.h>

namespace movrelta::win32 {

namespace {

// The size the window is made at, before its list is measured (place()).
constexpr int tapeWidth = 576;
constexpr int tapeHeight = 250;
// Posted when the correction field loses the focus (wParam: the field):
// it is closed unchanged, unless it has been closed since.
constexpr UINT cancelCorrectionMessage = WM_APP + 1;

// The row menu's item of a row command (win32/controls.h).
int menuIdOf(ui::Command command) {
    // The number serves three places: the menu items, the WM_COMMAND sent by buttonProc and the
    // lookup in handleMessage. A new row command needs its case here to be told apart from the
    // others.
    switch (command) {
    case ui::Command::tapeCorrect:
        return cmdTapeCorrect;
    case ui::Command::tapeRemove:
        return cmdTapeDelete;
    case ui::Command::tapeUndo:
        return cmdTapeUndo;
    case ui::Command::tapeRecall:
        return cmdTapeRecall;
    case ui::Command::tapeCopy:
        return cmdTapeCopy;
    default:
        return 0; // not in the row menu
    }
}

// The control of a button of the layout table (ui/tapewindow.h).
TapeControlId idOf(ui::Command command) {
    // Anything not listed gets the clear button's id, so a new button in the table needs its own
    // case; otherwise two controls would share one id.
    switch (command) {
    case ui::Command::tapeCopyAll:
        return idTapeCopyAll;
    case ui::Command::tapeExportCsv:
        return idTapeExport;
    default:
        return idTapeClear;
    }
}

std::string utf8(const std::wstring& text) {
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    // The first call only measures, the second fills. As the length is passed explicitly, no
    // terminator is counted: "aあ" is 2 units and becomes 1 + 3 = 4 bytes.
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

} // namespace

// No window is made here. handle_, status_ and editor_ stay null until show(), and the methods the
// model may call before then have to allow for that.
TTape::TTape(HWND form) : form_(form), tape_(TapeStore::defaultDirectory(), *this), list_(tape_) {}

TTape::~TTape() {
    // The timer's id is this object's address, which retryNow turns back into a pointer, so the
    // timer must not outlive the object.
    KillTimer(form_, reinterpret_cast<UINT_PTR>(this));
    if (handle_ != nullptr) {
        savePlace();
    }
    // The tape's model then gives the rows still waiting a last short chance.
}

// The timer hangs on the calculator's window because the tape window may not exist yet. Windows
// raises a delay below 10 ms to that minimum.
void TTape::retryAfter(std::chrono::milliseconds delay) {
    // The timer's id is the tape itself; a timer already running is reset.
    SetTimer(form_, reinterpret_cast<UINT_PTR>(this), static_cast<UINT>(delay.count()), retryNow);
}

// Can be called while the tape has no window: status_ is null then and the announcement is
// skipped. The status line's visible text is not touched here, only the name a reader hears.
void TTape::rowsAdded(const ui::TapeRowsAdded& added) {
    if (added.scrollToNewest) {
        list_.showNewest();
    }
    // A new row as the status line's new name, which a screen reader says.
    if (!added.announcement.empty() && status_ != nullptr) {
        describeControl(reinterpret_cast<AccessibilityCalls::Window>(status_), added.announcement,
                        {}, true);
    }
}

// Keeps the program's messages running until closing_ is cleared by something one of them calls.
// The flag is looked at after each message, so clearing it from outside a message would leave the
// loop waiting for the next one.
void TTape::awaitClosingOver() {
    closing_ = true;
    MSG message;
    while (closing_) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // The program is asked to end meanwhile: its loop sees it after.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        // -1 means that GetMessageW failed and message holds nothing usable, so the wait is given
        // up.
        if (got < 0) {
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Needed for the two early exits, where the flag is still true.
    closing_ = false;
}

void CALLBACK TTape::retryNow(HWND form, UINT /*message*/, UINT_PTR self, DWORD /*time*/) {
    // Makes the timer fire once. It must come before retry(): a retryAfter() called from there
    // sets a timer with the same id, which a later KillTimer would remove.
    KillTimer(form, self);
    TApplication::dispatch(form, [self] {
        reinterpret_cast<TTape*>(self)->tape_.retry();
        return LRESULT{0};
    });
}

void TTape::show() {
    if (handle_ == nullptr) {
        // If the window cannot be made, the model is not told that the tape opened, and the next
        // show() tries again.
        if (!create(form_, tapeClassName, wide(ui::texts::tapeTitle).c_str(),
                    WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, tapeWidth, tapeHeight,
                    WS_EX_TOOLWINDOW)) {
            return;
        }
        // The controls come first because place() asks the list for its preferred size.
        createControls();
        place();
    }
    // Shown and raised without activation, so the keyboard stays in the calculator while the tape
    // appears.
    ShowWindow(handle_, SW_SHOWNOACTIVATE);
    SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    tape_.opened();
}

// Controls are made with no size and get their places from layout() at the end. The order of
// creation is the tab order: list, buttons, status line.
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
        run(ui::tapeActivateCommand());
    };
    list_.scrolled = [this] {
        // The rows move away from the correction field: closed unchanged.
        finishCorrection(ui::CorrectionEnd::scrolled);
    };
    for (const ui::TapeButton& button : ui::tapeButtons) {
        HWND control = make(0, WC_BUTTONW, wide(button.text).c_str(), WS_TABSTOP | BS_PUSHBUTTON,
                            idOf(button.command));
        // Ctrl+Z undoes wherever the keyboard is in the window.
        SetWindowSubclass(control, buttonProc, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    // SS_NOPREFIX shows an ampersand as it is, and SS_ENDELLIPSIS shortens text too long for the
    // line.
    status_ = make(0, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, idTapeStatus);
    updateStatus();
    // Called by hand because a WM_SIZE that came while the window was being made found no list and
    // did nothing.
    layout();
}

LRESULT CALLBACK TTape::buttonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR self) {
    if (message == WM_KEYDOWN) {
        // The keys the table gives the whole window (Ctrl+Z), through the
        // window's procedure and its error handler.
        const std::optional<ui::Command> command =
            ui::tapeKeyCommand(keyOf(wParam), modifiersNow(), false);
        if (command) {
            // Sent with the id a menu choice would have, so handleMessage finds the command in the
            // same way and runs it before this returns.
            SendMessageW(reinterpret_cast<TTape*>(self)->handle_, WM_COMMAND,
                         static_cast<WPARAM>(menuIdOf(*command)), 0);
            return 0;
        }
    }
    // WM_NCDESTROY is the last message a window gets, so the subclass is taken off here and the
    // message still goes on to the default procedure.
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, buttonProc, id);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

void TTape::layout() {
    // WM_SIZE can arrive before createControls has made the list.
    if (list_.handle() == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(handle_, &client);
    const int width = client.right;
    const int height = client.bottom;
    const int margin = scaled(ui::tapeMargin);
    // Worked out from the bottom up, the list taking what is left. With a height of 250, a margin
    // of 8, a status line of 16 and buttons of 24, say, the status line starts at 226 and the
    // buttons at 194. The list is then 194 - 16 = 178 high, from 8 to 186, a margin above the
    // buttons.
    const int statusTop = height - margin - scaled(ui::tapeStatusHeight);
    const int buttonTop = statusTop - margin - scaled(ui::tapeButtonHeight);
    MoveWindow(list_.handle(), margin, margin, width - 2 * margin, buttonTop - 2 * margin, TRUE);
    // The copy and export buttons at the left, the clear button at the right.
    int left = margin;
    for (const ui::TapeButton& button : ui::tapeButtons) {
        const int w = scaled(button.width);
        // A button at the right is measured from the window's edge and ignores left. Since left
        // still moves on past it, such a button belongs after the left-hand ones in the table.
        const int x = button.atRight ? width - margin - w : left;
        MoveWindow(GetDlgItem(handle_, idOf(button.command)), x, buttonTop, w,
                   scaled(ui::tapeButtonHeight), TRUE);
        left += w + margin;
    }
    MoveWindow(status_, margin, statusTop, width - 2 * margin, scaled(ui::tapeStatusHeight), TRUE);
}

namespace {

WindowPlace placeOf(const RECT& r) {
    // The right and bottom edges of a RECT lie just outside it, so plain differences are the size:
    // 100, 50, 400, 250 becomes a place at 100, 50 that is 300 wide and 200 high.
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Called once for each display while EnumDisplayMonitors runs; areas is the address of the
// caller's vector. A display whose data cannot be read is left out, and TRUE lets the enumeration
// go on.
BOOL CALLBACK addWorkArea(HMONITOR monitor, HDC /*dc*/, LPRECT /*rect*/, LPARAM areas) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info) != 0) {
        reinterpret_cast<std::vector<WindowPlace>*>(areas)->push_back(placeOf(info.rcWork));
    }
    return TRUE;
}

} // namespace

std::int32_t TTape::scalePercent() const {
    // 96 DPI is the unscaled size, so 144 DPI gives a factor of 1.5.
    return ui::scalePercentOf(static_cast<double>(dpi_) / 96.0);
}

// Where the tape opens (ui/tapeplace.h), in this window's physical pixels.
void TTape::place() {
    RECT frame{};
    GetWindowRect(handle_, &frame);
    RECT client{};
    GetClientRect(handle_, &client);
    ui::TapePlaceRequest request;
    EnumDisplayMonitors(nullptr, nullptr, addWorkArea,
                        reinterpret_cast<LPARAM>(&request.workAreas));
    RECT form{};
    GetWindowRect(form_, &form);
    request.owner = placeOf(form);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(form_, MONITOR_DEFAULTTONEAREST), &monitor);
    request.ownerArea = placeOf(monitor.rcWork);
    // What borders and caption add to the client area. The placing works with client sizes, so
    // this is handed over separately and added back in the final SetWindowPos: an outer width of
    // 592 around a client of 576 gives 16.
    request.frameWidth = (frame.right - frame.left) - client.right;
    request.frameHeight = (frame.bottom - frame.top) - client.bottom;
    request.pixelsPerUnit = static_cast<double>(dpi_) / 96.0;
    const ui::TapeSize first = list_.firstSize();
    // The list measures in physical pixels, while the request wants unscaled units: 864 pixels at
    // a factor of 1.5 become 576.
    request.firstWidth =
        static_cast<std::int32_t>(std::lround(first.width / request.pixelsPerUnit));
    request.firstHeight =
        static_cast<std::int32_t>(std::lround(first.height / request.pixelsPerUnit));
    request.scalePercent = scalePercent();
    if (keptPlace) {
        request.kept = ui::KeptTapePlace{*keptPlace, keptScale};
    }
    const WindowPlace at = ui::placeTape(request);
    SetWindowPos(handle_, nullptr, at.x, at.y, at.width + request.frameWidth,
                 at.height + request.frameHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Called after moving, on closing, on destruction and from the destructor, so it must be harmless
// to repeat; an unchanged place is not stored again.
void TTape::savePlace() {
    RECT frame{};
    RECT client{};
    // A minimised window reports a position off the screen, which must not be remembered as its
    // place.
    if (IsIconic(handle_) || GetWindowRect(handle_, &frame) == 0 ||
        GetClientRect(handle_, &client) == 0) {
        return;
    }
    // The position is that of the outer frame but the size is the client's, matching what place()
    // expects back when it adds the frame again.
    const WindowPlace place{frame.left, frame.top, client.right, client.bottom};
    std::optional<ui::KeptTapePlace> kept;
    if (keptPlace) {
        kept = ui::KeptTapePlace{*keptPlace, keptScale};
    }
    if (ui::tapePlaceChanged(place, scalePercent(), kept) && keepPlace) {
        // The kept values are updated before the callback runs, so the next call compares with
        // this place. Without a callback nothing is updated.
        keptPlace = place;
        keptScale = scalePercent();
        keepPlace(place);
    }
}

// Expects dpi_ to hold the new value already. Fonts and row sizes change first and layout() comes
// last, since it divides up the window with the new sizes.
void TTape::rescaled() {
    // The rows move and change size under the correction field: closed.
    finishCorrection(ui::CorrectionEnd::rescaled);
    font_ = fonts::message(dpi_);
    for (HWND control = GetWindow(handle_, GW_CHILD); control != nullptr;
         control = GetWindow(control, GW_HWNDNEXT)) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
    }
    list_.rescaled(dpi_);
    layout();
}

// The child windows go with the window, so their handles are just forgotten. editor_ is cleared
// before the model ends the correction as if by Escape, and no row is selected because there is no
// list left. The font goes last, after the controls that used it.
void TTape::destroyed() {
    list_.destroyed();
    lastFocus_ = nullptr;
    editor_ = nullptr;
    tape_.endCorrection(ui::CorrectionEnd::escape, {});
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
    // Comes once when a drag ends, so the place is not stored at each step of the movement as
    // WM_SIZE would do.
    case WM_EXITSIZEMOVE:
        savePlace();
        return 0;
    case WM_DESTROY:
        // Also when the calculator closes, which takes its tape with it.
        savePlace();
        break;
    // Hides the window instead of destroying it. The controls and the list's state survive, and
    // the next show() brings the same window back.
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
            finishCorrection(ui::CorrectionEnd::left);
        }
        return 0;
    case WM_CONTEXTMENU:
        if (reinterpret_cast<HWND>(wParam) == list_.handle()) {
            // Shift+F10 or the menu key: at the current line.
            const POINT at = lParam == -1 ? list_.menuPoint()
                                          : POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            showRowMenu(at);
            return 0;
        }
        break;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case idTapeCopyAll:
            run(ui::Command::tapeCopyAll);
            return 0;
        case idTapeExport:
            run(ui::Command::tapeExportCsv);
            return 0;
        case idTapeClear:
            run(ui::Command::tapeClear);
            return 0;
        case IDOK:
            // Enter: corrects while the correction field is open, on a row
            // puts its result into the calculator, on a button presses it.
            if (editor_ != nullptr) {
                finishCorrection(ui::CorrectionEnd::enter);
            } else if (HWND focus = GetFocus(); focus == list_.handle()) {
                run(ui::tapeActivateCommand());
            } else if (focus != nullptr && GetParent(focus) == handle_ &&
                       (SendMessageW(focus, WM_GETDLGCODE, 0, 0) &
                        (DLGC_UNDEFPUSHBUTTON | DLGC_DEFPUSHBUTTON)) != 0) {
                // The click makes the button send its own WM_COMMAND, so Enter takes the same path
                // as the mouse through the cases above.
                SendMessageW(focus, BM_CLICK, 0, 0);
            }
            return 0;
        case IDCANCEL:
            // Escape works in two steps: the first closes an open correction field, the next hides
            // the window.
            if (editor_ != nullptr) {
                finishCorrection(ui::CorrectionEnd::escape);
            } else {
                SendMessageW(handle_, WM_CLOSE, 0, 0);
            }
            return 0;
        case idTapeCorrection:
            // Posted rather than done here, because closing destroys the edit field, which is
            // still in the middle of handling its loss of focus. dropEditor clears editor_ before
            // it moves the focus, so its own focus change posts nothing.
            if (HIWORD(wParam) == EN_KILLFOCUS && editor_ != nullptr) {
                // Leaving the field cancels, once the current message is done.
                PostMessageW(handle_, cancelCorrectionMessage, reinterpret_cast<WPARAM>(editor_),
                             0);
            }
            return 0;
        default:
            // Row commands chosen from the menu or sent by buttonProc. Ids that match no row
            // command fall through to the base class.
            for (const ui::MenuCommand& item : ui::menuCommands) {
                if (item.surface == ui::Surface::tapeRow &&
                    menuIdOf(item.command) == LOWORD(wParam)) {
                    run(item.command);
                    return 0;
                }
            }
            break;
        }
        break;
    case WM_CTLCOLORSTATIC: {
        auto dc = reinterpret_cast<HDC>(wParam);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        // The returned brush fills the background; it belongs to the system and must not be
        // deleted.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    default:
        break;
    }
    return TPopup::handleMessage(message, wParam, lParam);
}

// Returns whether the key meant a command. The true passed below marks a key pressed in the list,
// which may have commands that the buttons do not get.
bool TTape::keyDown(unsigned key) {
    // Enter comes as the dialog's IDOK, not here.
    const ui::Key pressed = keyOf(key);
    if (pressed == ui::Key::enter) {
        return false;
    }
    const std::optional<ui::Command> command = ui::tapeKeyCommand(pressed, modifiersNow(), true);
    if (command) {
        run(*command);
    }
    return command.has_value();
}

// Carries out the model's answer in a fixed order: an old correction field goes before a row is
// selected, and the selection is made before a new field opens over a row. Several parts of the
// answer may be set at once.
void TTape::run(ui::Command command) {
    ui::TapeSelection selection;
    // currentRow() gives a negative number when there is no current row; selection.current then
    // stays empty.
    if (const int line = list_.currentRow(); line >= 0) {
        selection.current = static_cast<std::size_t>(line);
    }
    selection.selected = list_.selectedLines();
    const ui::TapeNext next = tape_.run(command, selection);
    if (next.dropCorrection && editor_ != nullptr) {
        dropEditor();
    }
    if (next.select) {
        list_.selectLine(static_cast<int>(*next.select));
    }
    if (next.correction) {
        openEditor(*next.correction);
    }
    if (next.clipboard) {
        setClipboardText(handle_, fromUtf8(*next.clipboard));
    }
    if (next.question && ask(*next.question)) {
        // A confirmed question names the command to run next, which goes through this function
        // again with the selection read afresh. A refusal does nothing more.
        run(next.question->then);
    }
    if (next.askForCsvFile) {
        if (const std::wstring path = askForCsvFile(); !path.empty()) {
            writeCsv(path);
        }
    }
}

bool TTape::ask(const ui::TapeQuestion& question) {
    // The configuration stores bare pointers, so these strings must live until the dialog has
    // closed.
    const std::wstring text = wide(question.text);
    const std::wstring title = wide(question.title);
    const std::wstring yes = wide(question.yes);
    const std::wstring no = wide(question.no);
    const TASKDIALOG_BUTTON choices[] = {{IDYES, yes.c_str()}, {IDCANCEL, no.c_str()}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = handle_;
    config.dwFlags = TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = title.c_str();
    config.pszContent = text.c_str();
    config.pButtons = choices;
    config.cButtons = 2;
    // Enter on the freshly opened box declines. Escape declines too, as the second button has the
    // id IDCANCEL, and so does a box that could not be shown.
    config.nDefaultButton = IDCANCEL;
    int chosen = IDCANCEL;
    const ModalScope modal(handle_);
    return SUCCEEDED(TaskDialogIndirect(&config, &chosen, nullptr, nullptr)) && chosen == IDYES;
}

void TTape::showRowMenu(POINT screen) {
    const int line = list_.currentRow();
    const MenuHandle menu(CreatePopupMenu());
    for (const ui::MenuItem& item :
         tape_.rowMenu(line >= 0 ? std::optional(static_cast<std::size_t>(line)) : std::nullopt)) {
        // The tab character puts the shortcut into the menu's right-hand column.
        const std::wstring label = wide(item.text) + L"\t" + wide(item.shortcut);
        const UINT state = item.enabled ? MF_ENABLED : MF_GRAYED;
        AppendMenuW(menu.get(), MF_STRING | state, static_cast<UINT_PTR>(menuIdOf(item.command)),
                    label.c_str());
        if (item.separatorAfter) {
            AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
        }
    }
    // Without TPM_RETURNCMD the choice comes to this window as a WM_COMMAND, where the default
    // case looks it up.
    TrackPopupMenuEx(menu.get(), TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, screen.x, screen.y,
                     handle_, nullptr);
}

void TTape::openEditor(const ui::TapeCorrectionField& field) {
    // Asked for in this window's coordinates, the edit field's parent. The field is made 2 pixels
    // higher at the top and 4 taller to leave room for its border: a cell from 20 to 38 gets a
    // field from 18 to 40.
    const RECT cell = list_.entryCell(static_cast<int>(field.line), handle_);
    const std::wstring entry = wide(field.text);
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(handle_, GWLP_HINSTANCE));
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
    // The list is a sibling covering the same area, so the field has to be raised above it.
    SetWindowPos(editor_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    describeControl(reinterpret_cast<AccessibilityCalls::Window>(editor_), field.texts.name,
                    field.texts.description);
    // The whole entry is selected, so typing replaces it. The focus comes last, when the name and
    // description for a reader are already set.
    SendMessageW(editor_, EM_SETSEL, 0, -1);
    SetFocus(editor_);
}

// The single way to end a correction with a reason: Enter, Escape, leaving, scrolling or
// rescaling. It may be called with no field open. The field is removed before the model judges the
// text, so it is gone even when that throws.
void TTape::finishCorrection(ui::CorrectionEnd how) {
    if (editor_ == nullptr) {
        return;
    }
    const std::wstring text = dropEditor();
    // Back on the row; text that cannot be read throws and changes nothing.
    tape_.endCorrection(how, narrow16(text),
                        [this](std::size_t line) { list_.selectLine(static_cast<int>(line)); });
}

// The order is essential. The text is read while the field exists, and editor_ is cleared before
// SetFocus because the focus change reports EN_KILLFOCUS at once. The focus moves to the list
// before the field that held it is destroyed.
std::wstring TTape::dropEditor() {
    HWND editor = editor_;
    const std::wstring text = windowText(editor);
    editor_ = nullptr;
    SetFocus(list_.handle());
    DestroyWindow(editor);
    return text;
}

void TTape::focusBack() {
    // The remembered control may be gone, as a closed correction field is, so it is checked before
    // use; the list takes the focus instead.
    HWND focus = lastFocus_ != nullptr && IsWindow(lastFocus_) && IsChild(handle_, lastFocus_)
                     ? lastFocus_
                     : list_.handle();
    if (focus != nullptr) {
        SetFocus(focus);
    }
}

std::wstring TTape::askForCsvFile() {
    const ui::TapeSaveRequest request = ui::csvSaveRequest();
    // Serves as input and output: it starts with the suggested name and ends with the chosen path.
    // It has room for 260 * 4 = 1040 characters, and its zero filling ends the suggested name.
    std::wstring path(MAX_PATH * 4, L'\0');
    const std::wstring start = wide(request.fileName);
    start.copy(path.data(), start.size());
    // The user's home folder, as on Linux.
    std::wstring folder(MAX_PATH * 4, L'\0');
    const DWORD length =
        GetEnvironmentVariableW(L"USERPROFILE", folder.data(), static_cast<DWORD>(folder.size()));
    // The function returns the length on success, 0 when the variable is not set, and the size
    // needed when the buffer is too small. The last two leave the folder empty, and the dialog
    // then chooses where to start.
    folder.resize(length < folder.size() ? length : 0);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = handle_;
    // Kinds of file, each its name and pattern, ending with an empty name.
    std::wstring filter;
    // The zeros must be appended one by one, as they are part of the text. A label and pattern
    // form a pair, and the string's own terminator supplies the empty name that ends the list.
    for (const ui::TapeFileKind& kind : request.kinds) {
        filter += wide(kind.label);
        filter += L'\0';
        filter += wide(kind.pattern);
        filter += L'\0';
    }
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    const std::wstring title = wide(request.title);
    dialog.lpstrTitle = title.c_str();
    const std::wstring extension = wide(request.extension);
    dialog.lpstrDefExt = extension.c_str();
    // OFN_NOCHANGEDIR keeps browsing from changing the program's current directory, and
    // OFN_OVERWRITEPROMPT has the dialog itself ask before an existing file is chosen.
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
    const auto save =
        systemFunction<decltype(GetSaveFileNameW)>(L"comdlg32.dll", "GetSaveFileNameW");
    if (save == nullptr) {
        throw Error(fromUtf8(ui::texts::tapeSaveDialogMissing));
    }
    // The function wrapper limits the modal scope to the time the dialog is open.
    const auto asked = [&] {
        const ModalScope modal(handle_);
        return save(&dialog);
    };
    // 0 stands for Cancel and for a failed dialog alike; run() takes the empty path as a sign to
    // write nothing.
    if (asked() == 0) {
        return {};
    }
    // Cuts off the unused rest of the buffer, which would otherwise stay in the path as zeros.
    path.resize(path.find(L'\0'));
    return path;
}

void TTape::writeCsv(const std::wstring& path) const {
    // The model takes the path as UTF-8 bytes, not in the system's code page.
    tape_.writeCsv(utf8(path));
}

} // namespace movrelta::win32
