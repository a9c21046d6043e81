// The window's extras under the offscreen platform: the context menu and
// its shortcuts, copy and paste through the clipboard, the settings dialog,
// the key list, the version box, the keypad tooltips and the settings file.
// The process gets its own XDG_CONFIG_HOME before anything reads settings,
// so each test writes the user's file exactly as it wants it.
#include "store/settings.h"
#include "window/application.h"
#include "window/contextmenu.h"
#include "window/form1.h"
#include "window/pasteguard.h"
#include "window/scaledialog.h"
#include "window/settingsdialog.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <sys/stat.h>
#include <utility>

using namespace Qt::StringLiterals;
using movrelta::AmountForm;
using movrelta::TForm1;
using movrelta::UserSettings;

namespace QTest {
// Qt Test calls this to print both sides of a failed QCOMPARE. It deletes the returned array
// itself, hence qstrdup and not a pointer into the temporary. Fields such as scaleUnit are not
// printed, so two settings that differ only there would print alike.
template <> char* toString(const UserSettings& s) {
    return qstrdup(QStringLiteral("{day %1, form %2, on top %3}")
                       .arg(s.dayMinutes)
                       .arg(int(s.copyForm))
                       .arg(s.alwaysOnTop)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

namespace {

// The padding is part of the text: each number is filled with blanks to four places, and two
// places at the end are kept for the sign. A negative amount puts " -" there, as in "   0日   2時
// 0分 -".
const QString zero = QStringLiteral("   0日   0時   0分  ");

// Reads the environment at each call, so the path is right only after main has set
// XDG_CONFIG_HOME.
QString settingsPath() {
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/movrelta/movrelta.ini");
}

// Writes the user's settings file. QSettings keeps files it has read and
// reads them again only when their size or time stamp changed, so every
// write gets a time stamp of its own.
void writeSettingsFile(const QByteArray& content) {
    // The counter lives as long as the process, so a time stamp is not repeated by a later test or
    // data row: the first write gets 00:00:01, the second 00:00:02.
    static int writes = 0;
    QDir().mkpath(QFileInfo(settingsPath()).path());
    QFile file(settingsPath());
    // A failed QVERIFY here returns from this helper only. The test is marked as failed, but its
    // own code goes on after the call.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    // The content is closed first, so that writing it cannot move the time stamp afterwards.
    // setFileTime needs an open file, and ReadWrite opens it without emptying it, as WriteOnly
    // would.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(++writes),
                             QFileDevice::FileModificationTime));
}

// A missing file and an empty one both give an empty array. A check that some key is absent
// therefore also holds when there is no file at all.
QByteArray readSettingsFile() {
    QFile file(settingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One running calculator window for the length of a test. Keys go to the application's focus
// widget, so the form has to be shown and made active first: without an active window there is no
// focus widget to send them to.
struct Window {
    Window() : form(QStringList()) {
        form.show();
        QApplication::setActiveWindow(&form);
    }
    movrelta::TContextMenu& extras() const { return form.contextMenu(); }
    // Null both before the menu is built and while it is hidden, so it answers "is our menu on the
    // screen". The search goes by object name, which keeps a text field's own menu from counting.
    QMenu* openMenu() const {
        auto* menu = form.findChild<QMenu*>(QStringLiteral("contextMenu"));
        return menu != nullptr && menu->isVisible() ? menu : nullptr;
    }
    // Finds a top-level item by its exact text, or gives null. Callers use the result directly, so
    // a renamed item must be renamed in the tests too. Tests call this without opening the menu
    // first, so asking for the menu has to be enough to have it built.
    QAction* action(const QString& text) const {
        for (QAction* a : extras().menu()->actions()) {
            if (a->text() == text) {
                return a;
            }
        }
        return nullptr;
    }
    // Takes object names separated by blanks and clicks them in that order. Empty parts are
    // skipped, so an empty string clicks nothing, as the "zero" row of copyAs needs. A click also
    // moves the focus to the button, on which ctrlCCopiesAfterTheTypedCode relies.
    void click(const QString& names) const {
        for (const QString& name : names.split(u' ', Qt::SkipEmptyParts)) {
            QTest::mouseClick(form.findChild<QPushButton*>(name), Qt::LeftButton);
        }
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    TForm1 form;
};

// Answers the next modal box, keeping its text.
struct ModalWatcher {
    // A modal box blocks its caller in an event loop of its own, so the answer has to be arranged
    // beforehand: create the watcher before the step that opens the box. The zero timer then fires
    // inside the box's loop, and accept() lets the blocked call return. It fires once, so one
    // watcher answers one box, and both texts stay empty if no box was active.
    ModalWatcher() {
        QTimer::singleShot(0, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                text = box->text();
                box->accept();
            }
        });
    }
    QString title;
    QString text;
};

} // namespace

// Qt Test runs these private slots in the order declared. A slot ending in _data fills the table
// for the test of the same name, which then runs once for each row. init and cleanup surround each
// row, so rows share neither settings file nor clipboard, and the tests build their own window or
// dialog.
class ContextMenuTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void builtOnFirstUse();
    void menuItems();
    void rightClickOpensMenu_data();
    void rightClickOpensMenu();
    void keysOpenMenu_data();
    void keysOpenMenu();
    void assistiveToolsOpenMenu();
    void copyAs_data();
    void copyAs();
    void ctrlCCopiesAfterTheTypedCode();
    void ctrlCAndCtrlVInUnitField();
    void unitFieldMenuWithoutClipboard_data();
    void unitFieldMenuWithoutClipboard();
    void paste_data();
    void paste();
    void unreadablePasteChangesNothing_data();
    void unreadablePasteChangesNothing();
    void pastedListAndMemoryKeys();
    void alwaysOnTop();
    void settingsDialogFields();
    void settingsDialogKeepsDayInRange_data();
    void settingsDialogKeepsDayInRange();
    void settingsDialogApplies();
    void settingsDialogCancel();
    void settingsRestoredAtStart();
    void damagedSettingsFile_data();
    void damagedSettingsFile();
    void specialSettingsFile_data();
    void specialSettingsFile();
    void settingsThatCannotBeSaved_data();
    void settingsThatCannotBeSaved();
    void settingsFileReplacedWhenSaved();
    void keyListNamesEveryShortcut();
    void aboutBox();
    void keypadTooltips_data();
    void keypadTooltips();
    void scaleDialogTabReachesTheSelectedRounding_data();
    void scaleDialogTabReachesTheSelectedRounding();
    void scaleDialogKeepsItsSizeForALongLine();
    void scaleDialogQuotesWhatWasTypedAsItIs_data();
    void scaleDialogQuotesWhatWasTypedAsItIs();
};

// Without a settings file the window starts from the defaults: a day of 465 minutes, the display's
// copy form, not on top. The clipboard is emptied so that text left by an earlier row cannot make
// a copy look successful.
void ContextMenuTest::init() {
    QFile::remove(settingsPath());
    QApplication::clipboard()->clear();
}

// Runs after a failed test as well, where a dialog may still be up. Left visible, it could keep
// the activation and take the keys meant for the next test's window.
void ContextMenuTest::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && qobject_cast<QDialog*>(w) != nullptr) {
            w->close();
        }
    }
}

