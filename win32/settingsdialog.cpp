#include "win32/settingsdialog.h"

#include "ui/settings.h"
#include "ui/settingsfields.h"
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

namespace movrelta::win32 {

namespace {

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
    int id;
    const wchar_t* className;
    std::string_view text;
    DWORD style;
    DWORD exStyle;
    Rect96 rect;
};

constexpr DWORD child = WS_CHILD | WS_VISIBLE;
constexpr DWORD spinStyle =
    child | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
constexpr int dialogWidth = 330;
constexpr int dialogHeight = 196;

const std::array<Item, 15> items{{
    {-1, WC_STATICW, texts::settingsDayLabel, child, 0, {12, 15, 118, 16}},
    {idDayHours,
     WC_EDITW,
     "",
     child | WS_TABSTOP | ES_NUMBER | ES_RIGHT,
     WS_EX_CLIENTEDGE,
     {136, 12, 48, 22}},
    {idDayHoursSpin, UPDOWN_CLASSW, "", spinStyle, 0, {0, 0, 0, 0}},
    {-1, WC_STATICW, texts::settingsHoursUnit, child, 0, {188, 15, 30, 16}},
    {idDayMinutes,
     WC_EDITW,
     "",
     child | WS_TABSTOP | ES_NUMBER | ES_RIGHT,
     WS_EX_CLIENTEDGE,
     {222, 12, 48, 22}},
    {idDayMinutesSpin, UPDOWN_CLASSW, "", spinStyle, 0, {0, 0, 0, 0}},
    {-1, WC_STATICW, texts::settingsMinutesUnit, child, 0, {274, 15, 24, 16}},
    {-1, WC_STATICW, texts::settingsCopyFormLabel, child, 0, {12, 47, 118, 16}},
    {idCopyForm,
     WC_COMBOBOXW,
     "",
     child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
     0,
     {136, 44, 182, 160}},
    {idAlwaysOnTop,
     WC_BUTTONW,
     texts::settingsAlwaysOnTop,
     child | WS_TABSTOP | BS_AUTOCHECKBOX,
     0,
     {12, 78, 300, 18}},
    {idKeepTape,
     WC_BUTTONW,
     texts::settingsKeepTape,
     child | WS_TABSTOP | BS_AUTOCHECKBOX,
     0,
     {12, 102, 300, 18}},
    {idSpeakResults,
     WC_BUTTONW,
     texts::settingsSpeakResults,
     child | WS_TABSTOP | BS_AUTOCHECKBOX,
     0,
     {12, 126, 300, 18}},
    {IDOK,
     WC_BUTTONW,
     texts::dialogOk,
     child | WS_TABSTOP | BS_DEFPUSHBUTTON,
     0,
     {162, 160, 75, 24}},
    {IDCANCEL,
     WC_BUTTONW,
     texts::dialogCancel,
     child | WS_TABSTOP | BS_PUSHBUTTON,
     0,
     {243, 160, 75, 24}},
    {-1, nullptr, "", 0, 0, {0, 0, 0, 0}},
}};

struct Dialog {
    UserSettings settings;
    FontHandle font;
};

int spinValue(HWND dialog, int spin) {
    BOOL failed = FALSE;
    const auto value = static_cast<int>(
        SendDlgItemMessageW(dialog, spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
    return value;
}

void keepDayInRange(HWND dialog) {
    const int hours = std::clamp(spinValue(dialog, idDayHoursSpin), 0, DayLengthFields::maxHours);
    const int low = DayLengthFields::minMinutes(hours);
    const int high = DayLengthFields::maxMinutes(hours);
    SendDlgItemMessageW(dialog, idDayMinutesSpin, UDM_SETRANGE32, static_cast<WPARAM>(low), high);
    const int minutes = spinValue(dialog, idDayMinutesSpin);
    if (minutes < low || minutes > high) {
        SendDlgItemMessageW(dialog, idDayMinutesSpin, UDM_SETPOS32, 0,
                            std::clamp(minutes, low, high));
    }
}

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

// The names a screen reader says and the tooltips (ui/settingsfields.h);
// the tooltip window is the dialog's and goes with it.
void describeFields(HWND dialog, HINSTANCE instance) {
    HWND tips =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, instance, nullptr);
    for (const SettingsFieldTexts& texts : settingsFieldTexts) {
        HWND control = GetDlgItem(dialog, idOf(texts.field));
        describeControl(reinterpret_cast<AccessibilityCalls::Window>(control),
                        fromUtf8(texts.accessibleName));
        if (tips == nullptr || texts.tooltip.empty()) {
            continue;
        }
        std::wstring text = wide(texts.tooltip);
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = dialog;
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        tool.lpszText = text.data(); // copied by the tooltip
        SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void initialise(HWND dialog, Dialog& state) {
    const UINT dpi = GetDpiForWindow(dialog);
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE));
    state.font = fonts::message(dpi);
    SetWindowTextW(dialog, wide(texts::settingsTitle).c_str());
    HWND previous = nullptr;
    for (const Item& item : items) {
        if (item.className == nullptr) {
            break;
        }
        HWND control = CreateWindowExW(
            item.exStyle, item.className, wide(item.text).c_str(), item.style,
            scale(item.rect.left, dpi), scale(item.rect.top, dpi), scale(item.rect.width, dpi),
            scale(item.rect.height, dpi), dialog,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font.get()), FALSE);
        if (lstrcmpW(item.className, UPDOWN_CLASSW) == 0) {
            SendMessageW(control, UDM_SETBUDDY, reinterpret_cast<WPARAM>(previous), 0);
        }
        previous = control;
    }

    const UserSettings& current = state.settings;
    const DayLengthFields day = DayLengthFields::of(current.dayMinutes);
    SendDlgItemMessageW(dialog, idDayHoursSpin, UDM_SETRANGE32, 0, DayLengthFields::maxHours);
    SendDlgItemMessageW(dialog, idDayHoursSpin, UDM_SETPOS32, 0, day.hours);
    SendDlgItemMessageW(dialog, idDayMinutesSpin, UDM_SETRANGE32, 0, TWorkTime::minutesPerHour - 1);
    SendDlgItemMessageW(dialog, idDayMinutesSpin, UDM_SETPOS32, 0, day.minutes);
    keepDayInRange(dialog);
    for (const AmountForm form : allAmountForms) {
        const std::wstring title = wide(amountFormTitle(form));
        SendDlgItemMessageW(dialog, idCopyForm, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(title.c_str()));
    }
    const auto selected = std::find(allAmountForms.begin(), allAmountForms.end(), current.copyForm);
    SendDlgItemMessageW(dialog, idCopyForm, CB_SETCURSEL,
                        static_cast<WPARAM>(selected - allAmountForms.begin()), 0);
    CheckDlgButton(dialog, idAlwaysOnTop, current.alwaysOnTop ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, idKeepTape, current.keepTape ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, idSpeakResults, current.speakResults ? BST_CHECKED : BST_UNCHECKED);
    describeFields(dialog, instance);

    centreOnOwner(dialog, dialogWidth, dialogHeight, dpi);
    SetFocus(GetDlgItem(dialog, idDayHours));
}

UserSettings chosen(HWND dialog, const UserSettings& current) {
    UserSettings settings = current;
    keepDayInRange(dialog);
    settings.dayMinutes =
        DayLengthFields{spinValue(dialog, idDayHoursSpin), spinValue(dialog, idDayMinutesSpin)}
            .dayMinutes();
    const auto form = SendDlgItemMessageW(dialog, idCopyForm, CB_GETCURSEL, 0, 0);
    if (form >= 0 && static_cast<std::size_t>(form) < allAmountForms.size()) {
        settings.copyForm = allAmountForms[static_cast<std::size_t>(form)];
    }
    settings.alwaysOnTop = IsDlgButtonChecked(dialog, idAlwaysOnTop) == BST_CHECKED;
    settings.keepTape = IsDlgButtonChecked(dialog, idKeepTape) == BST_CHECKED;
    settings.speakResults = IsDlgButtonChecked(dialog, idSpeakResults) == BST_CHECKED;
    return settings;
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
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
            case IDOK:
                state->settings = chosen(dialog, state->settings);
                EndDialog(dialog, IDOK);
                return TRUE;
            case IDCANCEL:
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            case idDayHours:
                if (HIWORD(wParam) == EN_CHANGE) {
                    keepDayInRange(dialog);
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

std::optional<UserSettings> askSettings(HWND owner, const UserSettings& current) {
    Dialog state{current, nullptr};
    if (runPixelDialog(owner, dialogProc, &state) != IDOK) {
        return std::nullopt;
    }
    return state.settings;
}

} // namespace movrelta::win32
