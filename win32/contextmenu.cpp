/*
 * Shows the calculator's commands as a popup menu and carries them out. The menu is built once, on
 * the first popup; each popup then refreshes texts, check marks and enabled states from a new
 * ui::menuItems list and passes the number chosen to ui::runMenuItem. The numbers double as menu
 * IDs, so building and refreshing must see the same items in the same order. The shared command
 * code uses this object as its host for the session, the clipboard and the dialogs.
 */
#include "win32/contextmenu.h"

#include "ui/settingsdialog.h"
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
#include <vector>

namespace movrelta::win32 {

TContextMenu::TContextMenu(TForm1& form) : form_(form) {}

// The items' IDs, which TrackPopupMenuEx returns, are their numbers
// (ui::numberedItems).
void TContextMenu::buildMenu() {
    menu_.reset(CreatePopupMenu());
    HMENU submenu = nullptr; // owned by menu_
    // Named, since each numbered entry points into this vector while the loop runs.
    const std::vector<ui::MenuItem> items = ui::menuItems(*this);
    for (const ui::NumberedItem& numbered : ui::numberedItems(items)) {
        const ui::MenuItem& item = *numbered.item;
        const auto id = static_cast<UINT_PTR>(numbered.number);
        if (numbered.inSubmenu) {
            // Entries of a submenu must come after the item that opens it, which sets the handle.
            // The text is left empty because popup fills it in before showing.
            AppendMenuW(submenu, MF_STRING, id, L"");
            continue;
        }
        std::wstring text = wide(item.text);
        if (!item.shortcut.empty()) {
            text += L'\t' + wide(item.shortcut);
        }
        if (!item.items.empty()) {
            submenu = CreatePopupMenu();
            AppendMenuW(menu_.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), text.c_str());
        } else {
            AppendMenuW(menu_.get(), MF_STRING, id, text.c_str());
        }
        if (item.separatorAfter) {
            AppendMenuW(menu_.get(), MF_SEPARATOR, 0, nullptr);
        }
    }
}

void TContextMenu::popup(POINT screen) {
    if (!menu_) {
        buildMenu();
    }
    // The items as they are now: the copy forms show the result as each
    // writes it. Menus have no tooltips here.
    HMENU menu = menu_.get();
    const std::vector<ui::MenuItem> items = ui::menuItems(*this);
    for (const ui::NumberedItem& numbered : ui::numberedItems(items)) {
        const ui::MenuItem& item = *numbered.item;
        const auto id = static_cast<UINT>(numbered.number);
        if (numbered.inSubmenu) {
            // MF_BYCOMMAND searches submenus too, so the top menu's handle will do. The call
            // replaces the item's flags along with its text, so it has to come before the check
            // mark and the greying.
            ModifyMenuW(menu, id, MF_BYCOMMAND | MF_STRING, id, wide(item.text).c_str());
        }
        if (item.checkable) {
            CheckMenuItem(
                menu, id,
                static_cast<UINT>(MF_BYCOMMAND | (item.checked ? MF_CHECKED : MF_UNCHECKED)));
        }
        EnableMenuItem(menu, id,
                       static_cast<UINT>(MF_BYCOMMAND | (item.enabled ? MF_ENABLED : MF_GRAYED)));
    }
    // TPM_RETURNCMD makes the call return the chosen ID instead of sending WM_COMMAND; a menu
    // closed without a choice gives 0, which goes on to runMenuItem as it is.
    const BOOL chosen =
        TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                         screen.x, screen.y, form_.handle(), nullptr);
    ui::runMenuItem(static_cast<int>(chosen), *this);
}

void TContextMenu::run(ui::Command command, AmountForm form) {
    ui::runCommand(command, *this, form);
}

ui::Session& TContextMenu::session() {
    return form_.session();
}

void TContextMenu::setClipboardText(const std::u16string& text) {
    win32::setClipboardText(form_.handle(), text);
}

std::u16string TContextMenu::clipboardText() {
    return win32::clipboardText(form_.handle());
}

void TContextMenu::showSettings() {
    // Nothing is accepted into the settings unless askSettings returns a model.
    if (const std::optional<ui::SettingsDialogModel> chosen =
            askSettings(form_.handle(), ui::SettingsDialogModel(*this))) {
        chosen->accept(form_.settings());
    }
}

void TContextMenu::showScale() {
    runScaleDialog(form_.handle(), form_.settings());
}

void TContextMenu::showTape() {
    form_.tape().show();
}

void TContextMenu::showKeyList() {
    keyList_.show(form_.handle());
}

void TContextMenu::showAbout() {
    const std::wstring text = wide(ui::aboutText());
    const std::wstring caption = wide(ui::texts::about);
    MSGBOXPARAMSW box{};
    box.cbSize = sizeof box;
    box.hwndOwner = form_.handle();
    box.hInstance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(form_.handle(), GWLP_HINSTANCE));
    // The box takes bare pointers, so both strings stay in named variables until it closes.
    box.lpszText = text.c_str();
    box.lpszCaption = caption.c_str();
    box.dwStyle = MB_OK | MB_USERICON;
    box.lpszIcon = MAKEINTRESOURCEW(1);
    const ModalScope modal(form_.handle());
    MessageBoxIndirectW(&box);
}

} // namespace movrelta::win32
