// The tape window: a tool window beside the calculator that lists the tape,
// one line per row (key, entry as typed and, where rounding changed it,
// "→" and the rounded entry, the result, the result in hours) and a rule
// at every all clear. Rows are selected with the mouse or the keyboard;
// Ctrl+C and すべてコピー copy them as tab-separated text, CSV に書き出す…
// writes the --tape columns to a file, クリア empties the tape.
#pragma once

#include "window/tapemodel.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QWidget>
#include <functional>

namespace movrelta {

class TTapeWindow final : public QWidget {
public:
    TTapeWindow(TTapeModel& model, QWidget* parent);

    QListView* list() const { return list_; }
    QPushButton* copyAllButton() const { return copyAll_; }
    QPushButton* clearButton() const { return clear_; }
    QLabel* status() const { return status_; }

    void copySelected();
    void copyAll();
    // Asks for a file name, then writes the CSV there.
    void exportCsv();
    // Throws Error with a message for the user when the file cannot be
    // written; an existing file is then left as it was.
    void writeCsv(const QString& path) const;
    // Empties the tape, asking first when it holds more than one row.
    void clearTape();

    // Shows a notice in the status line (a failure to keep the tape).
    void setNotice(const QString& notice);

    std::function<void()> cleared;
    // Moved, resized or hidden: its place is worth keeping.
    std::function<void()> placeChanged;

protected:
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rowsAdded(int first, int last);
    void updateStatus();

    TTapeModel& model_;
    QListView* list_;
    QPushButton* copyAll_;
    QPushButton* export_;
    QPushButton* clear_;
    QLabel* status_;
    QString notice_;
};

} // namespace movrelta
