// TForm1: the calculator window. It builds its controls from the form's
// table (ui/layout.h), owns the calculator and shows what it writes through
// CalcView, and turns every button click and every typed character that is
// not meant for the unit field into one key code for TCalculator::keyproc.
// The rounding settings live here: the unit is Edit3's text, the mode
// RadioGroup1's selected index.
#pragma once

#include "calc/calculator.h"
#include "ui/speech.h"
#include "ui/layout.h"
#include "ui/settings.h"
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

namespace movrelta {

class TContextMenu;

class TForm1 : public QWidget, public CalcView, private SettingsWindow {
public:
    // The words after the program's name on the command line.
    explicit TForm1(const QStringList& arguments, QWidget* parent = nullptr);
    ~TForm1() override;

    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // The window's caption: the title and our publisher credit.
    static QString caption();

    // Event handlers.
    void FormCreate();
    void FormDestroy();
    void FormKeyPress(char16_t& key);
    void btn0Click(QPushButton* Sender);
    void btnmClick(QPushButton* Sender);
    void Button2Click(QPushButton* Sender);
    void Button3Click(QPushButton* Sender);

    // CalcView
    void setResultText(const std::u16string& text) override;
    void setEntryText(const std::u16string& text) override;
    void setMemoryMark(const std::u16string& text) override;
    void setOperatorMark(const std::u16string& text) override;
    void setModeIndex(int index) override;
    std::u16string unitText() const override;
    int modeIndex() const override;

    bool rpnmode = false;
    TCalculator* calculator() const { return calculator_.get(); }
    // The calculator as the keys drive it, saying each step to a screen
    // reader.
    SpokenCalculator& spoken() const { return *spoken_; }
    // The context menu and the shortcuts beyond the calculator's keys.
    TContextMenu& contextMenu() const { return *contextMenu_; }
    // The user's settings, applied at start.
    SettingsOwner& settings() const { return *settings_; }
    // The tape the calculator writes, and its window (テープ, Ctrl+T).
    TTape& tape() const { return *tape_; }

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
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // SettingsWindow
    void keepAbove(bool on) override;
    void useTapePlace(const WindowPlace& place) override;

    void createControls();
    void centreOnDesktop();
    bool keyPress(QKeyEvent* event);
    bool previewKey(QKeyEvent* event);
    bool moveFocusByArrow(QKeyEvent* event);
    void click(ui::ClickHandler handler, QPushButton* button);

    QStringList arguments_;
    QHash<int, QWidget*> controls_;
    std::unique_ptr<TCalculator> calculator_;
    std::unique_ptr<Speaker> speaker_;
    std::unique_ptr<SpokenCalculator> spoken_;
    std::unique_ptr<SettingsOwner> settings_;
    std::unique_ptr<TContextMenu> contextMenu_;
    std::unique_ptr<TTape> tape_;
};

// The main window, set before its creation handler runs.
extern TForm1* Form1;

} // namespace movrelta
