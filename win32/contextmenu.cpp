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

// The menu's item IDs, which TrackPopupMenuEx returns: an item's place in
// the command table from 1, and for the copy forms their place from 100.
constexpr UINT copyAsFirstId = 100;

UINT itemId(std::size_t place) {
    return static_cast<UINT>(place + 1);
}

} // namespace

TContextMenu::TContextMenu(TForm1& form)
    : form_(form), settings_(*this, *form.calculator(), form.spoken(), form.tape().keeper()) {
    TTape& tape = form_.tape();
    tape.keptPlace = settings_.tapePlace();
    tape.keepPlace = [this](const WindowPlace& place) {
        settings_.keepTapePlace(place);
    };
}

void TContextMenu::useTapePlace(const WindowPlace& place) {
    form_.tape().keptPlace = place;
}

void TContextMenu::keepAbove(bool on) {
    SetWindowPos(form_.handle(), on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TContextMenu::buildMenu() {
    menu_.reset(CreatePopupMenu());
    HMENU menu = menu_.get();
    for (std::size_t place = 0; place < ui::menuCommands.size(); ++place) {
        const ui::MenuCommand& item = ui::menuCommands[place];
        std::wstring text = wide(item.text);
        if (const std::string label = ui::shortcutLabel(item.key); !label.empty()) {
            text += L'\t' + wide(label);
        }
        if (item.command == ui::Command::copyAs) {
            copyAsMenu_ = CreatePopupMenu();
            AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(copyAsMenu_), text.c_str());
            for (std::size_t i = 0; i < allAmountForms.size(); ++i) {
                append(copyAsMenu_, copyAsFirstId + static_cast<UINT>(i), L"");
            }
        } else {
            append(menu, itemId(place), text.c_str());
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
    for (std::size_t i = 0; i < allAmountForms.size(); ++i) {
        const UINT id = copyAsFirstId + static_cast<UINT>(i);
        const std::wstring text = wide(ui::resultText(*form_.calculator(), allAmountForms[i]));
        ModifyMenuW(copyAsMenu_, id, MF_BYCOMMAND | MF_STRING, id, text.c_str());
    }
    const ui::WindowState window = windowState();
    for (std::size_t place = 0; place < ui::menuCommands.size(); ++place) {
        const ui::MenuCommand& item = ui::menuCommands[place];
        if (item.command == ui::Command::copyAs) {
            continue; // a submenu, always there
        }
        const ui::CommandState state = ui::commandState(item.command, window);
        const UINT id = itemId(place);
        if (item.command == ui::Command::alwaysOnTop) {
            CheckMenuItem(
                menu_.get(), id,
                static_cast<UINT>(MF_BYCOMMAND | (state.checked ? MF_CHECKED : MF_UNCHECKED)));
        }
        if (!state.enabled) {
            EnableMenuItem(menu_.get(), id, MF_BYCOMMAND | MF_GRAYED);
        }
    }
    const auto chosen = static_cast<UINT>(TrackPopupMenuEx(
        menu_.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, screen.x,
        screen.y, form_.handle(), nullptr));
    if (chosen >= copyAsFirstId && chosen < copyAsFirstId + allAmountForms.size()) {
        run(ui::Command::copyAs, allAmountForms[chosen - copyAsFirstId]);
    } else if (chosen >= itemId(0) && chosen <= itemId(ui::menuCommands.size() - 1)) {
        run(ui::menuCommands[chosen - itemId(0)].command);
    }
}

void TContextMenu::run(ui::Command command, AmountForm form) {
    ui::runCommand(command, *this, form);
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
    if (runScaleDialog(form_.handle(), *form_.calculator(), changed)) {
        form_.spoken().resultReplaced();
        settings_.apply(changed);
    }
}

void TContextMenu::showTape() {
    form_.tape().show();
}

void TContextMenu::showKeyList() {
    keyList_.show(form_.handle());
}

void TContextMenu::entryPasted() {
    form_.spoken().entryRecalled();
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
