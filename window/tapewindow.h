// The tape window: a tool window beside the calculator that lists the tape,
// one line per row (key, entry as typed and, where rounding changed it,
// "→" and the rounded entry, the result, the result in hours) and a rule
// at every all clear. Rows are selected with the mouse or the keyboard;
// Ctrl+C and すべてコピー copy them as tab-separated text, CSV に書き出す…
// writes the --tape columns to a file, クリア empties the tape.
//
// Tape ties the pieces together for TForm1: the model the calculator
// feeds, the store on disk and this window, built on first open.
#pragma once

#include "window/tapemodel.h"
#include "window/tapestore.h"

#include <QLabel>
#include <QListView>
#include <QObject>
#include <QPushButton>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

namespace movrelta {

class TTapeWindow final : public QWidget {
public:
    TTapeWindow(TapeModel& model, QWidget* parent);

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

    TapeModel& model_;
    QListView* list_;
    QPushButton* copyAll_;
    QPushButton* export_;
    QPushButton* clear_;
    QLabel* status_;
    QString notice_;
};

class Tape final : public QObject {
public:
    // The tape of the calculator window `form`. Reads nothing yet: the kept
    // tape is read once the form has painted, or at the first record.
    explicit Tape(QWidget& form);
    ~Tape() override;

    Tape(const Tape&) = delete;
    Tape& operator=(const Tape&) = delete;

    TapeModel& model() { return model_; }
    // Null until first opened.
    TTapeWindow* window() const { return window_; }

    // Opens the tape window beside the form, or raises it.
    void show();

    // テープを保存する, as the user settings say at start (on until told).
    void useSaving(bool on) { saving_ = on; }
    bool saving() const { return saving_; }
    // The user changes it: switching it on writes the tape as it is now,
    // switching it off deletes the kept file.
    void setSaving(bool on);

    // The tape window's place kept from an earlier run, and who keeps it
    // when it changes (the user settings).
    std::optional<QRect> keptPlace;
    std::function<void(const QRect&)> keepPlace;

    void ensureLoaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void record(const TapeRecord& record);
    void clear();
    void notice(const QString& text);
    void placeWindow();
    void savePlace();

    QWidget& form_;
    TapeModel model_;
    TapeStore store_;
    bool saving_ = true;
    bool loaded_ = false;
    TTapeWindow* window_ = nullptr;
    QTimer* savePlaceSoon_ = nullptr;
    QString notice_;
};

} // namespace movrelta