void ContextMenuTest::builtOnFirstUse() {
    Window w;
    QVERIFY(w.form.findChildren<QMenu*>().isEmpty());
    QVERIFY(w.form.findChildren<QDialog*>().isEmpty());
    QVERIFY(!QFile::exists(settingsPath())); // reading creates nothing
    // The focus is put on a digit button because Shift+F10 in the unit field belongs to that field
    // and would not open this menu.
    w.form.button(movrelta::ui::ControlId(movrelta::ui::idBtn0 + 5))->setFocus();
    w.key(Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(w.openMenu() != nullptr);
}

void ContextMenuTest::menuItems() {
    Window w;
    w.extras().popup(w.form.mapToGlobal(QPoint(50, 150)));
    QMenu* menu = w.openMenu();
    QVERIFY(menu != nullptr);

    QStringList items;
    for (QAction* a : menu->actions()) {
        // Flattens an item to text, shortcut and marks, so one comparison covers order, keys,
        // separators, the checkable item and the submenu. An item without a shortcut keeps its
        // bar: "バージョン情報|". A submenu's owner shows as "形式を指定してコピー||▸".
        items << (a->isSeparator() ? QStringLiteral("-")
                                   : a->text() + u'|' + a->shortcut().toString() +
                                         (a->isCheckable() ? QStringLiteral("|check") : QString()) +
                                         (a->menu() != nullptr ? QStringLiteral("|▸") : QString()));
    }
    QCOMPARE(items, QStringList({
                        QStringLiteral("コピー|Ctrl+C"),
                        QStringLiteral("形式を指定してコピー||▸"),
                        QStringLiteral("貼り付け|Ctrl+V"),
                        QStringLiteral("-"),
                        QStringLiteral("メモリーに加算 (M+)|Ctrl+P"),
                        QStringLiteral("メモリーから減算 (M−)|Ctrl+Q"),
                        QStringLiteral("メモリーをクリア (MC)|Ctrl+L"),
                        QStringLiteral("-"),
                        QStringLiteral("常に手前に表示||check"),
                        QStringLiteral("設定…|Ctrl+,"),
                        QStringLiteral("-"),
                        QStringLiteral("テープ|Ctrl+T"),
                        QStringLiteral("結果の計算…|Ctrl+K"),
                        QStringLiteral("-"),
                        QStringLiteral("キー操作一覧|F1"),
                        QStringLiteral("バージョン情報|"),
                    }));
    QCOMPARE(w.action(QStringLiteral("形式を指定してコピー"))->menu()->actions().size(), 5);
}

void ContextMenuTest::rightClickOpensMenu_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("ours");

    // The points are in the target's own coordinates. "RadioGroup1/0" is no object name: the test
    // reads it as the first item of the rounding group.
    QTest::newRow("background") << "Form1" << QPoint(60, 150) << true;
    QTest::newRow("a label") << "Label2" << QPoint(5, 5) << true;
    QTest::newRow("a button") << "btn5" << QPoint(10, 10) << true;
    QTest::newRow("the rounding group") << "RadioGroup1" << QPoint(40, 90) << true;
    QTest::newRow("a rounding item") << "RadioGroup1/0" << QPoint(5, 5) << true;
    QTest::newRow("the unit field keeps its own menu") << "Edit3" << QPoint(5, 5) << false;
    QTest::newRow("the result display keeps its own menu") << "Edit1" << QPoint(5, 5) << false;
}

void ContextMenuTest::rightClickOpensMenu() {
    QFETCH(QString, target);
    QFETCH(QPoint, at);
    QFETCH(bool, ours);

    Window w;
    QWidget* widget = target == u"Form1"           ? &w.form
                      : target == u"RadioGroup1/0" ? w.form.RadioGroup1->item(0)
                                                   : w.form.findChild<QWidget*>(target);
    QVERIFY(widget != nullptr);
    const QString result = w.form.Edit1->text();
    // The event goes straight to the widget, with no mouse press before it. A widget that ignores
    // a context menu event passes it on to its parent, so a right click on a child can still reach
    // the form.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    QCOMPARE(w.openMenu() != nullptr, ours);
    if (ours) {
        // At the point, moved left only as far as the screen's edge needs.
        QMenu* menu = w.openMenu();
        QPoint expected = widget->mapToGlobal(at);
        const QRect screen = menu->screen()->availableGeometry();
        // QRect::right() is the last column inside the screen, one less than left plus width,
        // hence the + 1. On a screen 800 wide starting at 0, right() is 799, so a menu 300 wide
        // may start at 500 at the furthest.
        expected.setX(std::min(expected.x(), screen.right() + 1 - menu->width()));
        QCOMPARE(menu->pos(), expected);
    }
    // Opening a menu over a button must not press it: the result stays as it was.
    QCOMPARE(w.form.Edit1->text(), result);
}

void ContextMenuTest::keysOpenMenu_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("opens");

    const int shift = int(Qt::ShiftModifier);
    QTest::newRow("Shift+F10 on the rounding group")
        << "RadioGroup1" << int(Qt::Key_F10) << shift << true;
    QTest::newRow("Menu key on a button") << "btn5" << int(Qt::Key_Menu) << 0 << true;
    // These rows guard the limits of the shortcut: F10 needs Shift, and in the unit field the key
    // is left to the field.
    QTest::newRow("F10 alone") << "btn5" << int(Qt::Key_F10) << 0 << false;
    QTest::newRow("Shift+F10 in the unit field") << "Edit3" << int(Qt::Key_F10) << shift << false;
}

void ContextMenuTest::keysOpenMenu() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, opens);

    Window w;
    if (focus == u"RadioGroup1") {
        // In the rounding group the keyboard focus sits on a radio item and not on the box around
        // it, so the selected item is asked for.
        w.form.RadioGroup1->item(w.form.RadioGroup1->itemIndex())->setFocus();
    } else {
        w.form.findChild<QWidget*>(focus)->setFocus();
    }
    // Remembered before the key is sent, because the menu's place is measured from this widget and
    // the form must still name it as its focus widget while the menu is open.
    QWidget* focused = QApplication::focusWidget();
    w.key(static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w.openMenu() != nullptr, opens);
    if (opens) {
        // Beside the control that has the focus, which keeps it.
        QCOMPARE(w.openMenu()->pos(), focused->mapToGlobal(focused->rect().center()));
        QCOMPARE(w.form.focusWidget(), focused);
    }
    // Neither the key that opens the menu nor the one that does not may reach the calculator as
    // input.
    QCOMPARE(w.form.Edit2->text(), zero);
}

