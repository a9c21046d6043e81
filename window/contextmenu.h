// TContextMenu: the commands of the calculator window (ui/commands.h) as Qt
// shows them: the context menu, the Ctrl shortcuts, F1, Shift+F10 and the
// Menu key, and what only this window can do for them (the clipboard,
// keeping above, the settings dialog, the key list and the version box).
// The settings themselves are the window's (ui/settings.h). The window hands
// it every key press after the calculator has had it, and every context
// menu request; the menu, the dialogs and the clipboard are built on first
// use, so the window starts as fast as without them. Every action runs
// through TApplication::handle: a failure (an unreadable paste) shows the
// error box and changes nothing.
#pragma once

#include "store/settings.h"
#include "ui/commands.h"

#include <QObject>
#include <QPointer>
#include <array>

class QAction;
class QDialog;
class QKeyEvent;
class QMenu;
class QMessageBox;
class QPoint;

namespace movrelta {

class TForm1;
class TScaleDialog;
class TSettingsDialog;

class TContextMenu : public QObject, private ui::CommandHost {
public:
    explicit TContextMenu(TForm1& form);
    ~TContextMenu() override;

    // A key press the window has previewed: the menu's own keys (Shift+F10,
    // the Menu key), and a paste into the unit field (`inUnitField`) that
    // would wait for a silent clipboard. True when the press is used up.
    bool menuKey(const QKeyEvent& event, bool inUnitField);
    // Runs the command a Windows command ID stands for (ui/commands.h), as
    // the key preview finds it for a key.
    void command(int id);

    // Shows the menu at a global position; the copy items are brought up
    // to date first.
    void popup(const QPoint& globalPos);
    // Opens the menu as the keyboard asks: beside the focused control.
    void popupForKeyboard();
    QMenu* menu();

    // The commands only this window can carry out.
    void setAlwaysOnTop(bool on) override;
    void showSettings() override;
    void showTape() override;
    void showScale() override;
    void showKeyList() override;
    void showAbout() override;

    // The dialogs while they are open, null otherwise.
    TSettingsDialog* settingsDialog() const;
    QDialog* keyList() const;
    QMessageBox* aboutBox() const;
    TScaleDialog* scaleDialog() const;

private:
    // ui::CommandHost
    TCalculator& calculator() override;
    AmountForm copyForm() const override;
    ui::WindowState windowState() const override;
    void setClipboardText(const std::u16string& text) override;
    std::u16string clipboardText() override;

    void buildMenu();
    void run(ui::Command chosen, AmountForm form = AmountForm::dhm);
    void run(void (TContextMenu::*handler)());
    const UserSettings& settings() const;

    TForm1& form_;
    QMenu* menu_ = nullptr; // owned by the window, like every dialog
    std::array<QAction*, allAmountForms.size()> copyAsActions_{};
    QAction* alwaysOnTopAction_ = nullptr;
    QPointer<TSettingsDialog> settingsDialog_;
    QPointer<TScaleDialog> scaleDialog_;
    QPointer<QDialog> keyList_;
    QPointer<QMessageBox> about_;
};

} // namespace movrelta
