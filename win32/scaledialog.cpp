/*
 * Runs a modal dialog with three text fields, three rounding choices and a line that follows the
 * input. The controls are made in code from the table in items(), and a Dialog on runScaleDialog's
 * stack carries the model, the settings and the font to dialogProc. Each change of a field or
 * choice goes through update(), which copies the controls into the model and then shows the
 * model's answer. OK does the same once more before calling accept(); Cancel ends the dialog
 * without calling it.
 */
#include "win32/scaledialog.h"

#include "ui/scaledialog.h"
#include "ui/settings.h"
#include "ui/texts.h"
#include "win32/application.h"
#include "win32/controls.h"
#include "win32/dialogbox.h"
#include "win32/fonts.h"
#include "win32/handles.h"
#include "win32/wide.h"

#include <array>
#include <commctrl.h>
#include <string>

namespace movrelta::win32 {

namespace {

// The text fields' ids in ui::scaleFields' order, then one radio button
// per ScaleDialogModel::modes.
enum : int {
    idFieldFirst = 501,
    idModeFirst = idFieldFirst + 3,
    idLiveLine = idModeFirst + 3,
};
// The offsets of 3 above and the rows written out in items() rest on these sizes. A fourth field
// would otherwise get id 504, which is the first radio button's.
static_assert(ui::scaleFields.size() == 3 && ui::ScaleDialogModel::modes.size() == 3);

int fieldId(std::size_t index) {
    return idFieldFirst + static_cast<int>(index);
}

std::wstring label(std::size_t index) {
    return wide(ui::scaleFields[index].label);
}

// One control to create. The text is owned, because wide() results would be gone by the time
// initialise() reads them; an id of -1 marks labels that are not addressed later.
struct Item {
    int id;
    const wchar_t* className;
    std::wstring text;
    DWORD style;
    DWORD exStyle;
    Rect96 rect;
};

constexpr DWORD child = WS_CHILD | WS_VISIBLE;
constexpr DWORD editStyle = child | WS_TABSTOP | ES_AUTOHSCROLL;
// The rightmost controls end at 348, which leaves the same 12 pixels as on the left.
constexpr int dialogWidth = 360;
constexpr int dialogHeight = 230;

// The dialog's controls in tab order, in 96-DPI client pixels.
std::array<Item, 14> items() {
    const auto& modes = ui::ScaleDialogModel::modes;
    // Creation order is tab order, so moving a row moves its place under Tab. WS_GROUP on the
    // first radio button opens the group and on the live line closes it: within these bounds the
    // arrow keys move and checking one button clears the others.
    return {{
        {-1, WC_STATICW, label(0), child, 0, {12, 15, 120, 16}},
        {fieldId(0), WC_EDITW, L"", editStyle, WS_EX_CLIENTEDGE, {138, 12, 210, 22}},
        {-1, WC_STATICW, label(1), child, 0, {12, 45, 120, 16}},
        {fieldId(1), WC_EDITW, L"", editStyle, WS_EX_CLIENTEDGE, {138, 42, 210, 22}},
        {-1, WC_STATICW, wide(ui::scaleFields[1].note), child, 0, {138, 68, 210, 16}},
        {-1, WC_STATICW, label(2), child, 0, {12, 95, 120, 16}},
        {fieldId(2), WC_EDITW, L"", editStyle, WS_EX_CLIENTEDGE, {138, 92, 60, 22}},
        {-1, WC_STATICW, wide(ui::texts::scaleRoundingLabel), child, 0, {12, 125, 120, 16}},
        {idModeFirst,
         WC_BUTTONW,
         wide(scaleRoundingName(modes[0])),
         child | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
         0,
         {138, 124, 70, 18}},
        {idModeFirst + 1,
         WC_BUTTONW,
         wide(scaleRoundingName(modes[1])),
         child | BS_AUTORADIOBUTTON,
         0,
         {210, 124, 70, 18}},
        {idModeFirst + 2,
         WC_BUTTONW,
         wide(scaleRoundingName(modes[2])),
         child | BS_AUTORADIOBUTTON,
         0,
         {282, 124, 70, 18}},
        // Two lines: a long value or message wraps at a blank (before "→",
        // inside the range message) rather than being cut at the edge.
        {idLiveLine, WC_STATICW, L"", child | WS_GROUP | SS_NOPREFIX, 0, {12, 154, 336, 32}},
        {IDOK,
         WC_BUTTONW,
         wide(ui::texts::dialogOk),
         child | WS_TABSTOP | BS_DEFPUSHBUTTON,
         0,
         {192, 196, 75, 24}},
        {IDCANCEL,
         WC_BUTTONW,
         wide(ui::texts::dialogCancel),
         child | WS_TABSTOP | BS_PUSHBUTTON,
         0,
         {273, 196, 75, 24}},
    }};
}

struct Dialog {
    ui::ScaleDialogModel model;
    ui::SettingsOwner& settings;
    FontHandle font;
    // True until initialise() has filled every control. Setting a field's text sends EN_CHANGE at
    // once; without this flag, filling the first field would make update() copy the still empty
    // second and third over the model.
    bool building = true;
};

// The fields into the model, and the model's line back.
void update(HWND dialog, Dialog& state) {
    if (state.building) {
        return;
    }
    // All fields are read whichever one changed, so the model matches the whole dialog before
    // liveLine() is asked.
    for (std::size_t i = 0; i < ui::scaleFields.size(); ++i) {
        state.model.text(ui::scaleFields[i].field) =
            narrow16(windowText(GetDlgItem(dialog, fieldId(i))));
    }
    for (int i = 0; i < static_cast<int>(ui::ScaleDialogModel::modes.size()); ++i) {
        if (IsDlgButtonChecked(dialog, idModeFirst + i) == BST_CHECKED) {
            state.model.setModeIndex(i);
        }
    }
    const ui::ScaleDialogModel::Line line = state.model.liveLine();
    SetDlgItemTextW(dialog, idLiveLine, wide(line.text).c_str());
    // OK can be pressed only while the model calls its input applicable.
    EnableWindow(GetDlgItem(dialog, IDOK), line.applicable ? TRUE : FALSE);
}

void initialise(HWND dialog, Dialog& state) {
    const UINT dpi = GetDpiForWindow(dialog);
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
    // Kept in the state, which outlives the dialog, because the controls use the font without
    // owning it.
    state.font = fonts::message(dpi);
    SetWindowTextW(dialog, wide(ui::texts::scaleTitle).c_str());
    for (const Item& item : items()) {
        HWND control = CreateWindowExW(
            item.exStyle, item.className, item.text.c_str(), item.style, scale(item.rect.left, dpi),
            scale(item.rect.top, dpi), scale(item.rect.width, dpi), scale(item.rect.height, dpi),
            dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font.get()), FALSE);
    }
    for (std::size_t i = 0; i < ui::scaleFields.size(); ++i) {
        SetDlgItemTextW(dialog, fieldId(i),
                        wide(state.model.text(ui::scaleFields[i].field)).c_str());
    }
    // With modeIndex() 1, for example, button 505 is checked and 504 and 506 are cleared.
    for (int i = 0; i < static_cast<int>(ui::ScaleDialogModel::modes.size()); ++i) {
        CheckDlgButton(dialog, idModeFirst + i,
                       i == state.model.modeIndex() ? BST_CHECKED : BST_UNCHECKED);
    }
    // From here on changes count. The direct call makes up for the notices ignored so far and
    // gives the live line and OK their first state.
    state.building = false;
    update(dialog, state);

