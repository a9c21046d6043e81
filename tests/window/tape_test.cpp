// The tape window under the offscreen platform and the tape kept on disk:
// lines and dividers, copying as tab-separated text, the CSV file's bytes,
// clearing, and the file across runs, damaged, torn and at its row limit.
// XDG_DATA_HOME and XDG_CONFIG_HOME point into a temporary folder.
#include "calc/correction.h"
#include "calc/tapefile.h"
#include "store/files.h"
#include "store/settings.h"
#include "store/tapestore.h"
#include "store/tapetext.h"
#include "tests/support/typing.h"
#include "window/application.h"
#include "window/contextmenu.h"
#include "window/form1.h"
#include "window/settingsdialog.h"
#include "window/tape.h"
#include "worktime/errors.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <thread>

using namespace movrelta;

namespace {

// The time every row of these tests is made at.
const TapeTime at{2026, 12, 15, 14, 3, 0, 540};

// Builds an expected row by hand. The unit is fixed at 15 minutes and the time at `at`, while
// `input`, `original` and `calculation` keep their defaults. Rows the calculator made therefore
// have to go through amounts() before they can equal one of these.
TapeRow row(char16_t key, std::int32_t entry, std::int32_t rounded, int mode, std::int32_t result) {
    TapeRow r;
    r.key = key;
    r.entry = entry;
    r.rounded = rounded;
    r.unit = 15;
    r.mode = mode;
    r.result = result;
    r.time = at;
    return r;
}

// The amounts alone, for rows the calculator made (which also record how).
std::vector<TapeRecord> amounts(std::vector<TapeRecord> records) {
    for (TapeRecord& record : records) {
        // get_if gives null for a divider, so dividers pass through unchanged. The vector came in
        // by value, so the caller's records keep their fields.
        if (TapeRow* r = std::get_if<TapeRow>(&record)) {
            r->input.reset();
            r->calculation = 0;
        }
    }
    return records;
}

// Copies the records out of the tape, so a snapshot taken before a change can be compared with the
// tape after it.
std::vector<TapeRecord> recordsOf(TTape& tape) {
    return {tape.list().records().begin(), tape.list().records().end()};
}

// The rows of the last calculation on the tape, as the calculator made them
// (the time and the first entry of a corrected row left out).
std::vector<TapeRow> lastCalculation(TTape& tape) {
    // The tape must hold at least one record, as size() - 1 would wrap round on an empty one. The
    // last record picks the calculation, so a caller that wants rows leaves a row at the end, not
    // a divider.
    const TapeList::Range range = tape.list().calculationAt(tape.list().records().size() - 1);
    std::vector<TapeRow> rows = tape.list().rowsIn(range);
    // Clears what two runs of the same keys may differ in, so that the rows can equal those from
    // testing::typeCalculation. The `input` stays and is compared.
    for (TapeRow& r : rows) {
        r.time.reset();
        r.original.reset();
        r.calculation = 0;
    }
    return rows;
}

// Keys typed into a calculator window, as in tests/support/typing.h.
void typeInto(TForm1& form, const std::string& keys) {
    // typeKeys wants a view to fill. These tests read the displays from the form itself, so this
    // one is dropped.
    StateView unused;
    testing::typeKeys(*form.calculator(), unused, keys);
}

// Types text with key events, Japanese included.
void typeText(QWidget* widget, const QString& text) {
    // One click event per character, sent straight to the widget whatever has the focus.
    // Characters such as 時 have no key code, so the event carries Qt::Key_unknown and the editor
    // goes by its text.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The displays and marks a correction must leave alone.
struct Untouched {
    // Copies the texts at the moment of construction. Edit1, the result display, is left out on
    // purpose, because a correction is expected to change it.
    explicit Untouched(const TForm1& form)
        : entry(form.Edit2->text()), op(form.Label2->text()), memory(form.Label1->text()),
          mode(form.RadioGroup1->itemIndex()) {}
    // Compares the fields one by one, so a single changed display or mode makes two snapshots
    // differ.
    bool operator==(const Untouched&) const = default;
    QString entry, op, memory;
    int mode;
};

// "2時37分+5時10分=" as the calculator reports it.
const TapeRow plus = row(u'+', 157, 150, 0, 150);
// 310 minutes rounded up to a multiple of 15 is 315, and 150 + 315 = 465. That is exactly one
// working day in these tests, so the result shows as 1日0時0分.
const TapeRow equals = row(u'=', 310, 315, 1, 465);
// 60 is already a multiple of 15, so entry and rounded amount agree and the line has no arrow to
// show. The result is 465 - 60 = 405.
const TapeRow minus = row(u'-', 60, 60, 2, 405);

// Held without a line ending, so the same constant serves the file, which ends lines in CR LF, and
// the clipboard, which uses tabs and LF.
const QByteArray csvHeader =
    "time,key,entry,entry_minutes,rounded,rounded_minutes,unit,mode,result,result_minutes,"
    "result_hours";
// Each amount appears as text and as minutes, and the result also in hours: 150 / 60 = 2.50. The
// +09:00 comes from the 540 minutes in `at`. Unlike the window, the CSV text keeps a leading 0日.
const QByteArray csvPlus =
    "2026-12-15T14:03:00+09:00,plus,0日2時37分,157,0日2時30分,150,15,down,0日2時30分,150,2.50";
// 465 minutes are one day in the text column but 7.75 in the hours column, since the hours are
// plain minutes / 60 and know nothing of working days.
const QByteArray csvEquals =
    "2026-12-15T14:03:00+09:00,equals,0日5時10分,310,0日5時15分,315,15,up,1日0時0分,465,7.75";
// 405 minutes stay below the 465 of a day, so the text is 0日6時45分. Mode 2 is written as "none".
const QByteArray csvMinus =
    "2026-12-15T14:03:00+09:00,minus,0日1時0分,60,0日1時0分,60,15,none,0日6時45分,405,6.75";

// Turning every comma into a tab is enough because no field of the expected lines contains a comma
// or needs quotes. The line feed is added here, as each copied line ends in one.
QByteArray tsv(const QByteArray& csv) {
    QByteArray t = csv;
    t.replace(',', '\t');
    return t + '\n';
}

// A file that can't be opened gives a marker instead of empty bytes, so a missing file doesn't
// pass for an empty one. The clearing test depends on that difference.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Makes the folder first: init() removes the tape's folder before each test, and QFile does not
// create folders on opening.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Asked for at each call and not kept in a static, which would be set before main() has pointed
// XDG_DATA_HOME at the temporary folder.
QString tapeDirectory() {
    return QString::fromStdString(TapeStore::defaultDirectory());
}

// The tape file without the identities of the calculations, which each
// run draws at random.
QByteArray withoutIdentities(const QByteArray& text) {
    // The leading space goes too, so a stripped line equals the one encoded from a row whose
    // `calculation` was never set.
    static const QRegularExpression identity(QStringLiteral(" calc=[0-9a-f]{16}"));
    return QString::fromUtf8(text).remove(identity).toUtf8();
}

// The expected bytes come from the program's own encoder, so comparisons with it check which
// records are in the file and in what order, not the file format itself.
QByteArray fileText(const std::vector<TapeRecord>& records) {
    return QByteArray::fromStdString(tapeFileText(records));
}

// Row i carries i as its entry, rounded amount and result, so the result of the first row left
// tells how many were dropped before it.
std::vector<TapeRecord> rowsUpTo(int count) {
    std::vector<TapeRecord> records;
    for (int i = 1; i <= count; ++i) {
        records.emplace_back(row(u'+', i, i, 2, i));
    }
    return records;
}

// Answers the next modal box by clicking the button with `caption`.
void answerBox(const QString& caption) {
    // Call this before the action that opens the box. The zero timer fires inside the box's own
    // event loop, while the action is still waiting for an answer. If no message box is up by
    // then, the check on `box` fails.
    QTimer::singleShot(0, [caption] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        // Buttons are found by their exact caption, so a changed caption ends in the QFAIL below,
        // which prints the one looked for.
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == caption) {
                button->click();
                return;
            }
        }
        QFAIL(qPrintable(caption));
    });
}

} // namespace

