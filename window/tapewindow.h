// The tape window: a tool window beside the calculator that lists the tape,
// one line per row (time, key, entry as typed and, where rounding changed
// it, "→" and the rounded entry, the result, the result in hours) and a
// rule at every all clear. Rows are selected with the mouse or the
// keyboard; Ctrl+C and すべてコピー copy them as tab-separated text, CSV に
// 書き出す… writes them to a file, クリア empties the tape. F2 corrects the
// entry of a row in place, Delete removes a row, Ctrl+Z undoes either;
// Enter or a double click puts a row's result into the calculator's entry.
//
// Tape ties the pieces together for TForm1: the model the calculator
// feeds, the store on disk and this window, built on first open.
#pragma once

#include "calc/calculator.h"
#include "window/tapemodel.h"
#include "window/tapestore.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QObject>
#include <QPushButton>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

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

    // F2, 訂正…: an editor over the current row's entry; Enter hands its
    // text to `corrected`, Escape (or leaving it) closes it unchanged.
    void startCorrection();
    QLineEdit* editor() const { return editor_; }
    // Delete, 削除; Enter or a double click.
    void deleteCurrent();
    void recallCurrent();

    std::function<void()> cleared;
    std::function<void(int line, const QString& text)> corrected;
    std::function<void(int line)> deleted;
    std::function<void(int line)> recalled;
    std::function<void()> undone;
    // Moved, resized or hidden: its place is worth keeping.
    std::function<void()> placeChanged;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rowsAdded(int first, int last);
    void updateStatus();
    int currentRow() const;
    void closeEditor();
    void commitCorrection();
    void showMenu(const QPoint& at);

    TapeModel& model_;
    QListView* list_;
    QPushButton* copyAll_;
    QPushButton* export_;
    QPushButton* clear_;
    QLabel* status_;
    QString notice_;
    QLineEdit* editor_ = nullptr;
    int editing_ = -1;
    QAction* correct_;
    QAction* delete_;
    QAction* recall_;
    QAction* copy_;
    QAction* undo_;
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

    // The calculator whose result a correction of its running calculation
    // changes, and whose entry a row's result is put into.
    void setCalculator(TCalculator* calculator) { calculator_ = calculator; }

    // A correction of the entry of line `line` (any text 貼り付け reads), a
    // deletion, and undoing the last of them. Each throws, changing
    // nothing, when the text cannot be read or the calculation cannot be
    // worked out again.
    void correct(int line, const QString& text);
    void remove(int line);
    void undo();
    bool canUndo() const { return !changes_.empty(); }
    // Puts the result of line `line` into the calculator's entry.
    void recall(int line);

    // The tape window's place kept from an earlier run, and who keeps it
    // when it changes (the user settings).
    std::optional<QRect> keptPlace;
    std::function<void(const QRect&)> keepPlace;

    void ensureLoaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One correction or deletion: `before` (a calculation's rows, and the
    // divider after them when it went with them) became `after` at line
    // `first`.
    struct Change {
        int first = 0;
        std::vector<TapeRecord> before;
        std::vector<TapeRecord> after;
        // The calculator was still in that calculation, and how many all
        // clears it had reported then.
        bool running = false;
        std::uint64_t allClears = 0;
    };

    void edit(int line, std::optional<std::int32_t> entry);
    void apply(TapeModel::Range range, const std::vector<TapeRecord>& with,
               const std::vector<TapeRow>& before, const std::vector<TapeRow>& after);
    void showResult(std::int32_t minutes);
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
    TCalculator* calculator_ = nullptr;
    std::vector<Change> changes_;
};

} // namespace movrelta
