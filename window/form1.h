// TForm1: the calculator window. It builds its controls from the form's
// table (ui/layout.h), shows what the calculator writes through CalcView and
// hands every button click and every typed character to the form's handlers
// (ui/form.h) through the shared key dispatch (ui/keymap.h). It holds the
// session (ui/session.h: the calculator's screen reader, tape and settings).
// The rounding settings live here: the unit is Edit3's text, the mode
// RadioGroup1's selected index.
#pragma once

#include "ui/form.h"
#include "ui/keymap.h"
#include "ui/layout.h"
#include "ui/session.h"
#include "ui/settings.h"
#include "ui/speech.h"
#include "window/radiogroup.h"
#include "window/tape.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <memory>

class QKeyEvent;

namespace movrelta {

class TContextMenu;

// A key as Qt reports it, in the shared layer's words (ui/keys.h): the
// calculator window and its tape read their keys through these.
ui::Key keyOf(const QKeyEvent& event);
ui::Modifiers modifiersOf(const QKeyEvent& event);

class TForm1 : public QWidget,
               public ui::FormHandlers,
               private ui::SettingsWindow,
               private ui::KeyHost {
public:
    // The words after the program's name on the command line.
    explicit TForm1(const QStringList& arguments, QWidget* parent = nullptr);
    ~TForm1() override;

    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // The window's caption: the title and our publisher credit.
    static QString caption();

    // CalcView: the rounding group's selected item.
    void setModeIndex(int index) override;
    int modeIndex() const override;

    // The context menu and the shortcuts beyond the calculator's keys.
    TContextMenu& contextMenu() const { return *contextMenu_; }
    // The session: the calculator's screen reader, tape and settings.
    ui::Session& session() const { return *session_; }
    // The user's settings, applied at start.
    ui::SettingsOwner& settings() const { return session_->settings(); }
    // The tape the calculator writes, and its window (テープ, Ctrl+T).
    TTape& tape() const { return *tape_; }
    // Where a menu the keyboard asks for opens (ui::keyboardMenuPoint), on
    // the screen.
    QPoint keyboardMenuPoint() const;
    // The window has closed: the session closes (ui::Session::closing),
    // and the rows still waiting get their last grace meanwhile.
    void closeSession();

    // The controls, in the order they are created.
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    TRadioGroup* RadioGroup1 = nullptr;
    QLineEdit* Edit3 = nullptr;
    // Any control of the form by its ID, the keypad's buttons among them.
    QWidget* control(ui::ControlId id) const;
    QPushButton* button(ui::ControlId id) const;

    // The order of the window's controls for Tab and the arrow keys.
    QList<QWidget*> taborder() const;

protected:
    // The first paint: the session is told the window is on the screen.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // FormHandlers
    void setControlText(ui::ControlId id, const std::u16string& text) override;
    std::u16string controlText(ui::ControlId id) const override;
    ui::ControlId focusedControl() const override;
    void focusControl(ui::ControlId id) override;

    // SettingsWindow
    void keepAbove(bool on) override;
    void useTapePlace(const WindowPlace& place, std::int32_t scalePercent) override;

    void createControls();
    void centreOnDesktop();
    bool keyPress(QKeyEvent* event);
    // ui::KeyHost
    void handle(const std::function<void()>& handler) override;
    void run(ui::Command command) override;

    QHash<int, QWidget*> controls_;
    // Made after the tape it holds on to, but let go of the tape (closing)
    // and outlives it: the tape keeps its window's place in the settings
    // as it goes.
    std::unique_ptr<ui::Session> session_;
    std::unique_ptr<TTape> tape_;
    std::unique_ptr<TContextMenu> contextMenu_;
    bool painted_ = false;
};

// The main window, set before its creation handler runs.
extern TForm1* Form1;

} // namespace movrelta