class TapeTest : public QObject {
    Q_OBJECT

private:
    QString tapePath() const { return tapeDirectory() + QStringLiteral("/tape"); }
    // Declared before `tape_`, so it is destroyed after it: the tape is built on a reference to
    // this widget.
    std::unique_ptr<QWidget> form_;
    std::unique_ptr<TTape> tape_;

    // Replaces the form and tape but leaves the files on disk, which is how the tests play a
    // second run. A reference or window pointer from the tape before is dead after this call.
    TTape& freshTape() {
        // The old tape has to go before its form does, as the next line deletes the old form.
        tape_.reset();
        form_ = std::make_unique<QWidget>();
        tape_ = std::make_unique<TTape>(*form_);
        // A fixed clock, set before any row is added, makes times in rows and files predictable.
        tape_->list().clock = [] {
            return at;
        };
        return *tape_;
    }

private Q_SLOTS:
    // Deletes the kept tape and the settings before the new tape exists, so nothing from an
    // earlier test is loaded and saving is at its default.
    void init() {
        QDir(tapeDirectory()).removeRecursively();
        QFile::remove(QString::fromStdString(userSettingsPath()));
        freshTape();
    }
    void cleanup() {
        // Same order as in freshTape(): the tape first, then the form it refers to.
        tape_.reset();
        form_.reset();
    }

    // Six calls leave four lines: a divider on an empty tape adds nothing, and two dividers in a
    // row count as one. The last row comes after show(), so that the status line has a new row to
    // announce.
    void linesShowTheEntryAsTypedAndAsRounded() {
        TTape& tape = *tape_;
        tape.list().tapeDivider(); // nothing to mark off yet
        tape.list().tapeRow(plus);
        tape.list().tapeRow(equals);
        tape.list().tapeDivider();
        tape.list().tapeDivider();
        tape.show();
        tape.list().tapeRow(minus);
        TTapeWindow* window = tape.window();
        QVERIFY(window != nullptr);
        QAbstractItemModel* model = window->list()->model();
        QCOMPARE(model->rowCount(), 4);
        // The parameter `at` is a line number here and hides the time constant of the same name.
        const auto line = [&](int at, int role) {
            return model->index(at, 0).data(role);
        };
        QCOMPARE(line(0, Qt::DisplayRole).toString(),
                 QStringLiteral("14:03 + 2時37分 → 2時30分  = 2時30分  2.50時間"));
        QCOMPARE(line(1, Qt::DisplayRole).toString(),
                 QStringLiteral("14:03 = 5時10分 → 5時15分  = 1日0時0分  7.75時間"));
        // RoundedRole holds text when rounding changed the entry, here 310 to 315. For the minus
        // row, 60 to 60, it is empty.
        QCOMPARE(line(1, TTapeModel::RoundedRole).toString(), QStringLiteral("5時15分"));
        QCOMPARE(line(2, TTapeModel::RecordRole).toBool(), true);
        // No arrow where rounding left the entry as it was.
        QCOMPARE(line(3, Qt::DisplayRole).toString(),
                 QStringLiteral("14:03 - 1時0分  = 6時45分  6.75時間"));
        QCOMPARE(line(3, TTapeModel::RoundedRole).toString(), QString());
        QCOMPARE(
            line(0, Qt::AccessibleTextRole).toString(),
            QStringLiteral(
                "プラス、入力 2時37分、切り捨てで 2時30分、結果 2時30分、2.50時間、時刻 14:03"));
        QCOMPARE(line(2, Qt::AccessibleTextRole).toString(), QStringLiteral("区切り（全消去）"));
        // The status counts rows and leaves the divider out: four lines, three rows.
        QCOMPARE(window->status()->text(), QStringLiteral("3 行"));
        QCOMPARE(
            window->status()->accessibleName(),
            QStringLiteral("新しい行: マイナス、入力 1時0分、結果 6時45分、6.75時間、時刻 14:03"));
    }

