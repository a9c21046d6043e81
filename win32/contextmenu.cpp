#include "win32/contextmenu.h"

#include "ui/texts.h"
#include "win32/clipboard.h"
#include "win32/controls.h"
#include "win32/dialogbox.h"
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
    : form_(form), settings_(*this, form.spoken(), form.tape().keeper()) {
    TTape& tape = form_.tape();
    tape.keptPlace = settings_.tapePlace();
    tape.keptScale = settings_.tapeScale();
    tape.keepPlace = [this](const WindowPlace& place) {
        settings_.keepTapePlace(place, form_.tape().scalePercent());
    };
}

void TContextMenu::useTapePlace(const WindowPlace& place, std::int32_t scalePercent) {
    form_.tape().keptPlace = place;
    form_.tape().keptScale = scalePercent;
}

void TContextMenu::keepAbove(bool on) {
    SetWindowPos(form_.handle(), on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TContextMenu::buildMenu() {
    menu_.reset(CreatePopupMenu());
    HMENU menu = menu_.get();
    for (const ui::MenuCommand& item : ui::menuCommands) {
        std::wstring text = wide(item.text);
        if (const std::string label = ui::shortcutLabel(item.key); !label.empty()) {
            text += L'\t' + wide(label);
        }
        if (item.command == ui::Command::copyAs) {
            copyAsMenu_ = CreatePopupMenu();
            AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(copyAsMenu_), text.c_str());
            for (std::size_t i = 0; i < allAmountForms.size(); ++i) {
                append(copyAsMenu_, static_cast<UINT>(item.id + static_cast<int>(i)), L"");
            }
        } else {
            append(menu, static_cast<UINT>(item.id), text.c_str());
        }
        if (item.separatorAfter) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        }
    }
}

void TContextMenu::popup(POINT screen) {
    if (!menu_) {
        buildMenu();
    }
    // The copy items show the result as each form writes it.
    const int copyAs = ui::menuCommand(ui::Command::copyAs).id;
    for (std::size_t i = 0; i < allAmountForms.size(); ++i) {
        const auto id = static_cast<UINT>(copyAs + static_cast<int>(i));
        const std::wstring text = wide(ui::resultText(*form_.calculator(), allAmountForms[i]));
        ModifyMenuW(copyAsMenu_, id, MF_BYCOMMAND | MF_STRING, id, text.c_str());
    }
    const ui::WindowState window = windowState();
    for (const ui::MenuCommand& item : ui::menuCommands) {
        if (item.command == ui::Command::copyAs) {
            continue; // a submenu, always there
        }
        const ui::CommandState state = ui::commandState(item.command, window);
        const auto id = static_cast<UINT>(item.id);
        if (item.command == ui::Command::alwaysOnTop) {
            CheckMenuItem(
                menu_.get(), id,
                static_cast<UINT>(MF_BYCOMMAND | (state.checked ? MF_CHECKED : MF_UNCHECKED)));
        }
        if (!state.enabled) {
            EnableMenuItem(menu_.get(), id, MF_BYCOMMAND | MF_GRAYED);
        }
    }
    const int chosen = static_cast<int>(TrackPopupMenuEx(
        menu_.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, screen.x,
        screen.y, form_.handle(), nullptr));
    if (chosen != 0) {
        command(chosen);
    }
}

bool TContextMenu::command(int id) {
    AmountForm form = AmountForm::dhm;
    const ui::MenuCommand* item = ui::commandById(id, &form);
    if (item == nullptr) {
        return false;
    }
    ui::runCommand(item->command, *this, form);
    return true;
}

TCalculator& TContextMenu::calculator() {
    return *form_.calculator();
}

AmountForm TContextMenu::copyForm() const {
    return settings().copyForm;
}

ui::WindowState TContextMenu::windowState() const {
    return {settings().alwaysOnTop, true};
}

void TContextMenu::setClipboardText(const std::u16string& text) {
    win32::setClipboardText(form_.handle(), text);
}

std::u16string TContextMenu::clipboardText() {
    return win32::clipboardText(form_.handle());
}

void TContextMenu::setAlwaysOnTop(bool on) {
    settings_.setAlwaysOnTop(on);
}

void TContextMenu::showSettings() {
    const UserSettings shown = settings();
    if (const std::optional<UserSettings> chosen = askSettings(form_.handle(), shown)) {
        settings_.applyChosen(shown, *chosen);
    }
}

void TContextMenu::showScale() {
    UserSettings changed = settings();
    bool chosen = false;
    form_.spoken().holdWhile(
        [&] { chosen = runScaleDialog(form_.handle(), *form_.calculator(), changed); });
    if (chosen) {
        settings_.apply(changed);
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
    const ModalScope modal(form_.handle());
    MessageBoxIndirectW(&box);
}

} // namespace movrelta::win32
