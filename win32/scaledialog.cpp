#include "win32/scaledialog.h"

#include "ui/scaledialog.h"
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

enum : int {
    idTimes = 501,
    idDivide,
    idUnit,
    idModeFirst, // one radio button per ScaleDialogModel::modes
    idLiveLine = idModeFirst + 3,
};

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
constexpr int dialogWidth = 360;
constexpr int dialogHeight = 230;

// The dialog's controls in tab order, in 96-DPI client pixels.
std::array<Item, 14> items() {
    const auto& modes = ui::ScaleDialogModel::modes;
    return {{
        {-1, WC_STATICW, wide(ui::texts::scaleTimesLabel), child, 0, {12, 15, 120, 16}},
        {idTimes, WC_EDITW, L"", editStyle, WS_EX_CLIENTEDGE, {138, 12, 210, 22}},
        {-1, WC_STATICW, wide(ui::texts::scaleDivideLabel), child, 0, {12, 45, 120, 16}},
        {idDivide, WC_EDITW, L"", editStyle, WS_EX_CLIENTEDGE, {138, 42, 210, 22}},
        {-1, WC_STATICW, wide(ui::texts::scaleFactorHint), child, 0, {138, 68, 210, 16}},
        {-1, WC_STATICW, wide(ui::texts::scaleUnitLabel), child, 0, {12, 95, 120, 16}},
        {idUnit, WC_EDITW, L"", editStyle, WS_EX_CLIENTEDGE, {138, 92, 60, 22}},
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
    TCalculator& calculator;
    UserSettings& settings;
    FontHandle font;
    bool building = true;
};

// The fields into the model, and the model's line back.
void update(HWND dialog, Dialog& state) {
    if (state.building) {
        return;
    }
    state.model.times = narrow16(windowText(GetDlgItem(dialog, idTimes)));
    state.model.divide = narrow16(windowText(GetDlgItem(dialog, idDivide)));
    state.model.unit = narrow16(windowText(GetDlgItem(dialog, idUnit)));
    for (std::size_t i = 0; i < ui::ScaleDialogModel::modes.size(); ++i) {
        if (IsDlgButtonChecked(dialog, idModeFirst + static_cast<int>(i)) == BST_CHECKED) {
            state.model.mode = ui::ScaleDialogModel::modes[i];
        }
    }
    const ui::ScaleDialogModel::Line line = state.model.liveLine();
    SetDlgItemTextW(dialog, idLiveLine, wide(line.text).c_str());
    EnableWindow(GetDlgItem(dialog, IDOK), line.applicable ? TRUE : FALSE);
}

void initialise(HWND dialog, Dialog& state) {
    const UINT dpi = GetDpiForWindow(dialog);
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
    state.font = fonts::message(dpi);
    SetWindowTextW(dialog, wide(ui::texts::scaleTitle).c_str());
    for (const Item& item : items()) {
        HWND control = CreateWindowExW(
            item.exStyle, item.className, item.text.c_str(), item.style, scale(item.rect.left, dpi),
            scale(item.rect.top, dpi), scale(item.rect.width, dpi), scale(item.rect.height, dpi),
            dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font.get()), FALSE);
    }
    SetDlgItemTextW(dialog, idTimes, wide(state.model.times).c_str());
    SetDlgItemTextW(dialog, idDivide, wide(state.model.divide).c_str());
    SetDlgItemTextW(dialog, idUnit, wide(state.model.unit).c_str());
    for (std::size_t i = 0; i < ui::ScaleDialogModel::modes.size(); ++i) {
        CheckDlgButton(dialog, idModeFirst + static_cast<int>(i),
                       ui::ScaleDialogModel::modes[i] == state.model.mode ? BST_CHECKED
                                                                          : BST_UNCHECKED);
    }
    state.building = false;
    update(dialog, state);

    centreOnOwner(dialog, dialogWidth, dialogHeight, dpi);
    SetFocus(GetDlgItem(dialog, idTimes));
}

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = dialogState<Dialog>(dialog, message, lParam);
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
                // A refusal throws: the error box, and the dialog stays.
                update(dialog, *state);
                state->model.apply(state->calculator, state->settings);
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            if ((id == idTimes || id == idDivide || id == idUnit) && HIWORD(wParam) == EN_CHANGE) {
                update(dialog, *state);
                return TRUE;
            }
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

bool runScaleDialog(HWND owner, TCalculator& calculator, UserSettings& settings) {
    Dialog state{ui::ScaleDialogModel(calculator.cvalue().value, calculator.dayMinutes(), settings),
                 calculator, settings, nullptr};
    return runPixelDialog(owner, dialogProc, &state) == IDOK;
}

} // namespace movrelta::win32