// Where no key can be sent (a screen reader, a Wayland session driven over
// AT-SPI), the window's accessible action opens the menu with its first
// item selected, and an item pressed through its own action runs and closes
// the menu as a click would.
void ContextMenuTest::assistiveToolsOpenMenu() {
    Window w;
    QAccessibleInterface* form = QAccessible::queryAccessibleInterface(&w.form);
    QVERIFY(form != nullptr && form->actionInterface() != nullptr);
    const QString showMenu = QAccessibleActionInterface::showMenuAction();
    QVERIFY(form->actionInterface()->actionNames().contains(showMenu));
    form->actionInterface()->doAction(showMenu);
    QMenu* menu = w.openMenu();
    QVERIFY(menu != nullptr);
    // A user who cannot point needs a starting place, so the first item is already active when the
    // menu opens this way.
    QCOMPARE(menu->activeAction(), menu->actions().constFirst());

    QAccessibleInterface* items = QAccessible::queryAccessibleInterface(menu);
    QAccessibleInterface* copy = nullptr;
    for (int i = 0; i < items->childCount(); ++i) {
        // Matches the start of the name, so anything a platform may append to it does no harm. The
        // item for choosing a form also contains コピー, but not at its start, and is passed over.
        if (items->child(i)->text(QAccessible::Name).startsWith(u"コピー")) {
            copy = items->child(i);
        }
    }
    QVERIFY(copy != nullptr);
    // Emptied just before the press, so the text found afterwards can only come from the item
    // pressed. It is the untouched result in the default form, padding included.
    QGuiApplication::clipboard()->clear();
    copy->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(QGuiApplication::clipboard()->text(), zero);
    QVERIFY(w.openMenu() == nullptr);
}

void ContextMenuTest::copyAs_data() {
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QStringList>("texts"); // dhm, compact, hours, hm, minutes

    QTest::newRow("zero") << "" << QStringList{zero, u"0日0時0分"_s, u"0.00"_s, u"0:00"_s, u"0"_s};
    // One day is 465 minutes by default, so with 30 more the amount is 495 minutes: 495 / 60 =
    // 8.25 hours, or 8:15.
    QTest::newRow("one day and a half hour")
        << "btn1 btnd btn3 btn0 btnm btnent"
        << QStringList{u"   1日   0時  30分  "_s, u"1日0時30分"_s, u"8.25"_s, u"8:15"_s, u"495"_s};
    // The buttons type 2:05 minus 4:07. With the 15-minute unit the first is rounded down to 2:00
    // and the second up to 4:15, which gives -2:15, or -135 minutes. The compact forms put the
    // sign in front, where the display has it at the end.
    QTest::newRow("negative") << "btn2 btnh btn5 btnm btnminus btn4 btnh btn7 btnm btnent"
                              << QStringList{u"   0日   2時  15分 -"_s, u"-0日2時15分"_s,
                                             u"-2.25"_s, u"-2:15"_s, u"-135"_s};
}

void ContextMenuTest::copyAs() {
    QFETCH(QString, buttons);
    QFETCH(QStringList, texts);

    Window w;
    w.click(buttons);
    w.extras().popup(w.form.mapToGlobal(QPoint(50, 150)));
    const QList<QAction*> items =
        w.action(QStringLiteral("形式を指定してコピー"))->menu()->actions();
    // Compared before the loop, because the loop uses the same index into the items, the texts and
    // the names. The order in all three is the one given beside the texts column.
    QCOMPARE(items.size(), texts.size());
    const QStringList names{u"表示のまま"_s, u"日時分"_s, u"10 進数の時間"_s, u"時:分"_s, u"分"_s};
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Each item shows its form's name and what it copies (the
        // display's own blanks left out).
        QCOMPARE(items.at(i)->text(), names.at(i) + u"   "_s + texts.at(i).trimmed());
        items.at(i)->trigger();
        QCOMPARE(QApplication::clipboard()->text(), texts.at(i));
    }
    QCOMPARE(texts.first(), w.form.Edit1->text());

    // コピー uses the default form, the display's unless chosen otherwise.
    w.action(QStringLiteral("コピー"))->trigger();
    // After the last item the clipboard holds plain minutes, so finding the display's text here
    // shows that コピー wrote it anew and does not simply repeat the form used last.
    QCOMPARE(QApplication::clipboard()->text(), w.form.Edit1->text());
    UserSettings settings = w.form.settings().current();
    settings.copyForm = AmountForm::hours;
    // The change is applied to the running window, whose menu already exists. コピー must therefore
    // look up the default form when it is triggered, not when the menu is built.
    w.form.settings().apply(settings);
    w.action(QStringLiteral("コピー"))->trigger();
    QCOMPARE(QApplication::clipboard()->text(), texts.at(2));
}

void ContextMenuTest::ctrlCCopiesAfterTheTypedCode() {
    Window w;
    w.click(QStringLiteral("btn2 btnh btnplus btn3"));
    // Ctrl+C still types code 3: the focus moves to the rounding group and
    // the calculator, which ignores the code, keeps the typed digit.
    QCOMPARE(w.form.focusWidget(),
             w.form.button(movrelta::ui::ControlId(movrelta::ui::idBtn0 + 3)));
    w.key(Qt::Key_C, Qt::ControlModifier);
    // What is copied is the result, 2 hours, and not the entry with its digit 3 still waiting for
    // a unit.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("   0日   2時   0分  "));
    QVERIFY(w.form.RadioGroup1->isAncestorOf(w.form.focusWidget()));
    QCOMPARE(w.form.Edit2->text(), QStringLiteral("   0日   0時   0分    3"));

    // Ctrl+V types code 22 the same way before it pastes.
    QApplication::clipboard()->setText(QStringLiteral("45分"));
    // The Ctrl+C above moved the focus to the rounding group. It has to start on a button again,
    // or the move caused by Ctrl+V could not be seen.
    w.form.button(movrelta::ui::ControlId(movrelta::ui::idBtn0 + 9))->setFocus();
    w.key(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(w.form.RadioGroup1->isAncestorOf(w.form.focusWidget()));
    // The pasted amount takes the place of the waiting digit 3, while the pending "+" stays.
    QCOMPARE(w.form.Edit2->text(), QStringLiteral("   0日   0時  45分  "));
    QCOMPARE(w.form.Label2->text(), QStringLiteral("+"));
}

// The field keeps the usual editing keys for itself. The result holds 1 day and the entry is zero
// at this point, so a copy or paste that went to the calculator instead would show: the clipboard
// would not hold "15", or the entry would change.
void ContextMenuTest::ctrlCAndCtrlVInUnitField() {
    Window w;
    w.click(QStringLiteral("btn1 btnd btnplus"));
    w.form.Edit3->setFocus();
    w.form.Edit3->selectAll();
    w.key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("15"));

    QApplication::clipboard()->setText(QStringLiteral("2時"));
    w.form.Edit3->selectAll();
    w.key(Qt::Key_V, Qt::ControlModifier);
    // The field takes the text as it stands, unit sign included: it is not read as an amount on
    // the way in.
    QCOMPARE(w.form.Edit3->text(), QStringLiteral("2時"));
    QCOMPARE(w.form.Edit2->text(), zero);
    QCOMPARE(w.form.focusWidget(), w.form.Edit3);

    // Shift+Insert pastes there too.
    QApplication::clipboard()->setText(QStringLiteral("30"));
    w.form.Edit3->selectAll();
    w.key(Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(w.form.Edit3->text(), QStringLiteral("30"));
    QCOMPARE(w.form.Edit2->text(), zero);
}

void ContextMenuTest::unitFieldMenuWithoutClipboard_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("state");

    QTest::newRow("unit field as it starts") << "Edit3"
                                             << "start";
    QTest::newRow("unit field, all selected") << "Edit3"
                                              << "all";
    QTest::newRow("unit field, part selected") << "Edit3"
                                               << "part";
    QTest::newRow("unit field, after typing") << "Edit3"
                                              << "typed";
    QTest::newRow("unit field, after an undo") << "Edit3"
                                               << "undone";
    QTest::newRow("unit field, empty") << "Edit3"
                                       << "empty";
    QTest::newRow("read-only display, all selected") << "Edit1"
                                                     << "all";
}

