#include "win32/contextmenu.h"

#include "ui/texts.h"
#include "win32/clipboard.h"
#include "win32/controls.h"
#include "win32/form1.h"
#include "win32/scaledialog.h"
#include "win32/settingsdialog.h"
#include "win32/tape.h"
#include "win32/wide.h"
#include "worktime/errors.h"

#include <string>

namespace movrelta::win32 {

namespace {

void append(HMENU menu, UINT id, const wchar_t* text) {
    AppendMenuW(menu, MF_STRING, id, text);
}

} // namespace

TContextMenu::TContextMenu(TForm1& form)
    : form_(form), settings_(*this, *form.calculator(), form.tape().keeper()) {
    TTape& tape = form_.tape();
    tape.keptPlace = settings_.tapePlace();
    tape.keepPlace = [this](const WindowPlace& place) {
        settings_.keepTapePlace(place);
    };
}

void TContextMenu::keepAbove(bool on) {
    SetWindowPos(form_.handle(), on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TContextMenu::buildMenu() {
    menu_.reset(CreatePopupMenu());
    copyAsMenu_ = CreatePopupMenu();
    HMENU menu = menu_.get();
    append(menu, cmdCopy, L"コピー\tCtrl+C");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(copyAsMenu_), L"形式を指定してコピー");
    for (std::size_t i = 0; i < allAmountForms.size(); ++i) {
        append(copyAsMenu_, static_cast<UINT>(cmdCopyAs + static_cast<int>(i)), L"");
    }
    append(menu, cmdPaste, L"貼り付け\tCtrl+V");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    append(menu, cmdAlwaysOnTop, L"常に手前に表示");
    append(menu, cmdSettings, L"設定…\tCtrl+,");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    append(menu, cmdTape, L"テープ\tCtrl+T");
    append(menu, cmdScale, (wide(fromUtf8(texts::scaleCommand)) + L"\tCtrl+K").c_str());
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    append(menu, cmdKeyList, L"キー操作一覧\tF1");
    append(menu, cmdAbout, L"バージョン情報");
}

std::u16string TContextMenu::formText(AmountForm form) const {
    const TCalculator& calculator = *form_.calculator();
    return formatAmount(calculator.cvalue().value, form, calculator.dayMinutes());
}

void TContextMenu::popup(POINT screen) {
    if (!menu_) {
        buildMenu();
    }
    // The copy items show the result as each form writes it.
    for (std::size_t i = 0; i < allAmountForms.size(); ++i) {
        const std::wstring text = wide(formText(allAmountForms[i]));
        ModifyMenuW(copyAsMenu_, static_cast<UINT>(cmdCopyAs + static_cast<int>(i)),
                    MF_BYCOMMAND | MF_STRING,
                    static_cast<UINT_PTR>(cmdCopyAs + static_cast<int>(i)), text.c_str());
    }
    CheckMenuItem(
        menu_.get(), cmdAlwaysOnTop,
        static_cast<UINT>(MF_BYCOMMAND | (settings().alwaysOnTop ? MF_CHECKED : MF_UNCHECKED)));
    const int chosen = static_cast<int>(TrackPopupMenuEx(
        menu_.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, screen.x,
        screen.y, form_.handle(), nullptr));
    if (chosen != 0) {
        command(chosen);
    }
}

bool TContextMenu::command(int id) {
    if (id >= cmdCopyAs && id < cmdCopyAs + static_cast<int>(allAmountForms.size())) {
        copyAs(allAmountForms[static_cast<std::size_t>(id - cmdCopyAs)]);
        return true;
    }
    switch (id) {
    case cmdCopy:
        copy();
        return true;
    case cmdPaste:
        paste();
        return true;
    case cmdAlwaysOnTop:
        setAlwaysOnTop(!settings().alwaysOnTop);
        return true;
    case cmdScale:
        showScale();
        return true;
    case cmdSettings:
        showSettings();
        return true;
    case cmdTape:
        showTape();
        return true;
    case cmdKeyList:
        showKeyList();
        return true;
    case cmdAbout:
        showAbout();
        return true;
    default:
        return false;
    }
}

void TContextMenu::copy() {
    copyAs(settings().copyForm);
}

void TContextMenu::copyAs(AmountForm form) {
    setClipboardText(form_.handle(), formText(form));
}

void TContextMenu::paste() {
    TCalculator& calculator = *form_.calculator();
    const std::u16string text = clipboardText(form_.handle());
    calculator.recall(readPastedAmount(text, calculator.dayMinutes()));
}

void TContextMenu::setAlwaysOnTop(bool on) {
    settings_.setAlwaysOnTop(on);
}

void TContextMenu::showSettings() {
    if (const std::optional<UserSettings> chosen = askSettings(form_.handle(), settings())) {
        settings_.apply(*chosen);
    }
}

void TContextMenu::showScale() {
    UserSettings changed = settings_;
    if (runScaleDialog(form_.handle(), *form_.calculator(), changed)) {
        apply(changed);
    }
}

void TContextMenu::showTape() {
    form_.tape().show();
}

void TContextMenu::showKeyList() {
    keyList_.show(form_.handle());
}

void TContextMenu::showAbout() {
    const std::wstring text =
        wide(texts::aboutHeading) + MOVRELTA_PRODUCT_VERSION_W L"\n\n" + wide(texts::aboutDetails);
    const std::wstring caption = wide(texts::about);
    MSGBOXPARAMSW box{};
    box.cbSize = sizeof box;
    box.hwndOwner = form_.handle();
    box.hInstance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(form_.handle(), GWLP_HINSTANCE));
    box.lpszText = text.c_str();
    box.lpszCaption = caption.c_str();
    box.dwStyle = MB_OK | MB_USERICON;
    box.lpszIcon = MAKEINTRESOURCEW(1);
    MessageBoxIndirectW(&box);
}

} // namespace movrelta::win32