    centreOnOwner(dialog, dialogWidth, dialogHeight, dpi);
    SetFocus(GetDlgItem(dialog, fieldId(0)));
}

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = dialogState<Dialog>(dialog, message, lParam);
    // Messages can arrive before WM_INITDIALOG, which brings the state; FALSE leaves them to
    // Windows' default handling.
    if (state == nullptr) {
        return FALSE;
    }
    return TApplication::dispatch(dialog, [&]() -> LRESULT {
        switch (message) {
        case WM_INITDIALOG:
            initialise(dialog, *state);
            return FALSE; // the focus is set
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            if (id == IDOK) {
                // A refusal throws: the error box, and the dialog stays; a
                // rounding not kept is told once the dialog has closed.
                update(dialog, *state);
                // The callback does the closing, so the dialog ends only if accept() gets as far
                // as calling it.
                state->model.accept(state->settings, [dialog] { EndDialog(dialog, IDOK); });
                return TRUE;
            }
            // Windows sends the same id for Esc and for the title bar's close button.
            if (id == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            // The notification code matters: edit fields also report focus changes and scrolling
            // through WM_COMMAND.
            if (id >= idFieldFirst && id < idModeFirst && HIWORD(wParam) == EN_CHANGE) {
                update(dialog, *state);
                return TRUE;
            }
            // An automatic radio button is already checked when BN_CLICKED arrives, so update()
            // reads the new choice.
            if (id >= idModeFirst && id < idLiveLine && HIWORD(wParam) == BN_CLICKED) {
                update(dialog, *state);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
        }
    });
}

} // namespace

void runScaleDialog(HWND owner, ui::SettingsOwner& settings) {
    // The dialog works through a pointer to this local, which stays valid because the call returns
    // only after the dialog has ended. The font starts empty and building keeps its default, true.
    Dialog state{ui::ScaleDialogModel(settings), settings, nullptr};
    runPixelDialog(owner, dialogProc, &state);
}

} // namespace movrelta::win32
