// TContextMenu: what the Windows window offers beyond the calculator's
// keys, as the Linux window does: the context menu (right click, Shift+F10,
// the Menu key), the Ctrl shortcuts and F1, copy and paste through the
// clipboard, 結果の計算…, always on top, the settings dialog, the tape window, the key
// list and the version box, and the user's settings behind them
// (ui/settings.h: %APPDATA%\Movrelta\movrelta.ini), read once at start.
// The menu and the windows are made on first use. Its commands are called
// by the main window's message handling, inside the one error handler: a
// failure (an unreadable paste) shows the error box and changes nothing.
#pragma once

#include "ui/settings.h"
#include "win32/handles.h"
#include "win32/keylist.h"
#include "worktime/forms.h"

#include <array>
#include <windows.h>

namespace movrelta::win32 {

class TForm1;

class TContextMenu final : private SettingsWindow {
public:
    // Reads the user's settings and applies the ones that show at start.
    explicit TContextMenu(TForm1& form);

    // Shows the menu at a screen position and runs the command chosen.
    void popup(POINT screen);
    // Runs a menu command; false when `id` is none of ours.
    bool command(int id);

    void copy();
    void copyAs(AmountForm form);
    void paste();
    void showScale();
    void setAlwaysOnTop(bool on);
    void showSettings();
    void showTape();
    void showKeyList();
    void showAbout();

    const UserSettings& settings() const { return settings_.current(); }

private:
    // SettingsWindow
    void keepAbove(bool on) override;

    void buildMenu();
    std::u16string formText(AmountForm form) const;

    TForm1& form_;
    MenuHandle menu_;
    HMENU copyAsMenu_ = nullptr; // owned by menu_
    SettingsOwner settings_;
    TKeyList keyList_;
};

} // namespace movrelta::win32