// The menu made without reading the clipboard (for an owner that does not
// answer) is Qt's own, item for item, with 貼り付け off: here the clipboard
// is empty, so Qt's has it off too.
void ContextMenuTest::unitFieldMenuWithoutClipboard() {
    QFETCH(QString, field);
    QFETCH(QString, state);
    Window w;
    QApplication::clipboard()->clear();
    auto* edit = w.form.findChild<QLineEdit*>(field);
    QVERIFY(edit != nullptr);
    if (state == u"all") {
        edit->selectAll();
    } else if (state == u"part") {
        // Selects one character from position 1, the "5" of "15".
        edit->setSelection(1, 1);
    } else if (state == u"typed" || state == u"undone") {
        // The cursor goes to the end first, so the field reads "150". Undoing that gives "15" back
        // and leaves a step to redo, which is the state in which the redo item must be enabled.
        edit->end(false);
        edit->insert(QStringLiteral("0"));
        if (state == u"undone") {
            edit->undo();
        }
    } else if (state == u"empty") {
        edit->clear();
    }
    // createStandardContextMenu hands its menu over to the caller, so a smart pointer owns it, and
    // the second menu is held the same way. Both are built from the field in the same state, with
    // nothing changed in between.
    const std::unique_ptr<QMenu> qt(edit->createStandardContextMenu());
    const std::unique_ptr<QMenu> ours(movrelta::editMenuWithoutPaste(*edit));
    const QList<QAction*> expected = qt->actions();
    const QList<QAction*> actual = ours->actions();
    // The count is compared first, since the loop below uses one index for both lists.
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        QCOMPARE(actual.at(i)->isSeparator(), expected.at(i)->isSeparator());
        QCOMPARE(actual.at(i)->text(), expected.at(i)->text());
        QCOMPARE(actual.at(i)->isEnabled(), expected.at(i)->isEnabled());
    }

    // Its items do what Qt's do.
    if (state == u"typed") {
        // Items are addressed by place, separators included: 0 is undo, 1 redo, 2 a separator and
        // 3 cut. A change in the order of the menu has to be followed here.
        actual.at(0)->trigger(); // 元に戻す
        QCOMPARE(edit->text(), QStringLiteral("15"));
    }
    // The read-only display is left out because Qt gives such a field no undo or cut items, so
    // place 3 would be something else.
    if (state == u"all" && !edit->isReadOnly()) {
        actual.at(3)->trigger(); // 切り取り
        QCOMPARE(edit->text(), QString());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("15"));
    }
}

void ContextMenuTest::paste_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("resultAfterPlus");

    // 1 day is in the result; "+" then rounds the pasted entry (round up
    // after the first operator, by 15 minutes).
    QTest::newRow("parts") << "2時30分"
                           << "   0日   2時  30分  "
                           << "   1日   2時  30分  ";
    QTest::newRow("minutes rounded when used") << "37分"
                                               << "   0日   0時  37分  "
                                               << "   1日   0時  45分  ";
    // 7:45 is 465 minutes, exactly one day by default, so the entry shows it as 1 day.
    QTest::newRow("hours and minutes, blanks around") << "  7:45\n"
                                                      << "   1日   0時   0分  "
                                                      << "   2日   0時   0分  ";
    QTest::newRow("decimal hours, full width") << "０．５ｈ"
                                               << "   0日   0時  30分  "
                                               << "   1日   0時  30分  ";
    QTest::newRow("negative") << "-1日"
                              << "   1日   0時   0分 -"
                              << "   0日   0時   0分  ";
    // The sign at the end of the display text has to be read back too: 465 - 120 = 345 minutes,
    // which is 5:45.
    QTest::newRow("the display text, as the default copy holds it") << "   0日   2時   0分 -"
                                                                    << "   0日   2時   0分 -"
                                                                    << "   0日   5時  45分  ";
}

void ContextMenuTest::paste() {
    QFETCH(QString, clipboard);
    QFETCH(QString, entry);
    QFETCH(QString, resultAfterPlus);

    Window w;
    w.click(QStringLiteral("btn1 btnd btnplus"));
    QApplication::clipboard()->setText(clipboard);
    w.action(QStringLiteral("貼り付け"))->trigger();
    QCOMPARE(w.form.Edit2->text(), entry);
    w.click(QStringLiteral("btnplus"));
    QCOMPARE(w.form.Edit1->text(), resultAfterPlus);
}

