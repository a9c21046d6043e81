// The tape window: a tool window beside the calculator that lists the tape,
// one line per row and a rule at every all clear, with its buttons, its
// status line and the rows' commands. What each line shows, the texts, the
// commands with their keys and when each can be used are the tape window's
// model's (ui/tapewindow.h); this draws it and reads Qt's events.
#pragma once

#include "ui/tapewindow.h"
#include "window/tapemodel.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <vector>

namespace movrelta {

class TTapeWindow final : public QWidget {
public:
    TTapeWindow(TTapeModel& model, ui::TapeWindowModel& tape, QWidget* parent);

    QListView* list() const { return list_; }
    QPushButton* copyAllButton() const { return copyAll_; }
    QPushButton* clearButton() const { return clear_; }
    QLabel* status() const { return status_; }

    // Runs a command of the tape (ui/tapewindow.h) on the list's current
    // and selected lines, and does what follows: a failure shows the error
    // box.
    void perform(ui::Command command);
    // CSV に書き出す…: asks for a file name, then writes the CSV there.
    void exportCsv();
    // Throws Error with a message for the user when the file cannot be
    // written; an existing file is then left as it was.
    void writeCsv(const QString& path) const;

    // The status line anew (the notice about keeping the tape changed).
    void updateStatus();
    // Rows came: the newest scrolled into view, a new row told to screen
    // readers, as the tape window's model says.
    void showAdded(const ui::TapeRowsAdded& added);

    // The correction field over a row's entry while it is open.
    QLineEdit* editor() const { return editor_; }

    // Moved, resized or hidden: its place is worth keeping.
    std::function<void()> placeChanged;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // perform() without the error box: failures are thrown.
    void carryOut(ui::Command command);
    void openEditor(const ui::TapeCorrectionField& field);
    void closeEditor(ui::CorrectionEnd how);
    // The correction field goes, the model not told; its text.
    std::u16string dropEditor();
    QString askForCsvFile();
    // The row menu at `globalAt`.
    void showMenu(const QPoint& globalAt);
    // The row menu the keyboard asks for, at the current line
    // (ui::rowMenuPoint).
    void showMenuForKeyboard();

    TTapeModel& model_;
    ui::TapeWindowModel& tape_;
    QListView* list_;
    QPushButton* copyAll_;
    QPushButton* export_;
    QPushButton* clear_;
    QLabel* status_;
    QLineEdit* editor_ = nullptr;
};

} // namespace movrelta
