// TContextMenu: the commands of the calculator window (ui/commands.h) as Qt
// shows them: the context menu, and what only this window can do for them
// (the clipboard, keeping above, the settings dialog, the key list and the
// version box). The settings themselves are the window's (ui/settings.h).
// The window's key dispatch (ui/keymap.h) hands it the commands its keys
// give, and the window every context menu request; the menu, the dialogs
// and the clipboard are built on first use, so the window starts as fast
// as without them. Every action runs
// through TApplication::handle: a failure (an unreadable paste) shows the
// error box and changes nothing.
#pragma once

#include "store/settings.h"
#include "ui/commands.h"

#include <QObject>
#include <QPointer>
#include <vector>

class QAction;
class QDialog;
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

    // Runs a command (ui/commands.h), as the key dispatch finds it for a
    // key.
    void command(ui::Command chosen);

    // Shows the menu at a global position; the copy items are brought up
    // to date first.
    void popup(const QPoint& globalPos);
    // Opens the menu as the keyboard asks: at the focused control
    // (TForm1::keyboardMenuPoint).
    void popupForKeyboard();
    QMenu* menu();

    // 常に手前に表示 on or off, as its item does.
    void setAlwaysOnTop(bool on);

    // The commands only this window can carry out.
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
    ui::Session& session() override;
    bool canKeepAbove() const override;
    void setClipboardText(const std::u16string& text) override;
    std::u16string clipboardText() override;

    void buildMenu();
    // Brings the built menu's texts and states up to date.
    void refreshMenu();
    void run(ui::Command chosen, AmountForm form = AmountForm::dhm);

    TForm1& form_;
    QMenu* menu_ = nullptr; // owned by the window, like every dialog
    // The menu's actions, the item numbered n (ui::numberedItems) at n - 1.
    std::vector<QAction*> actions_;
    QPointer<TSettingsDialog> settingsDialog_;
    QPointer<TScaleDialog> scaleDialog_;
    QPointer<QDialog> keyList_;
    QPointer<QMessageBox> about_;
};

} // namespace movrelta