void ContextMenuTest::unreadablePasteChangesNothing_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("message");

    const auto unreadable = [](const QString& quoted) {
        return QStringLiteral("'%1' は時間として読めません.").arg(quoted);
    };
    QTest::newRow("words, from the menu") << "abc" << false << unreadable(QStringLiteral("abc"));
    QTest::newRow("words, by Ctrl+V") << "abc" << true << unreadable(QStringLiteral("abc"));
    QTest::newRow("empty clipboard")
        << "" << true << QStringLiteral("クリップボードに文字列がありません.");
    QTest::newRow("beyond 32 bits")
        << "99999999999分" << false << unreadable(QStringLiteral("99999999999分"));

    // Long texts: the message quotes their start, and the paste returns at
    // once (the text is refused before it is even copied).
    const QString start = QStringLiteral("2024-05-01 12:00:01 ");
    // Builds a text of the wanted size from whole pieces. The division is exact for the sizes
    // used: the log line has 20 characters and "7:45\n" has 5, so 10,000,000 characters are
    // 2,000,000 lines.
    const auto repeated = [](const QString& piece, qsizetype size) {
        return piece.repeated(size / piece.size());
    };
    const QString lines = repeated(QStringLiteral("7:45\n"), 10'000'000);
    for (const auto& [name, text] :
         {std::pair{"100 KB log", repeated(start, 100'000)},
          std::pair{"1 MB log", repeated(start, 1'000'000)},
          std::pair{"10 MB log", repeated(start, 10'000'000)},
          std::pair{"10 MB valid amount",
                    QString(10'000'000, QLatin1Char('0')) + QStringLiteral("1時")}}) {
        // Only the first 40 characters are quoted, then an ellipsis. For the logs that is the
        // 20-character line twice.
        QTest::newRow(name) << text << true << unreadable(text.left(40) + QStringLiteral("…"));
    }
    // A list: refused whole, for its size before it is read, or for the
    // first row that cannot be read.
    QTest::newRow("10 MB of short lines")
        << lines << true << QStringLiteral("貼り付けられる表は 64 KiB までです.");
    // 1,001 lines of 5 characters are about 5 KB, well under the size limit, so it is the row
    // limit that refuses them, one row past what is allowed. The row count in the message has a
    // thousands separator.
    QTest::newRow("1,001 rows") << QStringLiteral("7:45\n").repeated(1001) << false
                                << QStringLiteral("貼り付けられる表は 1,000 行までです.");
    // Rows are counted from 1, and a single bad one refuses the list: neither the good row before
    // it nor the one after it is added.
    QTest::newRow("a list with a bad row")
        << QStringLiteral("1:30\n7,5\n2:30") << true
        << QStringLiteral("2 行目 '7,5' は時間として読めません.");
}

void ContextMenuTest::unreadablePasteChangesNothing() {
    QFETCH(QString, clipboard);
    QFETCH(bool, byKey);
    QFETCH(QString, message);

    Window w;
    // Leaves an entry half typed on purpose: 2 hours, and a 7 that has no unit yet. That waiting
    // digit is the state most easily lost when a paste fails.
    w.click(QStringLiteral("btn1 btnd btnplus btn2 btnh btn7"));
    const QString result = w.form.Edit1->text();
    const QString entry = w.form.Edit2->text();
    QApplication::clipboard()->setText(clipboard);

    // Made before the paste, which does not return until its message box has been answered.
    ModalWatcher box;
    if (byKey) {
        w.key(Qt::Key_V, Qt::ControlModifier);
    } else {
        w.action(QStringLiteral("貼り付け"))->trigger();
    }
    QCOMPARE(box.title, QStringLiteral("Movrelta"));
    QCOMPARE(box.text, message);
    QCOMPARE(w.form.Edit1->text(), result);
    QCOMPARE(w.form.Edit2->text(), entry);

    // The digits typed before are still there for the next key.
    w.click(QStringLiteral("btnm btnent"));
    // The kept 7 becomes minutes, so the entry is 2:07, which is rounded up to 2:15 and added to
    // the day.
    QCOMPARE(w.form.Edit1->text(), QStringLiteral("   1日   2時  15分  "));
}

// A list pasted by Ctrl+V is added with the pending operator; Ctrl+P,
// Ctrl+Q and Ctrl+L work the memory and its mark, the displays untouched.
void ContextMenuTest::pastedListAndMemoryKeys() {
    Window w;
    w.click(QStringLiteral("btn5 btnh btnminus"));
    // The first row is a heading and adds nothing. The second is a start and an end, 19:30 - 18:00
    // = 1:30, and the third a plain amount of 1:30. The pending minus takes their sum from 5:00,
    // which leaves 2:00.
    QApplication::clipboard()->setText(QStringLiteral("開始\t終了\n18:00\t19:30\n1:30\n"));
    w.key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.form.Edit1->text(), QStringLiteral("   0日   2時   0分  "));
    QCOMPARE(w.form.Edit2->text(), QStringLiteral("   0日   0時   0分  "));
    QCOMPARE(w.form.Label2->text(), QStringLiteral("-"));

    const QString result = w.form.Edit1->text();
    // The mark follows the memory's value. Adding the result of 2:00 shows "M", taking it away
    // again gives zero and no mark, taking it away once more gives -2:00 and the mark returns, and
    // Ctrl+L clears it.
    for (const auto& [key, memory] : {std::pair{Qt::Key_P, "M"}, std::pair{Qt::Key_Q, ""},
                                      std::pair{Qt::Key_Q, "M"}, std::pair{Qt::Key_L, ""}}) {
        w.key(key, Qt::ControlModifier);
        QCOMPARE(w.form.Label1->text(), QString::fromUtf8(memory));
    }
    QCOMPARE(w.form.Edit1->text(), result);
    QCOMPARE(w.form.Label2->text(), QStringLiteral("-"));
    w.action(QStringLiteral("メモリーに加算 (M+)"))->trigger();
    QCOMPARE(w.form.Label1->text(), QStringLiteral("M"));
}

