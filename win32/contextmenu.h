// TContextMenu: the commands of the calculator window (ui/commands.h) as
// Windows shows them: the context menu (right click, Shift+F10, the Menu
// key), the Ctrl shortcuts and F1, and what only this window can do for
// them (the clipboard, always on top, the settings dialog, the tape window,
// the key list and the version box), and the user's settings behind them
// (ui/settings.h: Movrelta\movrelta.ini in the roaming application data
// folder), read at start; what another calculator keeps there is taken over
// when this one becomes active again and whenever it saves.
// The menu and the windows are made on first use. Its commands are called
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

class TContextMenu final : private ui::CommandHost, private SettingsWindow {
public:
    // Reads the user's settings and applies the ones that show at start.
    explicit TContextMenu(TForm1& form);

    // Shows the menu at a screen position and runs the command chosen.
    void popup(POINT screen);
    // Runs a menu command; false when `id` is none of ours.
    bool command(int id);

    // The commands only this window can carry out.
    void setAlwaysOnTop(bool on) override;
    void showSettings() override;
    void showTape() override;
    void showScale() override;
    void showKeyList() override;
    void showAbout() override;

    const UserSettings& settings() const { return settings_.current(); }
    // Takes over what another calculator changed in the settings file.
    void refresh() { settings_.refresh(); }

private:
    // ui::CommandHost
    TCalculator& calculator() override;
    AmountForm copyForm() const override;
    ui::WindowState windowState() const override;
    void setClipboardText(const std::u16string& text) override;
    std::u16string clipboardText() override;

    // SettingsWindow
    void keepAbove(bool on) override;
    void useTapePlace(const WindowPlace& place, std::int32_t scalePercent) override;

    void buildMenu();

    TForm1& form_;
    MenuHandle menu_;
    HMENU copyAsMenu_ = nullptr; // owned by menu_
    SettingsOwner settings_;
    TKeyList keyList_;
};

} // namespace movrelta::win32
