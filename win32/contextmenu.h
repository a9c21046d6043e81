// TContextMenu: what the Windows window offers beyond the calculator's
// keys, as the Linux window does: the context menu (right click, Shift+F10,
// the Menu key), the Ctrl shortcuts and F1, copy and paste through the
// clipboard, always on top, the settings dialog, the tape window, the key
// list and the version box, and the user's settings behind them
// (store/settings.h), read at start; what another calculator keeps there is
// taken over when this one becomes active again and whenever it saves.
// The menu and the windows are made on first use. Its commands are called
// by the main window's message handling, inside the one error handler: a
// failure (an unreadable paste) shows the error box and changes nothing.
#pragma once

#include "store/settings.h"
#include "win32/handles.h"
#include "win32/keylist.h"
#include "worktime/forms.h"

#include <array>
#include <windows.h>

namespace movrelta::win32 {

class TForm1;

class TContextMenu {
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
    void setAlwaysOnTop(bool on);
    void showSettings();
    void showTape();
    void showKeyList();
    void showAbout();

    const UserSettings& settings() const { return settings_; }
    // Makes `settings` take effect now and keeps the changed ones for the
    // next start.
    void apply(const UserSettings& settings);
    // Takes over what another calculator changed in the file since.
    void refresh();

private:
    // Makes `settings` take effect, without keeping them: this window's
    // own (`ours`) or taken over from the file.
    void show(const UserSettings& settings, bool ours);
    // What went wrong keeping the settings; FileFault::none when kept.
    FileFault save();
    void buildMenu();
    std::u16string formText(AmountForm form) const;

    TForm1& form_;
    MenuHandle menu_;
    HMENU copyAsMenu_ = nullptr; // owned by menu_
    SettingsFile file_;
    UserSettings settings_;
    TKeyList keyList_;
};

} // namespace movrelta::win32
