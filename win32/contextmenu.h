// TContextMenu: the commands of the calculator window (ui/commands.h) as
// Windows shows them: the context menu (right click, Shift+F10, the Menu
// key), the Ctrl shortcuts and F1, and what only this window can do for
// them (the clipboard, the settings dialog, the tape window, the key list
// and the version box); the settings behind them are the session's
// (ui/session.h). The menu and the windows are made on first use. Its commands are called
// by the main window's message handling, inside the one error handler: a
// failure (an unreadable paste) shows the error box and changes nothing.
#pragma once

#include "ui/commands.h"
#include "ui/settings.h"
#include "win32/handles.h"
#include "win32/keylist.h"
#include "worktime/forms.h"

#include <array>
#include <windows.h>

namespace movrelta::win32 {

class TForm1;

class TContextMenu final : private ui::CommandHost {
public:
    explicit TContextMenu(TForm1& form);

    // Shows the menu at a screen position and runs the command chosen.
    void popup(POINT screen);
    // Runs a command (copyAs in `form`), as a key or the menu gives it.
    void run(ui::Command command, AmountForm form = AmountForm::dhm);

    // The commands only this window can carry out.
    void showSettings() override;
    void showTape() override;
    void showScale() override;
    void showKeyList() override;
    void showAbout() override;

private:
    // ui::CommandHost
    ui::Session& session() override;
    void setClipboardText(const std::u16string& text) override;
    std::u16string clipboardText() override;

    void buildMenu();

    TForm1& form_;
    MenuHandle menu_;
    TKeyList keyList_;
};

} // namespace movrelta::win32