void ContextMenuTest::alwaysOnTop() {
    Window w;
    QVERIFY(!w.form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    w.extras().popup(w.form.mapToGlobal(QPoint(50, 150)));
    QAction* onTop = w.action(QStringLiteral("常に手前に表示"));
    QVERIFY(!onTop->isChecked());
    // Changing the window flags makes Qt hide the window, and it has to be shown again. The checks
    // that follow make sure that the user sees it stay visible and in place.
    const QPoint position = w.form.pos();

    onTop->trigger();
    QVERIFY(w.form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The widget's flags alone would not prove it: the window handle must carry the flag as well.
    QVERIFY(w.form.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w.form.isVisible());
    QCOMPARE(w.form.pos(), position);
    QVERIFY(w.form.settings().current().alwaysOnTop);
    // The change is in the file as soon as the item is triggered, without waiting for the window
    // to close.
    QVERIFY(readSettingsFile().contains("alwaysOnTop=true"));

    onTop->trigger();
    QVERIFY(!w.form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!w.form.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    // Back at its default, the setting leaves the file.
    QVERIFY(!readSettingsFile().contains("alwaysOnTop"));
    QVERIFY(!w.form.settings().current().alwaysOnTop);
}

void ContextMenuTest::settingsDialogFields() {
    Window w;
    w.key(Qt::Key_Comma, Qt::ControlModifier);
    movrelta::TSettingsDialog* dialog = w.extras().settingsDialog();
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("設定"));
    QCOMPARE(dialog->dayHours->value(), 7);
    QCOMPARE(dialog->dayMinutes->value(), 45);
    QCOMPARE(dialog->copyForm->count(), 5);
    QCOMPARE(dialog->copyForm->currentIndex(), 0);
    QVERIFY(!dialog->alwaysOnTop->isChecked());

    // Every field has a name for assistive tools and is reached by Tab.
    QList<QWidget*> fields{dialog->dayHours, dialog->dayMinutes, dialog->copyForm,
                           dialog->alwaysOnTop};
    for (QWidget* field : fields) {
        QVERIFY2(!QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name).isEmpty(),
                 qPrintable(field->objectName()));
        QVERIFY(field->focusPolicy() & Qt::TabFocus);
    }
    // The Tab key is sent to the application's focus widget, which lies in the dialog only once
    // the dialog is the active window.
    QApplication::setActiveWindow(dialog);
    dialog->dayHours->setFocus();
    for (QWidget* next :
         {static_cast<QWidget*>(dialog->dayMinutes), static_cast<QWidget*>(dialog->copyForm),
          static_cast<QWidget*>(dialog->alwaysOnTop)}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QVERIFY(dialog->buttons->button(QDialogButtonBox::Ok) != nullptr);
    // The standard button's text comes from Qt's translations, so this also shows that the
    // Japanese ones are in use.
    QCOMPARE(dialog->buttons->button(QDialogButtonBox::Cancel)->text(),
             QStringLiteral("キャンセル"));

    // A second Ctrl+, brings the same dialog forward.
    w.key(Qt::Key_Comma, Qt::ControlModifier);
    QCOMPARE(w.form.findChildren<movrelta::TSettingsDialog*>().size(), 1);
}

void ContextMenuTest::settingsDialogKeepsDayInRange_data() {
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("day");

    // The fields' rules are the shared ones (tests/ui); here, that the
    // dialog's boxes follow them.
    QTest::newRow("24 hours leave no minutes") << 24 << 30 << 1440;
    QTest::newRow("0 hours leave at least a minute") << 0 << 0 << 1;
}

void ContextMenuTest::settingsDialogKeepsDayInRange() {
    QFETCH(int, hours);
    QFETCH(int, minutes);
    QFETCH(int, day);

    // The dialog is built on its own, with default settings and no parent, so neither a calculator
    // nor a settings file takes part.
    movrelta::TSettingsDialog dialog(movrelta::ui::SettingsDialogModel(UserSettings{}, true),
                                     nullptr);
    // The hours go first, so the minutes are entered under the rule those hours set. After 24
    // hours the 30 minutes do not count, and the day stays at 24 * 60 = 1440.
    dialog.dayHours->setValue(hours);
    dialog.dayMinutes->setValue(minutes);
    QCOMPARE(dialog.settings().dayMinutes, day);
}

void ContextMenuTest::settingsDialogApplies() {
    Window w;
    // 1 day = 465 minutes in the result, and 1 day typed into the entry.
    w.click(QStringLiteral("btn1 btnd btnplus btn1 btnd"));
    w.key(Qt::Key_Comma, Qt::ControlModifier);
    movrelta::TSettingsDialog* dialog = w.extras().settingsDialog();
    QVERIFY(dialog != nullptr);
    dialog->dayHours->setValue(8);
    dialog->dayMinutes->setValue(0);
    // Chosen by the form stored with the entry and not by its place, so reordering the list does
    // not break the test.
    dialog->copyForm->setCurrentIndex(dialog->copyForm->findData(int(AmountForm::hm)));
    dialog->alwaysOnTop->setChecked(true);
    QTest::mouseClick(dialog->buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // Either the dialog is gone or it is merely hidden. The null check comes first, so the pointer
    // is used only while the dialog is still known to the menu.
    QVERIFY(w.extras().settingsDialog() == nullptr || !dialog->isVisible());

    // Both displays are drawn again with the new day: the result keeps its
    // minutes, the entry its parts.
    QCOMPARE(w.form.calculator()->dayMinutes(), 480);
    // 465 minutes are less than the new day of 480 and so show as 7:45. The entry was typed as "1
    // day" and now means 480 minutes. Their sum is 945 = 480 + 465, shown as 1 day 7:45 and copied
    // as 15:45.
    QCOMPARE(w.form.Edit1->text(), QStringLiteral("   0日   7時  45分  "));
    QCOMPARE(w.form.Edit2->text(), QStringLiteral("   1日   0時   0分"));
    w.click(QStringLiteral("btnent"));
    QCOMPARE(w.form.Edit1->text(), QStringLiteral("   1日   7時  45分  "));
    w.key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("15:45"));
    QVERIFY(w.form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Read back from the disk and not from the window, so this proves that the values were saved.
    // Fields not named in the expected settings stand at their defaults.
    QCOMPARE(movrelta::readUserSettingsFile(settingsPath().toStdString()),
             (UserSettings{480, AmountForm::hm, true}));
}

void ContextMenuTest::settingsDialogCancel() {
    Window w;
    w.extras().showSettings();
    movrelta::TSettingsDialog* dialog = w.extras().settingsDialog();
    // Both fields are changed before Cancel, so the checks below would notice if a change were
    // applied while the user edits.
    dialog->dayHours->setValue(3);
    dialog->alwaysOnTop->setChecked(true);
    QTest::mouseClick(dialog->buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    QCOMPARE(w.form.calculator()->dayMinutes(), 465);
    QVERIFY(!w.form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Cancel writes nothing, not even a file of defaults.
    QVERIFY(!QFile::exists(settingsPath()));
}

void ContextMenuTest::settingsRestoredAtStart() {
    // The temporary window is destroyed at the end of this statement, before the file is written.
    // Its place is the one a start without settings gives, for comparison below.
    const QPoint centred = Window().form.pos();
    // unit and mode are extra keys with values unlike the start values. They show that the
    // rounding unit and rule do not come from the file.
    writeSettingsFile("[General]\ndayMinutes=480\ncopyForm=minutes\nalwaysOnTop=true\n"
                      "unit=30\nmode=2\n");
    Window w;
    QCOMPARE(w.form.settings().current(), (UserSettings{480, AmountForm::minutes, true}));
    QCOMPARE(w.form.calculator()->dayMinutes(), 480);
    QVERIFY(w.form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // What every start fixes is not taken from the file.
    QCOMPARE(w.form.pos(), centred);
    QCOMPARE(w.form.Edit3->text(), QStringLiteral("15"));
    QCOMPARE(w.form.RadioGroup1->itemIndex(), 0);
    QCOMPARE(w.form.Edit1->text(), zero);
    QCOMPARE(w.form.Edit2->text(), zero);

    w.click(QStringLiteral("btn1 btnd btnent"));
    QCOMPARE(w.form.Edit1->text(), QStringLiteral("   1日   0時   0分  "));
    w.key(Qt::Key_C, Qt::ControlModifier);
    // One typed day is worth the restored 480 minutes, and the restored copy form writes it as
    // plain minutes.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("480"));
}

void ContextMenuTest::damagedSettingsFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("form");
    QTest::addColumn<bool>("onTop");

    const int dhm = int(AmountForm::dhm);
    QTest::newRow("empty") << QByteArray() << 465 << dhm << false;
    // The length is passed because the data contains a zero byte, at which a plain C string would
    // end.
    QTest::newRow("binary junk") << QByteArray("\xff\xfe\x00\x01[\x80=\n=", 10) << 465 << dhm
                                 << false;
    QTest::newRow("day 0") << QByteArray("dayMinutes=0") << 465 << dhm << false;
    // The day may be 1 to 1440 minutes. This row and "day 0" lie just outside, and "limits are
    // kept" below sits on the upper end. A value outside falls back to 465 and is not moved to the
    // nearest limit.
    QTest::newRow("day 1441") << QByteArray("dayMinutes=1441") << 465 << dhm << false;
    QTest::newRow("day negative") << QByteArray("dayMinutes=-480") << 465 << dhm << false;
    // 0x1e0 is 480, a valid day if hexadecimal were accepted, so the row shows that the spelling
    // alone refuses it.
    QTest::newRow("day in hex") << QByteArray("dayMinutes=0x1e0") << 465 << dhm << false;
    // This is 2 to the power of 32 plus 480. Cut to 32 bits it would pass for a valid 480.
    QTest::newRow("day beyond 32 bits")
        << QByteArray("dayMinutes=4294967776") << 465 << dhm << false;
    QTest::newRow("day as a list") << QByteArray("dayMinutes=480, 480") << 465 << dhm << false;
    QTest::newRow("day as bytes") << QByteArray("dayMinutes=@ByteArray(480)") << 465 << dhm
                                  << false;
    QTest::newRow("a serialised variant of no known type")
        << QByteArray("dayMinutes=@Variant(\\0\\0\\x7f\\xff\\0)") << 465 << dhm << false;
    // Decoded, this list would ask for 26 GB: the file is not read at all.
    const QByteArray hugeList("dayMinutes=420\nx=@Variant(\\0\\0\\0\\t2\\0\\0\\0\\0\\0\\0\\x37)\n");
    QTest::newRow("a stored value that asks for gigabytes") << hugeList << 465 << dhm << false;
    // \x40 is the escape for "@", so a search for the literal characters "=@" would miss this
    // spelling of the same value.
    QTest::newRow("the same, spelt with an escape")
        << QByteArray(hugeList).replace("=@", "=\\x40") << 465 << dhm << false;
    // The day of 420 at the top is valid, yet 465 is expected: a file of this size is refused
    // whole, not read up to some point.
    QTest::newRow("larger than any file of ours")
        << QByteArray("dayMinutes=420\n") + QByteArray(70000, '#') << 465 << dhm << false;
    QTest::newRow("limits are kept")
        << QByteArray("dayMinutes=1440\nalwaysOnTop=false") << 1440 << dhm << false;
    QTest::newRow("unknown form") << QByteArray("copyForm=HOURS") << 465 << dhm << false;
    // Only the setting's own spelling counts, so a 1 does not switch it on.
    QTest::newRow("on top spelt otherwise") << QByteArray("alwaysOnTop=1") << 465 << dhm << false;
    // Each value is judged by itself: the unreadable day falls back to 465, while the copy form
    // and the on-top setting next to it are kept.
    QTest::newRow("one bad value keeps the good ones")
        << QByteArray("[General]\ndayMinutes=abc\ncopyForm=hm\nalwaysOnTop=true\n") << 465
        << int(AmountForm::hm) << true;
    QTest::newRow("a broken section after good lines")
        << QByteArray("[General]\ndayMinutes=420\n[broken\n=\n") << 420 << dhm << false;
}

void ContextMenuTest::damagedSettingsFile() {
    QFETCH(QByteArray, content);
    QFETCH(int, day);
    QFETCH(int, form);
    QFETCH(bool, onTop);

    writeSettingsFile(content);
    Window w;
    QCOMPARE(w.form.settings().current(), (UserSettings{day, AmountForm(form), onTop}));
    QCOMPARE(w.form.calculator()->dayMinutes(), day);
    QCOMPARE(w.form.Edit1->text(), zero);
}

void ContextMenuTest::specialSettingsFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("pipe") << u"pipe"_s;
    QTest::newRow("link to /dev/zero") << u"zero"_s;
    QTest::newRow("folder") << u"folder"_s;
}

// A settings file that is no regular file is not read: the window appears
// at once with the defaults.
void ContextMenuTest::specialSettingsFile() {
    QFETCH(QString, kind);
    QDir().mkpath(QFileInfo(settingsPath()).path());
    const QByteArray path = QFile::encodeName(settingsPath());
    if (kind == u"pipe"_s) {
        // Opening a pipe for reading normally waits until somebody opens it for writing, and
        // nobody does here. Reading /dev/zero would never reach an end. Either would hold up the
        // window, which is what the time limit below watches for.
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (kind == u"zero"_s) {
        QVERIFY(QFile::link(u"/dev/zero"_s, settingsPath()));
    } else {
        QDir().mkpath(settingsPath());
    }
    QElapsedTimer timer;
    timer.start();
    {
        Window w;
        QVERIFY(timer.elapsed() < 2000);
        QCOMPARE(w.form.settings().current(), UserSettings{});
    }
    // Removes the pipe or the link; for a link that is the link itself and not its target. A
    // folder needs the next line, since init removes plain files only and would leave it to the
    // next test.
    QFile::remove(settingsPath());
    QDir(settingsPath()).removeRecursively();
}

void ContextMenuTest::settingsThatCannotBeSaved_data() {
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only folder") << u"folder"_s << u"書き込みの許可がありません"_s;
    QTest::newRow("read-only file") << u"file"_s << u"書き込みの許可がありません"_s;
    QTest::newRow("folder is a file")
        << u"folder file"_s << u"フォルダーの代わりにファイルがあります"_s;
    QTest::newRow("ini is a folder") << u"ini folder"_s << u"通常のファイルではありません"_s;
}

// The user is told at once, with the file and the reason, and the change
// holds for this run.
void ContextMenuTest::settingsThatCannotBeSaved() {
    QFETCH(QString, setUp);
    QFETCH(QString, reason);
    const QString folder = QFileInfo(settingsPath()).path();
    QDir().mkpath(folder);
    if (setUp == u"folder"_s) {
        // The folder can still be entered and listed, but no file can be created in it.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    } else if (setUp == u"file"_s) {
        writeSettingsFile("[General]\nkeepTape=true\n");
        QFile::setPermissions(settingsPath(), QFileDevice::ReadOwner);
    } else if (setUp == u"folder file"_s) {
        // Puts a plain file where the settings folder belongs, so there is no folder left to write
        // into.
        QDir(folder).removeRecursively();
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        QDir().mkpath(settingsPath());
    }
    {
        Window w;
        // Created after the window and before the change, so that it answers the box this change
        // raises.
        ModalWatcher watcher;
        w.action(u"常に手前に表示"_s)->trigger();
        // The failed save does not undo the change: the window stays on top while the message
        // explains that nothing was stored.
        QVERIFY(w.form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(watcher.title, u"Movrelta"_s);
        QCOMPARE(watcher.text,
                 u"設定を保存できません: %1 (%2)。この設定は電卓を閉じるまで有効です."_s.arg(
                     QDir::toNativeSeparators(settingsPath()), reason));
    }
    // The folder's write permission comes back first, since nothing in it could be deleted without
    // it. The next line removes only a plain file, which is the case where a file took the
    // folder's place. The last one clears a folder standing where the settings file belongs.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(settingsPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(folder);
    QDir(settingsPath()).removeRecursively();
}

void ContextMenuTest::settingsFileReplacedWhenSaved() {
    // A damaged file is replaced by a good one at the next change, which
    // holds what was read of it and nothing else.
    const std::pair<QByteArray, UserSettings> damaged[] = {
        {QByteArray("[General\ndayMinutes=\x01\x02\n"), {465, AmountForm::dhm, true}},
        {QByteArray("dayMinutes=480\nx=@Variant(\\0\\0\\0\\t2\\0\\0\\0\\0\\0\\0\\x37)\n"),
         {465, AmountForm::dhm, true}},
        // QSettings would write this stray key back with "@" and "\".
        {QByteArray("dayMinutes=1440\nstray\0=\xf6\x8c\0\n", 27), {1440, AmountForm::dhm, true}},
    };
    for (const auto& [content, saved] : damaged) {
        writeSettingsFile(content);
        Window w;
        // Any change would do: it is what makes the window write the file. It also explains why
        // the saved settings above have the on-top value true.
        w.extras().setAlwaysOnTop(true);
        QCOMPARE(movrelta::readUserSettingsFile(settingsPath().toStdString()), saved);
        // Reading the settings back would not reveal leftovers, as unknown keys are ignored. The
        // raw bytes are searched instead.
        QVERIFY(!readSettingsFile().contains("x="));
        QVERIFY(!readSettingsFile().contains("stray"));
    }
}

void ContextMenuTest::keyListNamesEveryShortcut() {
    Window w;
    w.key(Qt::Key_F1);
    QDialog* list = w.extras().keyList();
    QVERIFY(list != nullptr);
    QVERIFY(list->isVisible());
    QCOMPARE(list->windowTitle(), QStringLiteral("キー操作一覧"));
    auto* table = list->findChild<QTableWidget*>();
    QVERIFY(table != nullptr);
    QStringList keys;
    for (int row = 0; row < table->rowCount(); ++row) {
        keys << table->item(row, 0)->text();
        QVERIFY(!table->item(row, 1)->text().isEmpty());
    }
    const QString all = keys.join(u'\n');

    // The wanted shortcuts are taken from the menu itself, so an item added there with a shortcut
    // fails this test until the list names it too. The keys added below belong to the keypad and
    // the window and have no menu item to be taken from.
    QStringList wanted;
    for (QAction* action : w.extras().menu()->actions()) {
        if (!action->shortcut().isEmpty()) {
            wanted << action->shortcut().toString();
        }
    }
    wanted << u"Shift+F10"_s << u"Backspace"_s << u"Enter"_s << u"Tab"_s << u"a"_s << u"c"_s
           << u"m"_s << u"r"_s << u"+"_s << u"-"_s << u"."_s;
    for (const QString& key : wanted) {
        QVERIFY2(all.contains(key), qPrintable(key));
    }
}

void ContextMenuTest::aboutBox() {
    Window w;
    w.action(QStringLiteral("バージョン情報"))->trigger();
    QMessageBox* box = w.extras().aboutBox();
    QVERIFY(box != nullptr);
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowTitle(), QStringLiteral("バージョン情報"));
    // Both parts of the box are searched as one text, so a line may move from one to the other.
    const QString text = box->text() + u'\n' + box->informativeText();
    for (const QString& part : {QStringLiteral("Movrelta"), QStringLiteral("1.0.0.0"),
                                QStringLiteral("MIT"), QStringLiteral("Movrelta 開発チーム")}) {
        QVERIFY2(text.contains(part), qPrintable(part));
    }
}

void ContextMenuTest::keypadTooltips_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tooltip");

    // The tooltip names the key that does the same as the button, as it is typed: the AC button
    // answers to "a". A button without a key says so.
    QTest::newRow("digit") << "btn7"
                           << "7";
    QTest::newRow("equals") << "btnent"
                            << "Enter";
    QTest::newRow("BS") << "Button3"
                        << "Backspace";
    QTest::newRow("AC") << "btnac"
                        << "a";
    QTest::newRow("C") << "btnc"
                       << "c";
    QTest::newRow("M") << "Button1"
                       << "m";
    QTest::newRow("R") << "Button2"
                       << "r";
    QTest::newRow("point") << "btndot"
                           << ".";
    QTest::newRow("minus") << "btnminus"
                           << "-";
    QTest::newRow("day, no key of its own") << "btnd"
                                            << "キーなし";
}

void ContextMenuTest::keypadTooltips() {
    QFETCH(QString, button);
    QFETCH(QString, tooltip);

    Window w;
    QCOMPARE(w.form.findChild<QPushButton*>(button)->toolTip(), tooltip);
}

void ContextMenuTest::scaleDialogTabReachesTheSelectedRounding_data() {
    // The roundings by their place in the dialog: 切り捨て, 四捨五入, 切り上げ.
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("arrow");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("line");

    // 60:29 to the hour.
    QTest::newRow("四捨五入, Left to 切り捨て")
        << 1 << int(Qt::Key_Left) << 0 << u"60時間29分 → 60時間0分（7日5時45分）"_s;
    QTest::newRow("四捨五入, Right to 切り上げ")
        << 1 << int(Qt::Key_Right) << 2 << u"60時間29分 → 61時間0分（7日6時45分）"_s;
    QTest::newRow("切り上げ, Left to 四捨五入")
        << 2 << int(Qt::Key_Left) << 1 << u"60時間29分 → 60時間0分（7日5時45分）"_s;
}

// Tab from the unit field reaches the rounding the dialog opened with, as
// in the window's own group, and an arrow key selects the next one.
void ContextMenuTest::scaleDialogTabReachesTheSelectedRounding() {
    QFETCH(int, kept);
    QFETCH(int, arrow);
    QFETCH(int, chosen);
    QFETCH(QString, line);

    UserSettings settings;
    // The model's list of roundings and the dialog's radio buttons have the same order, so one
    // index serves both.
    settings.scaleRounding = movrelta::ui::ScaleDialogModel::modes[std::size_t(kept)];
    settings.scaleUnit = 60;
    movrelta::TScaleDialog dialog(movrelta::ui::ScaleDialogModel(3629, 465, settings), nullptr);
    dialog.show();
    // Needed for the key presses below, which go to the focus widget of the active window.
    QApplication::setActiveWindow(&dialog);
    dialog.unit->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.modes[std::size_t(kept)]);
    // In a radio group an arrow key moves the focus and the selection together, so the button, the
    // model and the live line must all have followed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(arrow));
    QCOMPARE(QApplication::focusWidget(), dialog.modes[std::size_t(chosen)]);
    QVERIFY(dialog.modes[std::size_t(chosen)]->isChecked());
    QVERIFY(dialog.model().mode == movrelta::ui::ScaleDialogModel::modes[std::size_t(chosen)]);
    QCOMPARE(dialog.liveLine->text(), line);
    // And once more, to the rounding now selected.
    dialog.unit->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.modes[std::size_t(chosen)]);
}

// A long message in the live line wraps inside the dialog: the dialog
// neither widens while the user types nor stays wide afterwards.
void ContextMenuTest::scaleDialogKeepsItsSizeForALongLine() {
    movrelta::TScaleDialog dialog(movrelta::ui::ScaleDialogModel(3629, 465, UserSettings{}),
                                  nullptr);
    dialog.show();
    // The size is taken only once the window is really on the screen, when its first layout is
    // done.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QSize size = dialog.size();
    dialog.times->setText(QString(60, u'9'));
    // Layout changes are posted as events, so they have to be processed before the size means
    // anything.
    QCoreApplication::processEvents();
    // Only the width is held while the message is long. The full size is compared once the short
    // text is back.
    QCOMPARE(dialog.size().width(), size.width());
    // Wrapped at the label's present width, the text needs no more height than the label has, so
    // no line of it is cut off.
    QVERIFY(dialog.liveLine->heightForWidth(dialog.liveLine->width()) <= dialog.liveLine->height());
    dialog.times->setText(QStringLiteral("2"));
    QCoreApplication::processEvents();
    QCOMPARE(dialog.size(), size);
}

void ContextMenuTest::scaleDialogQuotesWhatWasTypedAsItIs_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("bold") << u"<b>2</b>"_s;
    // Read as markup, the image would be loaded from the file named.
    QTest::newRow("image") << u"<img src=\"/nonexistent/movrelta.png\">"_s;
    // Read as markup, this would appear as "<2" and no longer be what the user typed.
    QTest::newRow("entity") << u"&lt;2"_s;
}

// The live line quotes what was typed: shown, and read to a screen reader,
// as typed, never as markup.
void ContextMenuTest::scaleDialogQuotesWhatWasTypedAsItIs() {
    QFETCH(QString, typed);

    movrelta::TScaleDialog dialog(movrelta::ui::ScaleDialogModel(3629, 465, UserSettings{}),
                                  nullptr);
    dialog.times->setText(typed);
    const QString line = dialog.liveLine->text();
    QCOMPARE(line, u"'"_s + typed + u"' は数として読めません"_s);
    // The accessible name is checked on its own, because a label taken as rich text could be read
    // out differently from the text it was given.
    QCOMPARE(QAccessible::queryAccessibleInterface(dialog.liveLine)->text(QAccessible::Name), line);
}

// Written out instead of using Qt's test macro, since the environment has to be ready before the
// application object exists and that object is the calculator's own class. The temporary folder is
// declared first and so destroyed last: it is still there while the application shuts down, and is
// then deleted with the settings in it.
int main(int argc, char** argv) {
    // Before the application object, which may read settings of its own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    movrelta::TApplication app(argc, argv);
    ContextMenuTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "contextmenu_test.moc"