    // The calculator window feeds the tape from its first key; Ctrl+T and
    // the menu open it beside the window, which keeps its size and focus.
    void calculatorWindowFeedsTheTape() {
        TForm1 form(QStringList{});
        form.tape().list().clock = [] {
            return at;
        };
        form.show();
        // Without an active window there would be no focus widget, and the key clicks below are
        // sent to QApplication::focusWidget().
        QApplication::setActiveWindow(&form);
        QVERIFY(form.tape().window() == nullptr); // nothing built before it is opened
        // Sends real key events through the window, so focus and key handling are tested as well.
        // typeInto() hands its keys to the calculator directly.
        const auto type = [](const QString& keys, Qt::KeyboardModifiers modifiers = {}) {
            for (const QChar c : keys) {
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1(), modifiers);
            }
        };
        // Each full stop ends a part of the amount: 0 days, 2 hours, 37 minutes, and then the
        // operator. The two rows made should equal `plus` and `equals`.
        type(QStringLiteral("0.2.37.+0.5.10.="));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier);
        TTapeWindow* window = form.tape().window();
        QVERIFY(window != nullptr && window->isVisible());
        // Opening the tape must neither resize the calculator nor take the focus. The keys typed
        // further down still go to the focus widget and depend on it.
        QCOMPARE(form.size(), QSize(ui::clientWidth, ui::clientHeight));
        QVERIFY(form.isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(form.Edit1->text(), QStringLiteral("   1日   0時   0分  "));
        // All clear puts the divider between the two calculations on the tape.
        type(QStringLiteral("a"));
        // One day is 465 minutes, or 31 x 15, so rounding leaves it alone and the row reads 465,
        // 465, 465.
        type(QStringLiteral("1.-"));
        // An operator that fails adds no row.
        form.Edit3->setText(QString());
        // With the rounding unit blank, the "=" below stops at an error box. The answer is queued
        // first because typing won't return until the box closes.
        answerBox(QStringLiteral("OK"));
        type(QStringLiteral("2.="));
        // Puts the unit back after the failed operator. The list that follows has no row for
        // "2.=".
        form.Edit3->setText(QStringLiteral("15"));
        const std::vector<TapeRecord> made{plus, equals, TapeDivider{},
                                           row(u'-', 465, 465, 0, 465)};
        QCOMPARE(amounts(recordsOf(form.tape())), made);
        // The file was written while the keys were typed, so it must already hold the same records
        // without the window being closed.
        QCOMPARE(amounts(readTapeFile(readAll(tapePath()).toStdString()).records), made);

        // Hiding keeps the window object: the menu command is expected to show this same one
        // again.
        window->hide();
        QAction* item = nullptr;
        for (QAction* action : form.contextMenu().menu()->actions()) {
            if (action->text() == QStringLiteral("テープ")) {
                item = action;
            }
        }
        QVERIFY(item != nullptr);
        QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
        item->trigger();
        QVERIFY(window->isVisible());
    }

    // テープを保存する in the settings dialog: kept in the settings file;
    // off deletes the kept tape, on writes what the tape holds.
    void settingsCheckBoxKeepsTheTape() {
        {
            // The inner scope ends this form before the next is built, so the next one must get
            // its setting from the file and not from memory.
            TForm1 form(QStringList{});
            QVERIFY(form.tape().saving());
            form.calculator()->keyproc(u'1');
            form.calculator()->keyproc(u'+');
            QVERIFY(QFile::exists(tapePath()));
            form.contextMenu().showSettings();
            TSettingsDialog* dialog = form.contextMenu().settingsDialog();
            QVERIFY(dialog != nullptr);
            QVERIFY(dialog->keepTape->isChecked());
            QCOMPARE(dialog->keepTape->accessibleName(), QStringLiteral("テープを保存する"));
            dialog->keepTape->setChecked(false);
            // The choice takes effect with OK: saving stops and the kept file is deleted at once.
            dialog->buttons->button(QDialogButtonBox::Ok)->click();
            QVERIFY(!form.tape().saving());
            QVERIFY(!QFile::exists(tapePath()));
            // A row made while saving is off must not bring the file back.
            form.calculator()->keyproc(u'=');
            QVERIFY(!QFile::exists(tapePath()));
        }
        {
            TForm1 form(QStringList{});
            form.tape().list().clock = [] {
                return at;
            };
            QVERIFY(!form.tape().saving());
            for (const char16_t key : std::u16string_view(u"2.=")) {
                form.calculator()->keyproc(key);
            }
            // Starts from the current settings and changes one field, so that applying them leaves
            // the others as they were.
            UserSettings on = form.settings().current();
            on.keepTape = true;
            form.settings().apply(on);
            // Two days are 2 x 465 = 930 minutes. The row was made while saving was off, so
            // finding it in the file shows that switching on writes what is already on the tape.
            QCOMPARE(amounts(readTapeFile(readAll(tapePath()).toStdString()).records),
                     std::vector<TapeRecord>{row(u'=', 930, 930, 0, 930)});
        }
        // A third form shows that the setting applied by the second reached the settings file.
        TForm1 form(QStringList{});
        QVERIFY(form.tape().saving());
    }

    void amountsDropOnlyALeadingZeroDay() {
        // The second argument is the length of a day in minutes. Below one day, negative amounts
        // included, the 0日 is dropped: -120 gives -2時0分.
        QCOMPARE(QString::fromStdU16String(tapeAmountText(-120, 465)), QStringLiteral("-2時0分"));
        QCOMPARE(QString::fromStdU16String(tapeAmountText(465, 465)), QStringLiteral("1日0時0分"));
        // 4650 / 465 = 10 days. The text contains 0日 inside 10日, which must stay; what is dropped
        // is a day count of zero.
        QCOMPARE(QString::fromStdU16String(tapeAmountText(4650, 465)),
                 QStringLiteral("10日0時0分"));
        // With a day of 480 minutes, 480 is a full day, so the day length is taken from the
        // argument and not fixed at 465.
        QCOMPARE(QString::fromStdU16String(tapeAmountText(480, 480)), QStringLiteral("1日0時0分"));
    }

    void windowOpensBesideTheFormAndKeepsItsPlace() {
        form_->setGeometry(0, 100, 413, 196);
        form_->show();
        tape_->show();
        QVERIFY(!tape_->window()->frameGeometry().intersects(form_->frameGeometry()));
        QCOMPARE(form_->size(), QSize(413, 196));
        std::optional<QRect> kept;
        tape_->keepPlace = [&kept](const QRect& place) {
            kept = place;
        };
        // Clear of the calculator: a place over it is not used again.
        const int below = form_->frameGeometry().bottom() + 20;
        tape_->window()->move(40, below);
        tape_->window()->resize(300, 200);
        tape_->window()->hide();
        QTRY_COMPARE(kept, QRect(40, below, 300, 200));

        // The next run opens it there, unless that is on no screen now.
        freshTape().setKeptPlace(*kept);
        form_->setGeometry(0, 100, 413, 196);
        form_->show();
        tape_->show();
        QCOMPARE(QRect(tape_->window()->pos(), tape_->window()->size()), *kept);
        TTape& next = freshTape();
        next.setKeptPlace(QRect(-5000, -5000, 300, 200));
        next.show();
        QVERIFY(!next.window()->frameGeometry().intersects(form_->frameGeometry()));
    }

    void newestRowInView() {
        // Far more rows than fit in the window, so the last one is visible only if the list has
        // scrolled to the end.
        for (int i = 0; i < 200; ++i) {
            tape_->list().tapeRow(plus);
        }
        tape_->show();
        QListView* list = tape_->window()->list();
        QTRY_VERIFY(list->viewport()->rect().contains(
            list->visualRect(list->model()->index(199, 0)).center()));
        // The 201st row has index 200. It arrives while the window is open, where the rows before
        // it were there when it opened; both ways must scroll.
        tape_->list().tapeRow(equals);
        QTRY_VERIFY(list->viewport()->rect().contains(
            list->visualRect(list->model()->index(200, 0)).center()));
    }

    void ctrlCCopiesTheSelectedRowsAsTabSeparatedText() {
        tape_->list().tapeRow(plus);
        tape_->list().tapeDivider();
        tape_->list().tapeRow(equals);
        tape_->list().tapeRow(minus);
        tape_->show();
        QListView* list = tape_->window()->list();
        QApplication::setActiveWindow(tape_->window());
        list->setFocus();
        // Click the first row, then Ctrl+click the divider and the last.
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect);
        // The last row is selected before the divider, so the text shows that copying follows the
        // order of the tape and not of the selection. The divider adds no line.
        list->selectionModel()->select(list->model()->index(3, 0), QItemSelectionModel::Select);
        list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(),
                 tsv(csvHeader) + tsv(csvPlus) + tsv(csvMinus));

        // A click on the last row, then Shift+Up: it and the one above.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(3, 0)).center());
        // Shift+Up extends the selection from row 3 to row 2, which gives equals and minus in tape
        // order.
        QTest::keyClick(list, Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(),
                 tsv(csvHeader) + tsv(csvEquals) + tsv(csvMinus));

        // Copying everything ignores the two rows still selected and leaves out the divider.
        QTest::mouseClick(tape_->window()->copyAllButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(),
                 tsv(csvHeader) + tsv(csvPlus) + tsv(csvEquals) + tsv(csvMinus));
    }

    void exportWritesTheTapeColumnsWithBomAndCrlf() {
        tape_->list().tapeRow(plus);
        tape_->list().tapeRow(equals);
        tape_->list().tapeDivider();
        tape_->list().tapeRow(minus);
        tape_->show();
        QTemporaryDir dir;
        // The Japanese name also tests that the path survives its conversion to the file system's
        // encoding.
        const QString path = dir.filePath(QStringLiteral("テープ.csv"));
        tape_->window()->writeCsv(path);
        // The three bytes at the start are the UTF-8 byte order mark. Every line ends in CR LF,
        // the last one too, and the divider leaves no line.
        QCOMPARE(readAll(path), QByteArray("\xEF\xBB\xBF") + csvHeader + "\r\n" + csvPlus + "\r\n" +
                                    csvEquals + "\r\n" + csvMinus + "\r\n");

        // An empty tape still gives a file with the mark and the header, and it replaces the
        // longer one written before.
        tape_->list().clear();
        tape_->window()->writeCsv(path);
        QCOMPARE(readAll(path), QByteArray("\xEF\xBB\xBF") + csvHeader + "\r\n");
    }

    // CSV に書き出す…: a name typed without an extension is written with
    // ".csv", and the dialog offers the kinds the Windows one does.
    void exportAddsTheExtensionToANameTypedWithout() {
        tape_->list().tapeRow(plus);
        tape_->show();
        QTemporaryDir dir;
        QStringList offered;
        QString title;
        // The dialog runs its own event loop: looked for until it is there.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            poll.stop();
            offered = dialog->nameFilters();
            title = dialog->windowTitle();
            // The name typed as a user types it, without an extension.
            dialog->setDirectory(dir.path());
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name != nullptr);
            name->clear();
            QTest::keyClicks(name, QStringLiteral("week"));
            QMetaObject::invokeMethod(dialog, &QDialog::accept);
        });
        poll.start(10);
        tape_->window()->exportCsv();
        QCOMPARE(title, QStringLiteral("CSV に書き出す"));
        QCOMPARE(offered, QStringList({QStringLiteral("CSV ファイル (*.csv)"),
                                       QStringLiteral("すべてのファイル (*)")}));
        QVERIFY2(QFile::exists(dir.filePath(QStringLiteral("week.csv"))),
                 qPrintable(QDir(dir.path()).entryList(QDir::Files).join(u',')));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("week"))));
    }

    // Scrolling moves the rows away from the correction field: it closes,
    // the row as it was and current again.
    void scrollingClosesTheCorrectionField() {
        for (int i = 0; i < 200; ++i) {
            tape_->list().tapeRow(plus);
        }
        tape_->show();
        TTapeWindow* window = tape_->window();
        QListView* list = window->list();
        QTRY_VERIFY(list->verticalScrollBar()->value() > 0);
        QApplication::setActiveWindow(window);
        list->setFocus();
        list->setCurrentIndex(list->model()->index(199, 0));
        const std::vector<TapeRecord> before(tape_->list().records().begin(),
                                             tape_->list().records().end());
        QTest::keyClick(list, Qt::Key_F2);
        QVERIFY(window->editor() != nullptr);
        typeText(window->editor(), QStringLiteral("9時"));
        list->verticalScrollBar()->setValue(0);
        QVERIFY(window->editor() == nullptr);
        QCOMPARE(
            std::vector<TapeRecord>(tape_->list().records().begin(), tape_->list().records().end()),
            before);
        QCOMPARE(list->currentIndex().row(), 199);
    }

    void exportFailureSaysWhyAndKeepsTheOldFile() {
        // Fifty rows make the file several thousand bytes long, well past the 200 byte limit set
        // below.
        for (int i = 0; i < 50; ++i) {
            tape_->list().tapeRow(plus);
        }
        tape_->show();
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("no/such/folder/tape.csv"));
        try {
            tape_->window()->writeCsv(missing);
            QFAIL("no error");
        } catch (const Error& e) {
            const QString message = QString::fromStdU16String(e.message());
            QVERIFY2(message.startsWith(QStringLiteral("CSV ファイルを書き出せません: ")),
                     qPrintable(message));
            QVERIFY2(message.contains(QDir::toNativeSeparators(missing)), qPrintable(message));
        }

        // The disk fills up half way: the file there stays as it was.
        const QString existing = dir.filePath(QStringLiteral("tape.csv"));
        writeFile(existing, "kept\r\n");
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        // Copies the old limits so that only the soft one changes. The hard limit stays, which
        // lets the process raise the soft one again afterwards.
        rlimit small = old;
        small.rlim_cur = 200;
        // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. When it is
        // ignored, the write fails with EFBIG instead, and that is the error wanted here.
        std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        // The outcome is noted and checked after the limit is restored. A failing check returns
        // from the test at once and would leave the limit on for the tests that follow.
        bool failed = false;
        try {
            tape_->window()->writeCsv(existing);
        } catch (const Error&) {
            failed = true;
        }
        setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(failed);
        QCOMPARE(readAll(existing), QByteArray("kept\r\n"));
        // Just the old file is in the folder, so a failed export leaves no half-written temporary
        // file behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("tape.csv")});
    }

    void exportFailureNamesTheCause_data() {
        // The first column picks the obstacle to set up, the second is the reason expected in
        // brackets at the end of the message.
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only file")
            << QStringLiteral("file") << QStringLiteral("書き込みの許可がありません");
        QTest::newRow("read-only folder")
            << QStringLiteral("folder") << QStringLiteral("書き込みの許可がありません");
        QTest::newRow("no such folder")
            << QStringLiteral("missing")
            << QStringLiteral("ファイルを開けません。フォルダーがないか、許可がありません");
        QTest::newRow("file size limit")
            << QStringLiteral("limit") << QStringLiteral("ファイルが大きすぎます");
    }

    // The message names the real cause, never a full disk by default.
    void exportFailureNamesTheCause() {
        QFETCH(QString, setUp);
        QFETCH(QString, reason);
        for (int i = 0; i < 50; ++i) {
            tape_->list().tapeRow(plus);
        }
        tape_->show();
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("tape.csv"));
        if (setUp == QStringLiteral("file")) {
            writeFile(path, "kept\r\n");
            // The folder can still be written here, so replacing the file by a rename would
            // succeed on POSIX. The export has to respect the file's own permission. Permission
            // bits don't bind root, so this case and the next need an ordinary user.
            QFile::setPermissions(path, QFileDevice::ReadOwner);
        } else if (setUp == QStringLiteral("folder")) {
            // The execute bit stays, so the path can still be reached and what fails is creating a
            // file in the folder.
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        } else if (setUp == QStringLiteral("missing")) {
            path = dir.filePath(QStringLiteral("none/tape.csv"));
        }
        // Read in every case, as the limit is put back below whether or not this case lowered it.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        if (setUp == QStringLiteral("limit")) {
            rlimit small = old;
            small.rlim_cur = 200;
            std::signal(SIGXFSZ, SIG_IGN);
            setrlimit(RLIMIT_FSIZE, &small);
        }
        // Stays empty if the export succeeds, so the comparison at the end fails and shows both
        // texts.
        QString message;
        try {
            tape_->window()->writeCsv(path);
        } catch (const Error& e) {
            message = QString::fromStdU16String(e.message());
        }
        setrlimit(RLIMIT_FSIZE, &old);
        // Restores the limit and the folder's permissions before the check, which may return.
        // Without write permission the temporary folder could not delete its files.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        QCOMPARE(message, QStringLiteral("CSV ファイルを書き出せません: %1 (%2)")
                              .arg(QDir::toNativeSeparators(path), reason));
    }

    // Another window holds the tape's lock: rows wait in memory, the status
    // line says so, and they are written once the lock is free.
    void rowsWaitForTheLock() {
        QDir().mkpath(tapeDirectory());
        writeFile(tapePath(), fileText({plus}));
        // Takes the lock through a second FileLock object on the tape's own lock file, as another
        // window would.
        FileLock other((tapeDirectory() + QStringLiteral("/tape.lock")).toStdString());
        QVERIFY(other.tryLock());
        tape_->show();
        QElapsedTimer timer;
        timer.start();
        tape_->list().tapeRow(equals);
        tape_->list().tapeRow(minus);
        // Adding a row must not wait for the lock: two rows together take under half a second
        // while it is held.
        QVERIFY(timer.elapsed() < 500);
        // The status counts the two waiting rows. The divider that goes before them waits as well
        // but is not counted.
        QTRY_VERIFY(tape_->window()->status()->text().contains(
            QStringLiteral("テープの 2 行が書き込みを待っています")));
        QCOMPARE(withoutIdentities(readAll(tapePath())), fileText({plus}));
        // No further row is added after this, so the tape has to try again by itself for the file
        // to change. The divider appears because the row already in the file came from an earlier
        // run.
        other.unlock();
        QTRY_COMPARE(withoutIdentities(readAll(tapePath())),
                     fileText({plus, TapeDivider{}, equals, minus}));
        QTRY_VERIFY(!tape_->window()->status()->text().contains(QStringLiteral("待って")));
        // rows() leaves dividers out: four records, three rows.
        QCOMPARE(tape_->model().rows(), 3U);
    }

    // The calculator closed with rows held back by another window's lock:
    // their last grace runs on the tape's timer in an event loop, so other
    // events go on meanwhile; the lock let go within it, they are written.
    void closingGivesHeldRowsTheirLastGraceOnTheTimer() {
        QDir().mkpath(tapeDirectory());
        writeFile(tapePath(), fileText({plus}));
        FileLock other((tapeDirectory() + QStringLiteral("/tape.lock")).toStdString());
        QVERIFY(other.tryLock());
        tape_->ensureLoaded();
        tape_->list().tapeRow(equals);
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&ticks] { ++ticks; });
        tick.start(10);
        QTimer::singleShot(ui::TapeWindowModel::closingGrace / 4, this,
                           [&other] { other.unlock(); });
        QVERIFY(tape_->windowModel().beginClosing());
        tape_->awaitClosingOver();
        QVERIFY(ticks > 0);
        QCOMPARE(withoutIdentities(readAll(tapePath())), fileText({plus, TapeDivider{}, equals}));
        // Nothing waits: it ends at once.
        QVERIFY(!tape_->windowModel().beginClosing());
    }

    // A kept place far larger than any screen, or off it, is fitted.
    void keptPlaceFitsTheScreen_data() {
        QTest::addColumn<QRect>("kept");
        // Smaller than the smallest window, so it has to grow to TTape::minimumSize.
        QTest::newRow("1 x 1") << QRect(10, 10, 1, 1);
        QTest::newRow("screen size") << QGuiApplication::primaryScreen()->availableGeometry();
        QTest::newRow("32767") << QRect(0, 0, 32767, 32767);
        // Runs from x = -1000000 to -1, so it ends just left of a screen that starts at 0 and
        // shares no pixel with it.
        QTest::newRow("1,000,000") << QRect(-1000000, 0, 1000000, 1000000);
        // A part of 200 x 100 is on a screen that starts at 0,0. Even so, the whole window has to
        // be moved inside.
        QTest::newRow("partly off") << QRect(-200, -200, 400, 300);
    }

    void keptPlaceFitsTheScreen() {
        QFETCH(QRect, kept);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        tape_->setKeptPlace(kept);
        tape_->show();
        // Built from pos() and size(), the same pair that the kept place is compared with in the
        // test above.
        const QRect placed(tape_->window()->pos(), tape_->window()->size());
        QVERIFY2(screen.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                         .arg(placed.x())
                                                         .arg(placed.y())
                                                         .arg(placed.width())
                                                         .arg(placed.height())));
        QVERIFY(placed.width() >= TTape::minimumSize.width());
        QVERIFY(placed.height() >= TTape::minimumSize.height());
    }

    void clearAsksWhenMoreThanOneRow() {
        tape_->list().tapeRow(plus);
        tape_->show();
        // No answer is queued here. A single row goes without a question, and a box would leave
        // the test waiting in its event loop.
        QTest::mouseClick(tape_->window()->clearButton(), Qt::LeftButton);
        QCOMPARE(tape_->model().rowCount(), 0);

        tape_->list().tapeRow(plus);
        tape_->list().tapeRow(equals);
        // Queued before the click, because the click returns only after the box is answered.
        // Cancel must leave both rows.
        answerBox(QStringLiteral("キャンセル"));
        QTest::mouseClick(tape_->window()->clearButton(), Qt::LeftButton);
        QCOMPARE(tape_->model().rowCount(), 2);
        answerBox(QStringLiteral("消す"));
        QTest::mouseClick(tape_->window()->clearButton(), Qt::LeftButton);
        QCOMPARE(tape_->model().rowCount(), 0);
        QCOMPARE(tape_->window()->status()->text(), QStringLiteral("0 行"));
        // The file is there and empty. A deleted file would read as "<unreadable>" and fail.
        QCOMPARE(readAll(tapePath()), QByteArray());

        // The next run starts from the empty tape.
        freshTape().ensureLoaded();
        QCOMPARE(tape_->model().rowCount(), 0);
    }

    void tapeIsKeptAcrossRuns() {
        tape_->list().tapeRow(plus);
        tape_->list().tapeRow(equals);
        // Each record is on disk as soon as it is made.
        QCOMPARE(withoutIdentities(readAll(tapePath())), fileText({plus, equals}));
        tape_->list().tapeDivider();
        tape_->list().tapeRow(minus);

        // The calculator's next run: its session reads the kept tape once
        // the form has painted, not before.
        tape_.reset();
        TForm1 form(QStringList{});
        TTape& next = form.tape();
        next.list().clock = [] {
            return at;
        };
        QCOMPARE(next.model().rowCount(), 0);
        form.show();
        QTRY_COMPARE(next.model().rowCount(), 4);
        // A new run begins a new calculation.
        next.list().tapeRow(plus);
        QCOMPARE(
            amounts({next.model().records().begin(), next.model().records().end()}),
            std::vector<TapeRecord>({plus, equals, TapeDivider{}, minus, TapeDivider{}, plus}));
        QCOMPARE(withoutIdentities(readAll(tapePath())),
                 fileText({plus, equals, TapeDivider{}, minus, TapeDivider{}, plus}));
    }

    void firstRowReadsTheKeptTapeBeforeItIsAdded() {
        writeFile(tapePath(), fileText({plus}));
        // The form was never shown here, so the file has not been read yet. The row must cause the
        // reading first, or it would stand on the tape without the kept row before it.
        tape_->list().tapeRow(minus);
        QCOMPARE(withoutIdentities(readAll(tapePath())), fileText({plus, TapeDivider{}, minus}));
        QCOMPARE(tape_->model().rowCount(), 3);
    }

    void savingOff() {
        tape_->setSaving(false);
        tape_->list().tapeRow(plus);
        QVERIFY(!QFile::exists(tapePath()));
        TTape& next = freshTape();
        // Saving is switched off before the new tape has made a row, so this run leaves no file
        // either.
        next.useSaving(false);
        next.list().tapeRow(minus);
        QVERIFY(!QFile::exists(tapePath()));

        // Switched on again: the tape as it is now is kept.
        tape_->setSaving(true);
        // Just `minus` is written: the `plus` row belonged to the tape before, which kept nothing.
        QCOMPARE(withoutIdentities(readAll(tapePath())), fileText({minus}));
        // Switched off: the kept tape is deleted.
        tape_->setSaving(false);
        QVERIFY(!QFile::exists(tapePath()));
        // Switching off deletes the file but leaves the row on the open tape.
        QCOMPARE(tape_->model().rowCount(), 1);
    }

    void damagedFileIsMovedAside() {
        // The bad line stands between two good ones, so this is not a torn end. The good rows are
        // not picked out either: the tape starts empty and the whole file is set aside.
        const QByteArray damaged = fileText({plus}) + "\x01\x02 not a tape\n" + fileText({minus});
        writeFile(tapePath(), damaged);
        TTape& tape = *tape_;
        tape.show();
        QCOMPARE(tape.model().rowCount(), 0);
        // The name ends in a part that isn't known beforehand, so the file is looked up by a
        // pattern. There must be exactly one, with its bytes unchanged.
        const QStringList aside =
            QDir(tapeDirectory()).entryList({QStringLiteral("tape.damaged-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(tapeDirectory() + u'/' + aside.front()), damaged);
        QVERIFY2(tape.window()->status()->text().contains(aside.front()),
                 qPrintable(tape.window()->status()->text()));
        // The fresh file begins with this row and has no divider before it, since the tape it
        // joins is empty.
        tape.list().tapeRow(equals);
        QCOMPARE(withoutIdentities(readAll(tapePath())), fileText({equals}));
    }

    // The status line quotes the data folder: a long one, without a blank
    // to wrap at and holding what reads as markup, wraps within the window,
    // which stays on the screen with all its buttons, and shows the path as
    // it is (what a screen reader reads too).
    void statusLineWithALongPathStaysOnTheScreen() {
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("<b>tapes</b>/") + QString(180, u'x'));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home));
        writeFile(tapeDirectory() + QStringLiteral("/tape"), "\x01\x02 not a tape\n");
        freshTape().show();
        qputenv("XDG_DATA_HOME", dataHome);
        QWidget* window = tape_->window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QLabel* status = tape_->window()->status();
        QVERIFY2(status->text().contains(home), qPrintable(status->text()));

        const QRect screen = window->screen()->availableGeometry();
        QVERIFY2(screen.contains(window->frameGeometry()),
                 qPrintable(QStringLiteral("%1 px wide").arg(window->frameGeometry().width())));
        const QPushButton* clear = tape_->window()->clearButton();
        QVERIFY(window->rect().contains(QRect(clear->mapTo(window, QPoint()), clear->size())));
        QVERIFY(status->heightForWidth(status->width()) <= status->height());
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(status);
        QCOMPARE(read->text(QAccessible::Name), status->text());
        tape_.reset(); // before its folder goes
    }

    void unreadableFileIsMovedAside() {
        // A folder where the file should be cannot be read as a tape.
        QDir().mkpath(tapePath());
        // Loading must return normally and give an empty tape, not throw.
        tape_->ensureLoaded();
        QCOMPARE(tape_->model().rowCount(), 0);
        // The file can be created under the old name only if the folder that stood there has been
        // moved away.
        tape_->list().tapeRow(plus);
        QCOMPARE(withoutIdentities(readAll(tapePath())), fileText({plus}));
    }

    void tornLastLineIsDroppedAndMended() {
        // The first four bytes of a record with no line end, as a write broken off part way would
        // leave it.
        writeFile(tapePath(), fileText({plus, equals}) +
                                  QByteArray::fromStdString(encodeTapeRecord(minus)).left(4));
        tape_->ensureLoaded();
        QCOMPARE(tape_->model().rowCount(), 2);
        // The file is mended by the loading itself, before any new row is written. Otherwise the
        // next record would be joined to the torn piece.
        QCOMPARE(withoutIdentities(readAll(tapePath())), fileText({plus, equals}));
        tape_->list().tapeRow(minus);
        QCOMPARE(withoutIdentities(readAll(tapePath())),
                 fileText({plus, equals, TapeDivider{}, minus}));
    }

    void lastTenThousandRowsAreKept() {
        // In memory.
        for (int i = 1; i <= 10001; ++i) {
            tape_->list().tapeRow(row(u'+', i, i, 2, i));
        }
        // 10001 rows go in, one more than the limit, so row 1 is dropped and the first one left
        // has the result 2.
        QCOMPARE(tape_->model().rows(), tapeRowLimit);
        QCOMPARE(std::get<TapeRow>(tape_->model().records().front()).result, 2);

        // On disk: read back, and compacted once the margin is used up.
        const std::size_t full = tapeRowLimit + TapeStore::compactMargin;
        // One row short of the point where the file is compacted.
        writeFile(tapePath(), fileText(rowsUpTo(static_cast<int>(full) - 1)));
        TTape& tape = freshTape();
        tape.ensureLoaded();
        QCOMPARE(tape.model().rows(), tapeRowLimit);
        // Of the results 1 to full - 1, the last tapeRowLimit are kept, so the first is (full - 1)
        // - tapeRowLimit + 1 = full - tapeRowLimit.
        QCOMPARE(std::get<TapeRow>(tape.model().records().front()).result,
                 static_cast<std::int32_t>(full - tapeRowLimit));
        // Loading has not shortened the file, as the margin is not used up. full * 2 is passed so
        // that rows beyond the tape's own limit are counted too.
        QCOMPARE(readTapeFile(readAll(tapePath()).toStdString(), full * 2).rows, full - 1);
        tape.list().tapeRow(plus); // the file is full now
        QCOMPARE(readTapeFile(readAll(tapePath()).toStdString(), full * 2).rows, full);
        // The file was full, so it is cut to the newest tapeRowLimit rows and this row comes after
        // them, which makes tapeRowLimit + 1.
        tape.list().tapeRow(minus);
        const TapeFileContents after = readTapeFile(readAll(tapePath()).toStdString(), full * 2);
        QCOMPARE(after.rows, tapeRowLimit + 1);
        // The row has been given a calculation number on its way to the tape, which `minus` does
        // not have, so it is cleared before comparing.
        TapeRow last = std::get<TapeRow>(after.records.back());
        last.calculation = 0;
        QCOMPARE(last, minus);

        // A file far longer than any tape (another program's?) is read too.
        writeFile(tapePath(), fileText(rowsUpTo(30000)));
        // Here loading alone shortens the file, down to exactly the limit, because it is already
        // past the margin.
        freshTape().ensureLoaded();
        QCOMPARE(tape_->model().rows(), tapeRowLimit);
        QCOMPARE(readTapeFile(readAll(tapePath()).toStdString(), full * 2).rows, tapeRowLimit);
    }

    // F2 on a row, a new amount, Enter: the calculation becomes what typing
    // that amount would have made, the result display included; the entry,
    // the pending operator, the rounding mode and the memory stay.
    void f2CorrectsAnEntryAsTypingItWould() {
        TForm1 form(QStringList{});
        form.tape().list().clock = [] {
            return at;
        };
        typeInto(form, "1日+ma2時37分+5時10分-1時7分-");
        // Taken after typing and before the correction, so any difference found later comes from
        // the correction.
        const Untouched before(form);
        form.tape().show();
        TTapeWindow* window = form.tape().window();
        QListView* list = window->list();
        QApplication::setActiveWindow(window);
        list->setFocus();
        // Index 0 is the row of 1日+ and index 1 the divider made by the all clear, so the row of
        // 2時37分 is at index 2.
        list->setCurrentIndex(list->model()->index(2, 0));
        QTest::keyClick(list, Qt::Key_F2);
        QLineEdit* editor = window->editor();
        QVERIFY(editor != nullptr && editor->isVisible());
        QCOMPARE(editor->text(), QStringLiteral("2時37分"));
        QCOMPARE(editor->accessibleName(), QStringLiteral("訂正する入力"));
        // Nothing is cleared first: typing has to replace the amount the editor opened with.
        typeText(editor, QStringLiteral("1時50分"));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(window->editor() == nullptr);

        // The expected rows come from typing the same calculation with the new amount. This checks
        // the results of the later rows as well, not just the edited one.
        const testing::Typed typed = testing::typeCalculation("[1時50分]+5時10分-1時7分-");
        QCOMPARE(lastCalculation(form.tape()), typed.rows);
        QCOMPARE(form.Edit1->text(), QString::fromStdU16String(typed.view.result));
        QVERIFY(Untouched(form) == before);
        const QModelIndex corrected = list->model()->index(2, 0);
        QVERIFY(corrected.data(TTapeModel::CorrectedRole).toBool());
        QCOMPARE(corrected.data(Qt::ToolTipRole).toString(),
                 QStringLiteral("訂正済み、元の入力 2時37分"));
        QCOMPARE(corrected.data(Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("訂正済み、元の入力 2時37分"));
        QVERIFY(corrected.data(Qt::DisplayRole).toString().contains(QStringLiteral("※1時50分")));
        // The results of later rows change too, but the mark is for the row whose entry was
        // edited.
        QVERIFY(!list->model()->index(3, 0).data(TTapeModel::CorrectedRole).toBool());
        // The file holds the corrected rows and the first entry.
        QCOMPARE(readTapeFile(readAll(tapePath()).toStdString()).records, recordsOf(form.tape()));
        // 2時37分 is 157 minutes: the file keeps the entry as typed and not the 150 it was rounded
        // to.
        QVERIFY(readAll(tapePath()).contains(" was=157 "));

        // Escape, and leaving the editor, change nothing.
        const std::vector<TapeRecord> now = recordsOf(form.tape());
        QTest::keyClick(list, Qt::Key_F2);
        typeText(window->editor(), QStringLiteral("9時"));
        QTest::keyClick(window->editor(), Qt::Key_Escape);
        QVERIFY(window->editor() == nullptr);
        QCOMPARE(recordsOf(form.tape()), now);

        // Text that is not an amount: the error box, and nothing changes.
        QTest::keyClick(list, Qt::Key_F2);
        typeText(window->editor(), QStringLiteral("9時間4"));
        answerBox(QStringLiteral("OK"));
        QTest::keyClick(window->editor(), Qt::Key_Return);
        QCOMPARE(recordsOf(form.tape()), now);
        QCOMPARE(form.Edit1->text(), QString::fromStdU16String(typed.view.result));
        // The error box had been the active window. With this one active again, the focus must be
        // back on the list, so that the next F2 reaches it.
        QApplication::setActiveWindow(window);
        QCOMPARE(QApplication::focusWidget(), list);

        // A calculation ended by all clear: its rows change, the result stays.
        typeInto(form, "a3時+");
        // The same row as before, now in a calculation that an all clear has ended and another has
        // followed.
        list->setCurrentIndex(list->model()->index(2, 0));
        QTest::keyClick(list, Qt::Key_F2);
        typeText(window->editor(), QStringLiteral("4:00"));
        QTest::keyClick(window->editor(), Qt::Key_Return);
        QCOMPARE(lastCalculation(form.tape()).size(), 1u);
        // Index 4 is the last row of the ended calculation, so the change of its first entry has
        // been carried through to its end.
        QCOMPARE(std::get<TapeRow>(recordsOf(form.tape())[4]).result,
                 testing::typeCalculation("[4:00]+5時10分-1時7分-").rows.back().result);
        // The display belongs to the calculation now open, 3時+, and a change in an older one must
        // not reach it.
        QCOMPARE(form.Edit1->text(), QStringLiteral("   0日   3時   0分  "));
    }

    // Delete takes a row out as if it had never been typed; Ctrl+Z puts
    // back each change in turn, back to the first.
    void deleteAndUndo() {
        TForm1 form(QStringList{});
        form.tape().list().clock = [] {
            return at;
        };
        typeInto(form, "2時37分+5時10分-1時7分-");
        form.tape().show();
        TTapeWindow* window = form.tape().window();
        QListView* list = window->list();
        QApplication::setActiveWindow(window);
        list->setFocus();
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Delete);
        const testing::Typed deleted = testing::typeCalculation("5時10分-1時7分-");
        QCOMPARE(lastCalculation(form.tape()), deleted.rows);
        QCOMPARE(form.Edit1->text(), QString::fromStdU16String(deleted.view.result));
        QCOMPARE(list->currentIndex().row(), 0);
        QCOMPARE(readTapeFile(readAll(tapePath()).toStdString()).records, recordsOf(form.tape()));

        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_F2);
        typeText(window->editor(), QStringLiteral("2h"));
        QTest::keyClick(window->editor(), Qt::Key_Return);
        QCOMPARE(lastCalculation(form.tape()), testing::typeCalculation("5時10分-[2h]-").rows);

        // Rows typed since follow the rows put back.
        typeInto(form, "30分=");
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
        const testing::Typed once = testing::typeCalculation("5時10分-1時7分-30分=");
        QCOMPARE(lastCalculation(form.tape()), once.rows);
        QCOMPARE(form.Edit1->text(), QString::fromStdU16String(once.view.result));
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
        const testing::Typed none = testing::typeCalculation("2時37分+5時10分-1時7分-30分=");
        QCOMPARE(lastCalculation(form.tape()), none.rows);
        QCOMPARE(form.Edit1->text(), QString::fromStdU16String(none.view.result));
        QCOMPARE(readTapeFile(readAll(tapePath()).toStdString()).records, recordsOf(form.tape()));
        // Nothing more to undo.
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(lastCalculation(form.tape()), none.rows);

        // The only row of a calculation: it goes, with its divider, and
        // comes back.
        typeInto(form, "a1時=a");
        const std::vector<TapeRecord> three = recordsOf(form.tape());
        list->setCurrentIndex(list->model()->index(list->model()->rowCount() - 2, 0));
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(list->model()->rowCount(), static_cast<int>(three.size()) - 2);
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(recordsOf(form.tape()), three);
        // Ctrl+Z wherever the keyboard is in the window; Delete on the
        // list only.
        QTest::keyClick(list, Qt::Key_Delete);
        const std::vector<TapeRecord> two = recordsOf(form.tape());
        QTest::keyClick(window->copyAllButton(), Qt::Key_Delete);
        QCOMPARE(recordsOf(form.tape()), two);
        QTest::keyClick(window->copyAllButton(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(recordsOf(form.tape()), three);
    }

    // Shift+F10, the menu key and the toolkit's own keyboard request open
    // the row menu at the centre of the current line, which stays current;
    // with no current line, at the list's centre, none made current.
    void keyboardOpensTheRowMenuAtTheCurrentLine() {
        TForm1 form(QStringList{});
        typeInto(form, "2時37分+5時10分-");
        form.tape().show();
        TTapeWindow* window = form.tape().window();
        QListView* list = window->list();
        QApplication::setActiveWindow(window);
        list->setFocus();
        QWidget* viewport = list->viewport();
        const auto menuAt = [&](const std::function<void()>& ask) {
            std::optional<QPoint> at;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    at = menu->pos();
                    menu->close();
                }
            });
            poll.start(5);
            ask();
            return at;
        };
        const std::function<void()> asks[] = {
            [&] { QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier); },
            [&] { QTest::keyClick(list, Qt::Key_Menu); },
            [&] {
                QContextMenuEvent request(QContextMenuEvent::Keyboard, {0, 0},
                                          list->mapToGlobal(QPoint(0, 0)));
                QApplication::sendEvent(list, &request);
            },
        };
        for (const auto& ask : asks) {
            const QModelIndex second = list->model()->index(1, 0);
            list->setCurrentIndex(second);
            const QRect r = list->visualRect(second);
            QCOMPARE(menuAt(ask), viewport->mapToGlobal(
                                      QPoint(r.x() + r.width() / 2, r.y() + r.height() / 2)));
            QCOMPARE(list->currentIndex(), second);
            list->setCurrentIndex({});
            QCOMPARE(menuAt(ask), viewport->mapToGlobal(
                                      QPoint(viewport->width() / 2, viewport->height() / 2)));
            QVERIFY(!list->currentIndex().isValid());
        }
    }

    // Enter or a double click on a row puts its result into the entry, as
    // 貼り付け does. The row's commands and their keys, as the menu shows them.
    void enterPutsAResultIntoTheEntry() {
        TForm1 form(QStringList{});
        typeInto(form, "2時37分+5時10分-");
        form.tape().show();
        TTapeWindow* window = form.tape().window();
        QListView* list = window->list();
        QApplication::setActiveWindow(window);
        list->setFocus();
        list->setCurrentIndex(list->model()->index(1, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(form.Edit2->text(), QStringLiteral("   1日   0時   0分  "));
        QVERIFY(form.calculator()->entflag());
        const QPoint first = list->visualRect(list->model()->index(0, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
        QCOMPARE(form.Edit2->text(), QStringLiteral("   0日   2時  30分  "));
        typeInto(form, "=");
        QCOMPARE(form.Edit1->text(), QStringLiteral("   0日   5時  15分  "));
    }

    // Rows kept by an older version load as they were and cannot be
    // corrected; the date shows on the first row of each day.
    void oldRowsAndDays() {
        // Has neither a time nor the input that the calculator records with a row.
        TapeRow old = plus;
        old.time.reset();
        TapeRow late = minus;
        // Five minutes past midnight on the following day, so it must start a new date on the
        // tape.
        late.time = TapeTime{2026, 12, 16, 0, 5, 0, 540};
        writeFile(tapePath(), fileText({old, TapeDivider{}, plus, equals, late}));
        TTape& tape = freshTape();
        tape.show();
        QAbstractItemModel* model = tape.window()->list()->model();
        QCOMPARE(model->index(0, 0).data(TTapeModel::TimeRole).toString(), QString());
        // The first row that has a time shows the date. The row after it, made the same day, shows
        // the time alone.
        QCOMPARE(model->index(2, 0).data(TTapeModel::TimeRole).toString(),
                 QStringLiteral("2026/12/15 14:03"));
        QCOMPARE(model->index(3, 0).data(TTapeModel::TimeRole).toString(), QStringLiteral("14:03"));
        QCOMPARE(model->index(4, 0).data(TTapeModel::TimeRole).toString(),
                 QStringLiteral("2026/12/16 00:05"));
        // Both ways of changing a row must refuse it with an exception, and the checks that follow
        // show that neither left a trace on the tape or something to undo.
        QVERIFY_THROWS_EXCEPTION(UncorrectableError, tape.keeper().correct(0, u"1時"));
        QVERIFY_THROWS_EXCEPTION(UncorrectableError, tape.keeper().removeRow(0));
        QCOMPARE(recordsOf(tape),
                 (std::vector<TapeRecord>{old, TapeDivider{}, plus, equals, late}));
        QVERIFY(!tape.keeper().canUndo());
    }

    void twoWindowsAppendingAtOnceKeepEveryRecentRow() {
        // Both start near the compaction point, so each replaces the file
        // while the other appends.
        const std::size_t full = tapeRowLimit + TapeStore::compactMargin;
        // Ten rows short of full, so the 3000 rows appended below reach the compaction point
        // early, and again later if the margin is small.
        writeFile(tapePath(), fileText(rowsUpTo(static_cast<int>(full) - 10)));
        const auto run = [](std::int32_t base) {
            // Each thread has its own store on the same folder, so the two meet only through the
            // lock and the files, as two windows do.
            TapeStore store(TapeStore::defaultDirectory());
            // Each call returns at once while the other holds the lock; a
            // window tries again later.
            while (!store.load()) {
                std::this_thread::yield();
            }
            for (std::int32_t i = 0; i < 1500; ++i) {
                while (!store.append(row(u'+', base + i, base + i, 2, base + i))) {
                    // A failed append must mean that the lock was held. Any other cause would make
                    // this loop run for ever, so it fails the test instead.
                    QVERIFY(store.busy());
                    std::this_thread::yield();
                }
            }
        };
        // The two bases tell the writers apart later: results from 1000000 belong to the first,
        // those from 2000000 to the second.
        std::thread first(run, 1000000);
        std::thread second(run, 2000000);
        // Both writers must have finished before the file is read, since this reading doesn't take
        // the lock.
        first.join();
        second.join();

        const TapeFileContents contents = readTapeFile(readAll(tapePath()).toStdString(), full * 3);
        QVERIFY(!contents.damaged);
        QVERIFY(!contents.tornTail);
        QVERIFY(contents.rows <= full + TapeStore::compactMargin);
        // The last thousand rows of each are all there, in their order.
        std::vector<std::int32_t> seen[2];
        for (const TapeRecord& record : contents.records) {
            // std::get throws on a divider. There are none here, as the starting rows have none
            // and the threads append rows alone.
            const std::int32_t v = std::get<TapeRow>(record).result;
            // Results below 1000000 are the rows the file started with, and they may have been
            // dropped by compaction.
            if (v >= 1000000) {
                // For example, 2000007 / 1000000 - 1 = 1 picks the second writer, and the
                // remainder 7 is its running number.
                seen[v / 1000000 - 1].push_back(v % 1000000);
            }
        }
        for (const std::vector<std::int32_t>& values : seen) {
            QVERIFY(values.size() >= 1000);
            QVERIFY(std::is_sorted(values.begin(), values.end()));
            QCOMPARE(values.back(), 1499);
            // The last number is 1499 and the one 999 places before it should be 500, a difference
            // of 999. A lost row in between would make it larger.
            QCOMPARE(static_cast<std::size_t>(values.back() - values[values.size() - 1000]),
                     std::size_t{999});
        }
    }
};

// The environment has to be complete before the application object exists, and the temporary
// folder is declared first so that it outlives the application and the tests.
int main(int argc, char** argv) {
    // Never the user's own tape or settings.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    // The rows of these tests are made at 14:03 in Japan; the tape shows
    // times in the zone of the clock.
    qputenv("TZ", "JST-9");
    // Makes the C library read TZ again. In the POSIX form the sign is reversed: JST-9 is nine
    // hours ahead of UTC, which matches the 540 minutes in `at`.
    tzset();
    TApplication app(argc, argv);
    // Built after the application, because widgets need one, and destroyed before it.
    TapeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tape_test.moc"
