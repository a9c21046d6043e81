/*
 * Runs the settings dialog from a table of controls and a shared model that holds the values.
 * askSettings moves the model into a local Dialog, and initialise builds the controls and fills
 * them from that model. While the user edits the hours or minutes, each change goes to the model
 * at once, and the fields it reports back are redrawn. The list and the check boxes are read when
 * OK is pressed, together with a second reading of the numbers. The caller's settings change
 * through the returned model alone, so Cancel leaves nothing to undo.
 */
#include "win32/settingsdialog.h"

#include "ui/commands.h"
#include "ui/settingsdialog.h"
#include "ui/texts.h"
#include "win32/application.h"
#include "win32/controls.h"
#include "win32/dialogbox.h"
#include "win32/fonts.h"
#include "win32/handles.h"
#include "win32/speaker.h"
#include "win32/wide.h"

#include <algorithm>
#include <array>
#include <commctrl.h>
#include <utility>

namespace movrelta::win32 {

namespace {

// Starting at 401 keeps these clear of IDOK (1) and IDCANCEL (2), which arrive through the same
// WM_COMMAND switch. Each Spin id must stay directly after its field's id: showValue and valueOf
// reach the arrows of 401 as 402 and those of 403 as 404.
enum : int {
    idDayHours = 401,
    idDayHoursSpin,
    idDayMinutes,
    idDayMinutesSpin,
    idCopyForm,
    idAlwaysOnTop,
    idKeepTape,
    idSpeakResults,
};

// The dialog's controls in tab order, in 96-DPI client pixels.
struct Item {
    // -1 marks a control that is not looked up later, such as a label.
    int id;
    // A null class name ends the table; initialise stops there.
    const wchar_t* className;
    // Empty for the number fields, arrows and list, whose contents come from the model after
    // creation.
    std::string_view text;
    DWORD style;
    DWORD exStyle;
    Rect96 rect;
};

constexpr DWORD child = WS_CHILD | WS_VISIBLE;
// UDS_SETBUDDYINT makes the arrows write their position into the neighbouring edit field as text
// and read it back from there. UDS_NOTHOUSANDS keeps a separator out of that text.
constexpr DWORD spinStyle =
    child | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
// Both sizes leave a 12-pixel margin around the table's last button: it ends at 243 + 75 = 318
// across and 160 + 24 = 184 down, which gives 330 and 196. Moving the buttons means changing these
// too.
constexpr int dialogWidth = 330;
constexpr int dialogHeight = 196;

using ui::SettingsField;
using ui::settingsField;

// The order of the rows is the order of creation, and so the tab order. An arrows row must
// directly follow its edit field, because initialise pairs it with the control made just before.
// The arrows have an empty rectangle since UDS_ALIGNRIGHT places them inside the right edge of
// that field. The list's height of 160 includes its dropped-down part.
std::array<Item, 15> items() {
    return {{
        {-1, WC_STATICW, settingsField(SettingsField::dayHours).label, child, 0, {12, 15, 118, 16}},
        {idDayHours,
         WC_EDITW,
         "",
         child | WS_TABSTOP | ES_NUMBER | ES_RIGHT,
         WS_EX_CLIENTEDGE,
         {136, 12, 48, 22}},
        {idDayHoursSpin, UPDOWN_CLASSW, "", spinStyle, 0, {0, 0, 0, 0}},
        {-1, WC_STATICW, settingsField(SettingsField::dayHours).unit, child, 0, {188, 15, 30, 16}},
        {idDayMinutes,
         WC_EDITW,
         "",
         child | WS_TABSTOP | ES_NUMBER | ES_RIGHT,
         WS_EX_CLIENTEDGE,
         {222, 12, 48, 22}},
        {idDayMinutesSpin, UPDOWN_CLASSW, "", spinStyle, 0, {0, 0, 0, 0}},
        {-1,
         WC_STATICW,
         settingsField(SettingsField::dayMinutes).unit,
         child,
         0,
         {274, 15, 24, 16}},
        {-1, WC_STATICW, settingsField(SettingsField::copyForm).label, child, 0, {12, 47, 118, 16}},
        {idCopyForm,
         WC_COMBOBOXW,
         "",
         child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
         0,
         {136, 44, 182, 160}},
        {idAlwaysOnTop,
         WC_BUTTONW,
         settingsField(SettingsField::alwaysOnTop).label,
         child | WS_TABSTOP | BS_AUTOCHECKBOX,
         0,
         {12, 78, 300, 18}},
        {idKeepTape,
         WC_BUTTONW,
         settingsField(SettingsField::keepTape).label,
         child | WS_TABSTOP | BS_AUTOCHECKBOX,
         0,
         {12, 102, 300, 18}},
        {idSpeakResults,
         WC_BUTTONW,
         settingsField(SettingsField::speakResults).label,
         child | WS_TABSTOP | BS_AUTOCHECKBOX,
         0,
         {12, 126, 300, 18}},
        {IDOK,
         WC_BUTTONW,
         ui::texts::dialogOk,
         child | WS_TABSTOP | BS_DEFPUSHBUTTON,
         0,
         {162, 160, 75, 24}},
        {IDCANCEL,
         WC_BUTTONW,
         ui::texts::dialogCancel,
         child | WS_TABSTOP | BS_PUSHBUTTON,
         0,
         {243, 160, 75, 24}},
        {-1, nullptr, "", 0, 0, {0, 0, 0, 0}},
    }};
}

// Lives on askSettings' stack for as long as the modal dialog runs; the dialog procedure gets a
// pointer to it.
struct Dialog {
    ui::SettingsDialogModel model;
    // The controls use this font without owning it, so it must outlive them.
    FontHandle font;
    // The controls are being made: what they report is not the user's.
    bool building = true;
};

// Asks the arrows rather than the edit field, so the text typed by the user comes back already
// converted to a number by the up-down control.
int spinValue(HWND dialog, int spin) {
    BOOL failed = FALSE;
    const auto value = static_cast<int>(
        SendDlgItemMessageW(dialog, spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
    return value;
}

// A field's control; a number field's arrows are the next id.
int idOf(SettingsField field) {
    switch (field) {
    case SettingsField::dayHours:
        return idDayHours;
    case SettingsField::dayMinutes:
        return idDayMinutes;
    case SettingsField::copyForm:
        return idCopyForm;
    case SettingsField::alwaysOnTop:
        return idAlwaysOnTop;
    case SettingsField::keepTape:
        return idKeepTape;
    case SettingsField::speakResults:
        break;
    }
    return idSpeakResults;
}

// The field's value and range from the model into its control.
void showValue(HWND dialog, const ui::SettingsDialogModel& model,
               const ui::SettingsFieldText& field) {
    const int id = idOf(field.field);
    const int value = model.value(field.field);
    switch (field.kind) {
    case ui::SettingsFieldKind::number: {
        const ui::SettingsDialogModel::Range range = model.range(field.field);
        SendDlgItemMessageW(dialog, id + 1, UDM_SETRANGE32, static_cast<WPARAM>(range.min),
                            range.max);
        // Setting the position rewrites the edit field's text, which sends EN_CHANGE and leads
        // back to changed(). Skipping an equal value ends that circle and leaves the caret alone
        // while the user types.
        if (spinValue(dialog, id + 1) != value) {
            SendDlgItemMessageW(dialog, id + 1, UDM_SETPOS32, 0, value);
        }
        return;
    }
    case ui::SettingsFieldKind::list:
        SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
        return;
    case ui::SettingsFieldKind::check:
        // A check box stands in the model as a number: 0 is clear and any other value is checked.
        // valueOf gives back 0 or 1.
        CheckDlgButton(dialog, id, value != 0 ? BST_CHECKED : BST_UNCHECKED);
        return;
    }
}

// The names a screen reader says and the tooltips (ui/settingsdialog.h);
// the tooltip window is the dialog's and goes with it.
void describeFields(HWND dialog, HINSTANCE instance, const ui::SettingsDialogModel& model) {
    // If the tooltip window cannot be made, the loop still runs, so the fields get their
    // accessible names and only the tooltips are left out.
    HWND tips =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, instance, nullptr);
    for (const ui::SettingsFieldText& field : ui::settingsFields) {
        HWND control = GetDlgItem(dialog, idOf(field.field));
        describeControl(reinterpret_cast<AccessibilityCalls::Window>(control),
                        fromUtf8(field.accessibleName));
        const std::string_view tooltip = model.tooltip(field.field);
        if (tips == nullptr || tooltip.empty()) {
            continue;
        }
        std::wstring text = wide(tooltip);
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // TTF_IDISHWND says that uId is a window handle rather than a number. TTF_SUBCLASS lets
        // the tooltip watch the control's mouse messages itself, so the dialog need not relay
        // them.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = dialog;
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        tool.lpszText = text.data(); // copied by the tooltip
        SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// The order matters: the controls must exist before the list gets its titles, and the titles must
// be there before showValue can select one of them. The building flag is cleared once the values
// are in, so that filling the fields does not count as user input.
void initialise(HWND dialog, Dialog& state) {
    const UINT dpi = GetDpiForWindow(dialog);
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
    state.font = fonts::message(dpi);
    SetWindowTextW(dialog, wide(ui::texts::settingsTitle).c_str());
    HWND previous = nullptr;
    for (const Item& item : items()) {
        if (item.className == nullptr) {
            break;
        }
        HWND control = CreateWindowExW(
            item.exStyle, item.className, wide(item.text).c_str(), item.style,
            scale(item.rect.left, dpi), scale(item.rect.top, dpi), scale(item.rect.width, dpi),
            scale(item.rect.height, dpi), dialog,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font.get()), FALSE);
        // The class names are compared as text. The buddy is whatever was created in the previous
        // round of the loop, which is why previous is updated for each control, labels included.
        if (lstrcmpW(item.className, UPDOWN_CLASSW) == 0) {
            SendMessageW(control, UDM_SETBUDDY, reinterpret_cast<WPARAM>(previous), 0);
        }
        previous = control;
    }

    const ui::SettingsDialogModel& model = state.model;
    // The titles' positions in the list are the values the model uses for this field, since
    // showValue and valueOf pass the index through unchanged. The order of the titles must
    // therefore match the model's numbering.
    for (const std::u16string& title : ui::SettingsDialogModel::copyFormTitles()) {
        SendDlgItemMessageW(dialog, idOf(SettingsField::copyForm), CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(wide(title).c_str()));
    }
    for (const ui::SettingsFieldText& field : ui::settingsFields) {
        showValue(dialog, model, field);
        EnableWindow(GetDlgItem(dialog, idOf(field.field)),
                     model.enabled(field.field) ? TRUE : FALSE);
    }
    state.building = false;
    describeFields(dialog, instance, model);

    centreOnOwner(dialog, dialogWidth, dialogHeight, dpi);
    SetFocus(GetDlgItem(dialog, idDayHours));
}

// What the user has in the field's control.
int valueOf(HWND dialog, const ui::SettingsFieldText& field) {
    const int id = idOf(field.field);
    switch (field.kind) {
    case ui::SettingsFieldKind::number:
        return spinValue(dialog, id + 1);
    case ui::SettingsFieldKind::list:
        return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
    case ui::SettingsFieldKind::check:
        break;
    }
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
}

// The user changed a field: the model hears it, and the other fields it
// changed show what it made of them (the minutes' range the hours').
void changed(HWND dialog, ui::SettingsDialogModel& model, SettingsField which) {
    // The value is taken from the control first and then given to the model, whose answer names
    // the fields to redraw. A redraw may change a number field's text and so call this function
    // again from within the loop.
    for (const SettingsField other : model.setValue(which, valueOf(dialog, settingsField(which)))) {
        showValue(dialog, model, settingsField(other));
    }
}

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = dialogState<Dialog>(dialog, message, lParam);
    // Without a state there is nothing to work on yet, and FALSE leaves the message to the dialog
    // manager's default handling.
    if (state == nullptr) {
        return FALSE;
    }
    return TApplication::dispatch(dialog, [&]() -> LRESULT {
        switch (message) {
        case WM_INITDIALOG:
            initialise(dialog, *state);
            return FALSE; // the focus is set
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
            case IDOK:
                // This is where the list and the check boxes reach the model, as their own
                // notifications are not handled below. The numbers are read again in the same
                // pass. Fields go in the table's order, so a field redrawn by an earlier one is
                // read in its new state.
                for (const ui::SettingsFieldText& field : ui::settingsFields) {
                    changed(dialog, state->model, field.field);
                }
                EndDialog(dialog, IDOK);
                return TRUE;
            // Escape arrives here as well, because the dialog manager turns it into IDCANCEL.
            case IDCANCEL:
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            case idDayHours:
            case idDayMinutes:
                // EN_CHANGE comes for typing and for the arrows alike, since the arrows write into
                // the field. While building is true the fields hold half-made values, which must
                // not overwrite the model's.
                if (HIWORD(wParam) == EN_CHANGE && !state->building) {
                    changed(dialog, state->model,
                            LOWORD(wParam) == idDayHours ? SettingsField::dayHours
                                                         : SettingsField::dayMinutes);
                }
                return TRUE;
            default:
                return FALSE;
            }
        default:
            return FALSE;
        }
    });
}

} // namespace

// The model is taken by value and edited in place, so a result other than IDOK drops the edits
// together with the local state.
std::optional<ui::SettingsDialogModel> askSettings(HWND owner, ui::SettingsDialogModel model) {
    Dialog state{std::move(model), nullptr};
    if (runPixelDialog(owner, dialogProc, &state) != IDOK) {
        return std::nullopt;
    }
    return state.model;
}

} // namespace movrelta::win32
