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
#include <vector>

namespace movrelta::win32 {

namespace {

// The menu's item IDs, which TrackPopupMenuEx returns: each item's place
// from 1, an item followed by its submenu's items.
UINT itemId(std::size_t place) {
    return static_cast<UINT>(place + 1);
}

} // namespace

TContextMenu::TContextMenu(TForm1& form) : form_(form) {}

void TContextMenu::buildMenu() {
    menu_.reset(CreatePopupMenu());
    std::size_t place = 0;
    for (const ui::MenuItem& item : ui::menuItems(*this)) {
        std::wstring text = wide(item.text);
        if (!item.shortcut.empty()) {
            text += L'\t' + wide(item.shortcut);
        }
        if (!item.items.empty()) {
            HMENU submenu = CreatePopupMenu(); // owned by menu_
            AppendMenuW(menu_.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), text.c_str());
            ++place;
            for (std::size_t i = 0; i < item.items.size(); ++i) {
                AppendMenuW(submenu, MF_STRING, itemId(place++), L"");
            }
        } else {
            AppendMenuW(menu_.get(), MF_STRING, itemId(place++), text.c_str());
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
    std::vector<const ui::MenuItem*> targets; // by place
    const std::vector<ui::MenuItem> items = ui::menuItems(*this);
    const auto show = [&](const ui::MenuItem& item, bool inSubmenu) {
        const UINT id = itemId(targets.size());
        targets.push_back(&item);
        if (inSubmenu) {
            ModifyMenuW(menu, id, MF_BYCOMMAND | MF_STRING, id, wide(item.text).c_str());
        }
        if (item.checkable) {
            CheckMenuItem(
                menu, id,
                static_cast<UINT>(MF_BYCOMMAND | (item.checked ? MF_CHECKED : MF_UNCHECKED)));
        }
        EnableMenuItem(menu, id,
                       static_cast<UINT>(MF_BYCOMMAND | (item.enabled ? MF_ENABLED : MF_GRAYED)));
    };
    for (const ui::MenuItem& item : items) {
        show(item, false);
        for (const ui::MenuItem& sub : item.items) {
            show(sub, true);
        }
    }
    const auto chosen = static_cast<UINT>(
        TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                         screen.x, screen.y, form_.handle(), nullptr));
    if (chosen >= itemId(0) && chosen < itemId(targets.size())) {
        const ui::MenuItem& item = *targets[chosen - itemId(0)];
        run(item.command, item.form);
    }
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
    const UserSettings shown = form_.settings().current();
    if (const std::optional<UserSettings> chosen = askSettings(form_.handle(), shown)) {
        form_.settings().applyChosen(shown, *chosen);
    }
}

void TContextMenu::showScale() {
    UserSettings changed = form_.settings().current();
    bool chosen = false;
    form_.spoken().holdWhile(
        [&] { chosen = runScaleDialog(form_.handle(), *form_.calculator(), changed); });
    if (chosen) {
        form_.settings().apply(changed);
    }
}

void TContextMenu::showTape() {
    form_.tape().show();
}

void TContextMenu::showKeyList() {
    keyList_.show(form_.handle());
}

void TContextMenu::showAbout() {
    const std::wstring text = wide(ui::aboutHeading()) + L"\n\n" + wide(ui::aboutDetails());
    const std::wstring caption = wide(ui::texts::about);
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
