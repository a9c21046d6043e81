// The calculator window under the offscreen platform: its layout, how clicks
// and typed keys reach the calculator, focus handling, the unit field, the
// error box and the command line.
#include "window/application.h"
#include "window/form1.h"

#include <QAccessible>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QtTest>
#include <memory>

using movrelta::TForm1;

namespace {

// What both displays show when they hold nothing. Displays are compared as exact strings, so the
// blanks count: a result ends in two more columns, a blank and then a blank or a minus sign, while
// an entry being typed drops them.
const QString zero = QStringLiteral("   0日   0時   0分  ");

// A shown, active window; the keyboard goes to whatever has its focus.
struct Window {
    // Each Window builds its own form, so memory, operator, rounding mode and unit start fresh for
    // every test or data row that makes one.
    explicit Window(const QStringList& arguments = {}) : form(arguments) {
        form.show();
        // Without an active window QApplication::focusWidget() would be null, and type() sends its
        // keys to that widget.
        QApplication::setActiveWindow(&form);
    }

    // Looks a control up by object name, and gives null for a name the form does not have.
    QWidget* control(const QString& name) const { return form.findChild<QWidget*>(name); }
    // Names the control that has the focus inside the form. In the rounding group the focus sits
    // on one of the radio buttons, so any widget inside the group is reported under the group's
    // own name. With no focus the result is an empty string.
    QString focusName() const {
        QWidget* focus = form.focusWidget();
        if (focus != nullptr && form.RadioGroup1->isAncestorOf(focus)) {
            return QStringLiteral("RadioGroup1");
        }
        return focus != nullptr ? focus->objectName() : QString();
    }

    // Clicks the named buttons from left to right, the names separated by blanks. An empty string
    // clicks nothing, because empty parts are skipped. A real mouse click also gives the button
    // the focus, which later keys depend on. A name that is not found records a failure and leaves
    // this helper, not the calling test.
    void click(const QString& names) const {
        for (const QString& name : names.split(u' ', Qt::SkipEmptyParts)) {
            auto* button = form.findChild<QPushButton*>(name);
            QVERIFY2(button != nullptr, qPrintable(name));
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }

    // Types each character into the focused control; "\b", "\r", "\n" and
    // "\x1b" stand for Backspace, Enter, keypad Enter and Escape.
    static void type(const QString& keys, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        for (const QChar c : keys) {
            // Looked up again for every character, because a typed character can move the focus:
            // after "2" on a button, the "." already goes to the rounding group.
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus != nullptr);
            switch (c.unicode()) {
            case u'\b':
                QTest::keyClick(focus, Qt::Key_Backspace, modifiers);
                break;
            case u'\r':
                QTest::keyClick(focus, Qt::Key_Return, modifiers);
                break;
            case u'\n':
                // The keypad modifier is what a real keypad sends along with this key, so the form
                // sees the same event as from a keyboard.
                QTest::keyClick(focus, Qt::Key_Enter, modifiers | Qt::KeypadModifier);
                break;
            case 0x1b:
                QTest::keyClick(focus, Qt::Key_Escape, modifiers);
                break;
            default:
                // The character must exist in Latin-1; anything else would arrive as code 0. Keys
                // with other text are sent by unitFieldKeys() with QTest::sendKeyEvent.
                QTest::keyClick(focus, c.toLatin1(), modifiers);
            }
        }
    }

    TForm1 form;
};

// Answers the next error box, keeping what it showed.
struct ErrorBoxWatcher {
    // Must be created right before the step that raises the box. The box runs its own event loop
    // inside that step, and the zero timer fires there. An event loop turn in between would use
    // the timer up while there is nothing to read. The lambda keeps a pointer to this object, so
    // the watcher has to outlive the timer.
    ErrorBoxWatcher() {
        QTimer::singleShot(0, [this] {
            // With no modal widget, or one of another class, the cast gives null and shown stays
            // false.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = true;
                title = box->windowTitle();
                text = box->text();
                // What the box draws, as a screen reader reads it.
                for (QLabel* label : box->findChildren<QLabel*>()) {
                    // The box has other labels too, such as the one for its icon, so the message
                    // label is picked by its text. The accessible name of a label drawn as rich
                    // text has lost its tags: "<b>9</b>&amp;" would read as "9&", although
                    // box->text() would still return the string as it was set.
                    if (label->text() == text) {
                        shownText =
                            QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
                    }
                }
                icon = box->icon();
                buttons = box->standardButtons();
                modality = box->windowModality();
                // Closes the box and lets the click or key press that opened it return. Everything
                // of interest has to be copied before this.
                box->accept();
            }
        });
    }
    // Tells a box that was read from none at all. The defaults of icon and modality below differ
    // from what errorBox() expects, so they cannot pass for a real box.
    bool shown = false;
    QString title;
    QString text;
    QString shownText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality = Qt::NonModal;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and calls a slot ending in _data
// first to fill the rows for the test of the same name. The class lives in a source file, so the
// moc output is included at the end of it.
class FormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layout_data();
    void layout();
    void windowSettings();
    void iconIsItsImages();
    void displayFontLinesUp();
    void marksShowWholeCaption_data();
    void marksShowWholeCaption();
    void centredOnDesktop();
    void clicks_data();
    void clicks();
    void typedKeys_data();
    void typedKeys();
    void enterOnFocusedButton();
    void arrowKeys_data();
    void arrowKeys();
    void tabReachesSelectedItemOnly();
    void spaceSelectsNoRoundingItem();
    void unitFieldTakesDigitsAndPastes();
    void unitFieldKeys_data();
    void unitFieldKeys();
    void errorBox_data();
    void errorBox();
    void commandLine_data();
    void commandLine();
    void accessibility();
};

void FormTest::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("tag");

    const auto row = [](const char* name, const char* kind, QRect geometry, const char* caption,
                        int tag = 0) {
        // The object name doubles as the row name, so a failure names the control. Captions are
        // UTF-8 because several are Japanese.
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind) << geometry
                            << QString::fromUtf8(caption) << tag;
    };
    row("Label1", "QLabel", {351, 8, 31, 13}, "");
    row("Label2", "QLabel", {351, 22, 31, 13}, "");
    row("Label3", "QLabel", {8, 179, 31, 13}, "");
    row("Edit1", "QLineEdit", {132, 8, 213, 27}, "   0日   0時   0分  ");
    row("Edit2", "QLineEdit", {132, 41, 273, 27}, "   0日   0時   0分  ");
    row("RadioGroup1", "QGroupBox", {24, 8, 81, 97}, "丸め");
    // The coordinates are the window's, not the group's. The field starts 2 pixels above the
    // group's top at 8, and its 64 to 88 across lies within the group's 24 to 104.
    row("Edit3", "QLineEdit", {64, 6, 25, 21}, "15");
    row("Button1", "QPushButton", {120, 74, 33, 25}, "M");
    row("Button2", "QPushButton", {120, 105, 33, 25}, "R");
    row("btn7", "QPushButton", {176, 74, 33, 25}, "7");
    row("btn8", "QPushButton", {215, 74, 33, 25}, "8");
    row("btn9", "QPushButton", {254, 74, 33, 25}, "9");
    row("Button3", "QPushButton", {293, 74, 33, 25}, "BS");
    row("btnac", "QPushButton", {332, 74, 29, 25}, "AC");
    // The unit buttons for day, hour and minute carry the tags 1000, 1001 and 1002; the other rows
    // expect 0.
    row("btnd", "QPushButton", {367, 74, 34, 25}, "日", 1000);
    row("btn4", "QPushButton", {176, 105, 33, 25}, "4");
    row("btn5", "QPushButton", {215, 105, 33, 25}, "5");
    row("btn6", "QPushButton", {254, 105, 33, 25}, "6");
    row("btnc", "QPushButton", {332, 105, 29, 25}, "C");
    row("btnh", "QPushButton", {367, 105, 34, 25}, "時", 1001);
    row("btn1", "QPushButton", {176, 136, 33, 25}, "1");
    row("btn2", "QPushButton", {215, 136, 33, 25}, "2");
    row("btn3", "QPushButton", {254, 136, 33, 25}, "3");
    row("btnminus", "QPushButton", {293, 136, 33, 25}, "-");
    // Two rows high: 136 + 56 = 192, the same bottom edge as the last row at 167 + 25.
    row("btnent", "QPushButton", {332, 136, 29, 56}, "=");
    row("btnm", "QPushButton", {367, 136, 34, 25}, "分", 1002);
    // As wide as two buttons and the gap between them: 176 + 72 = 248, the right edge of btn2 at
    // 215 + 33.
    row("btn0", "QPushButton", {176, 167, 72, 25}, "0");
    row("btndot", "QPushButton", {254, 167, 33, 25}, ".");
    row("btnplus", "QPushButton", {293, 167, 33, 25}, "+");
}

void FormTest::layout() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(int, tag);

    Window w;
    QWidget* control = w.control(name);
    QVERIFY(control != nullptr);
    // Being direct children of the form is what makes the geometries below window coordinates.
    QCOMPARE(control->parentWidget(), &w.form);
    // The meta object names the nearest class that has Q_OBJECT. A subclass without the macro
    // therefore reports its Qt base, as the rounding group does with QGroupBox.
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
    QCOMPARE(control->geometry(), geometry);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), caption);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        QCOMPARE(edit->text(), caption);
        // Click focus keeps the field out of the Tab order; tabReachesSelectedItemOnly() relies on
        // this for the buttons as well.
        QCOMPARE(edit->focusPolicy(), Qt::ClickFocus);
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        QCOMPARE(group->title(), caption);
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), caption);
        // A button without the property passes for tag 0 as well, since an invalid QVariant
        // converts to 0.
        QCOMPARE(button->property("tag").toInt(), tag);
        QCOMPARE(button->focusPolicy(), Qt::ClickFocus);
        // In a QDialog an auto-default button would answer Enter on its own account.
        QVERIFY(!button->autoDefault());
    }
}

void FormTest::windowSettings() {
    // Read before the form exists, so that the comparison further down notices a form that changes
    // the application's font.
    const QFont desktopFont = QGuiApplication::font();
    Window w;
    TForm1& f = w.form;
    // The global pointer has to refer to the form that is alive now, not to one from an earlier
    // test.
    QVERIFY(movrelta::Form1 == &f);
    QCOMPARE(f.size(), QSize(413, 196));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(f.minimumSize(), f.maximumSize());
    const Qt::WindowFlags flags = f.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(f.windowTitle().startsWith(QStringLiteral("Movrelta - ")));
    // "Movrelta - " is 11 characters long, so a longer title has something after the dash.
    QVERIFY(f.windowTitle().size() > 11);
    QCOMPARE(f.backgroundRole(), QPalette::Button);
    // Given once the window has painted.
    QTRY_VERIFY(f.windowIcon().availableSizes().contains(QSize(100, 100)));

    // The classic Windows families where they are installed; elsewhere the
    // window asks only for the free fonts that stand in for them.
    const auto firstInstalled = [](const QStringList& wanted) {
        // The order of the list is the order of preference. With none of the families installed
        // the result is empty, which equals value(0) of an empty family list.
        for (const QString& family : wanted) {
            if (QFontDatabase::hasFamily(family)) {
                return family;
            }
        }
        return QString();
    };
    const QString gothic =
        firstInstalled({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic")});
    QCOMPARE(f.font().families().value(0),
             firstInstalled({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")}));
    QCOMPARE(f.font().pixelSize(), 11);
    QCOMPARE(f.Edit1->font().families().value(0), gothic);
    QCOMPARE(f.Edit1->font().pixelSize(), 19);
    QCOMPARE(f.Edit2->font().pixelSize(), 19);
    QCOMPARE(f.Edit3->font().families().value(0), gothic);
    QCOMPARE(f.Edit3->font().pixelSize(), 13);
    // Menus and dialogs keep the desktop's font.
    QCOMPARE(QGuiApplication::font(), desktopFont);
    // Without this the check above would prove little: if both fonts were the same, a form that
    // set its font on the whole application could go unnoticed.
    QVERIFY(QGuiApplication::font() != f.font());

    QVERIFY(f.Edit1->isReadOnly());
    QVERIFY(f.Edit2->isReadOnly());
    QVERIFY(!f.Edit3->isReadOnly());
    QVERIFY(f.Edit3->alignment().testFlag(Qt::AlignRight));
    // A validator would also judge pasted and dropped text, and that must go in unchanged.
    // Characters are refused at the key press instead, as unitFieldTakesDigitsAndPastes() shows.
    QCOMPARE(f.Edit3->validator(), nullptr);
    // The unit field lies over the group's top edge and is drawn above it.
    const QList<QObject*> siblings = f.children();
    // Qt draws sibling widgets in the order of the parent's child list, so the later one lies on
    // top and gets the mouse clicks where they overlap.
    QVERIFY(siblings.indexOf(f.Edit3) > siblings.indexOf(f.RadioGroup1));

    // The order gives the item indexes used throughout the tests: 0 rounds down, 1 rounds up, 2
    // does not round.
    const QList<QRadioButton*>& items = f.RadioGroup1->items();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(0)->text(), QStringLiteral("切り捨て"));
    QCOMPARE(items.at(1)->text(), QStringLiteral("切り上げ"));
    QCOMPARE(items.at(2)->text(), QStringLiteral("丸めなし"));
    QCOMPARE(f.RadioGroup1->itemIndex(), 0);

    // The window opens with the focus on the selected rounding item.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // The focus is on the radio button itself, not on the group box around it.
    QCOMPARE(QApplication::focusWidget(), items.at(0));
    QVERIFY(!f.rpnmode);
    QCOMPARE(f.Label3->text(), QString());
}

void FormTest::iconIsItsImages() {
    // The pixels compiled into the program are the images in data/icons.
    const QIcon icon = movrelta::applicationIcon();
    const QList<QSize> sizes = icon.availableSizes();
    QCOMPARE(sizes.size(), 8);
    for (const QSize& size : sizes) {
        // The file name holds only the width, so the images are expected to be square.
        const QString file = QStringLiteral(MOVRELTA_ICON_DIR "/movrelta-%1.png").arg(size.width());
        // Both sides are brought to one format, because images of different formats do not compare
        // equal and the format of a pixmap depends on the platform.
        const QImage source = QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // A file that cannot be read gives a null image; the message then names the file instead
        // of leaving a bare mismatch.
        QVERIFY2(!source.isNull(), qPrintable(file));
        // The size comes from the icon's own list, so the pixmap is returned as stored and not
        // scaled from another size.
        QCOMPARE(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 source);
    }
}

void FormTest::displayFontLinesUp() {
    // The four-character fields only line up when these are two digits wide.
    Window w;
    // The two fields differ in pixel size, 19 and 13, and rounding of the advances may differ with
    // it, so both are measured.
    for (QLineEdit* edit : {w.form.Edit1, w.form.Edit3}) {
        const QFontMetricsF metrics(edit->font());
        // The width of "0" is the column width that the rest is measured against. Blank and minus
        // must match it too, since they pad the fields and mark the sign.
        const qreal digit = metrics.horizontalAdvance(QStringLiteral("0"));
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("1")), digit);
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral(" ")), digit);
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("-")), digit);
        for (const QString& unit :
             {QStringLiteral("日"), QStringLiteral("時"), QStringLiteral("分")}) {
            QCOMPARE(metrics.horizontalAdvance(unit), 2 * digit);
        }
        // Three fields of four characters and a unit two columns wide, then two closing blanks: 3
        // * (4 + 2) + 2 = 20 columns.
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("   0日   0時   0分  ")), 20 * digit);
    }
}

void FormTest::marksShowWholeCaption_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QString>("caption");

    // The mode mark depends on the command line alone, so this row clicks nothing. The other two
    // marks appear only after buttons are used.
    QTest::newRow("mode") << QStringList{QStringLiteral("-rpn")} << QString()
                          << QStringLiteral("Label3") << QPoint(8, 179)
                          << QStringLiteral("RPN MODE");
    QTest::newRow("memory") << QStringList() << QStringLiteral("btn1 btnd btnplus Button1")
                            << QStringLiteral("Label1") << QPoint(351, 8) << QStringLiteral("M");
    QTest::newRow("operator") << QStringList() << QStringLiteral("btn1 btnminus")
                              << QStringLiteral("Label2") << QPoint(351, 22) << QStringLiteral("-");
}

void FormTest::marksShowWholeCaption() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, buttons);
    QFETCH(QString, mark);
    QFETCH(QPoint, topLeft);
    QFETCH(QString, caption);

    Window w(arguments);
    w.click(buttons);
    auto* label = w.form.findChild<QLabel*>(mark);
    QVERIFY(label != nullptr);
    QCOMPARE(label->text(), caption);
    // The mark grows from its top left corner until the caption fits.
    const QFontMetricsF metrics(label->font());
    // contentsRect() leaves out the label's frame and margins, so it is the room the text really
    // has. A label that is too narrow would cut the caption off while text() still returned all of
    // it.
    const qreal advance = metrics.horizontalAdvance(caption);
    QVERIFY2(advance <= label->contentsRect().width(),
             qPrintable(QStringLiteral("%1 pixels of caption in a label %2 wide")
                            .arg(advance)
                            .arg(label->contentsRect().width())));
    QVERIFY(metrics.height() <= label->contentsRect().height());
    QCOMPARE(label->pos(), topLeft);
    // Growing must not push a mark out of the window. Label1 starts at 351 in a window 413 wide,
    // which leaves 62 pixels; Label3 starts at 179 of 196, which leaves 17 in height.
    QVERIFY(w.form.rect().contains(label->geometry()));
}

void FormTest::centredOnDesktop() {
    // The whole window, frame included, sits in the middle of the desktop.
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.form));
    // The virtual geometry covers all screens that form one desktop, not just the screen the
    // window is on.
    const QRect desktop = w.form.screen()->virtualGeometry();
    const QRect frame = w.form.frameGeometry();
    // If the frame were the same as the client area, the test could not tell centring the whole
    // window from centring its contents.
    QVERIFY2(frame != w.form.geometry(), "the platform draws no frame to centre");
    // One pixel of slack for uneven halves: a frame 413 wide on a desktop 800 wide leaves 387
    // pixels, which split into 193 and 194.
    QVERIFY2(qAbs(frame.center().x() - desktop.center().x()) <= 1 &&
                 qAbs(frame.center().y() - desktop.center().y()) <= 1,
             qPrintable(QStringLiteral("frame %1,%2 %3x%4 on a desktop of %5x%6")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(desktop.width())
                            .arg(desktop.height())));
}

void FormTest::clicks_data() {
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("memory");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("mode");

    // Digits that have no unit yet are shown behind the three fields, after four blanks. The
    // fields stay 0 until a unit button or the point stores the number.
    QTest::newRow("digits go to the entry") << "btn7 btn8 btn9 btn4 btn5 btn6 btn1 btn2 btn3 btn0"
                                            << zero << "   0日   0時   0分    7894561230"
                                            << ""
                                            << "" << 0;
    // The entry does not even change its closing blanks, so the 0 has not started a number.
    QTest::newRow("a first 0 is ignored") << "btn0" << zero << zero << ""
                                          << "" << 0;
    // Each point puts the number typed so far into the next field: 1 becomes the day, 2 the hour.
    // The entry now lacks the closing blanks of the empty display.
    QTest::newRow("point stores the day, then the hour")
        << "btn1 btndot btn2 btndot" << zero << "   1日   2時   0分"
        << ""
        << "" << 0;
    QTest::newRow("day button") << "btn3 btnd" << zero << "   3日   0時   0分"
                                << ""
                                << "" << 0;
    QTest::newRow("hour button") << "btn3 btnh" << zero << "   0日   3時   0分"
                                 << ""
                                 << "" << 0;
    QTest::newRow("minute button") << "btn3 btnm" << zero << "   0日   0時   3分"
                                   << ""
                                   << "" << 0;
    QTest::newRow("BS deletes a digit") << "btn1 btn2 Button3" << zero << "   0日   0時   0分    1"
                                        << ""
                                        << "" << 0;
    // The first operator still rounds down, 2h37 to 2h30, and then switches the group to round up,
    // so 5h10 counts as 5h15. The sum of 7h45 is shown as exactly one day. The mode stays at 1
    // after equals.
    QTest::newRow("2h37 + 5h10 = one day")
        << "btn2 btnh btn3 btn7 btnm btnplus btn5 btnh btn1 btn0 btnm btnent"
        << "   1日   0時   0分  " << zero << ""
        << "" << 1;
    // The first operator has nothing to subtract from: the entry becomes the result, and the minus
    // waits for the next number.
    QTest::newRow("pending minus") << "btn2 btnh btnminus"
                                   << "   0日   2時   0分  " << zero << ""
                                   << "-" << 1;
    // M leaves the result, the pending operator and the rounding mode as they are.
    QTest::newRow("M stores the result") << "btn1 btnd btnplus Button1"
                                         << "   1日   0時   0分  " << zero << "M"
                                         << "+" << 1;
    // AC comes before R, so the day in the entry can only have come from the memory.
    QTest::newRow("R recalls the memory")
        << "btn1 btnd btnplus Button1 btnac Button2" << zero << "   1日   0時   0分  "
        << "M"
        << "" << 0;
    // AC also takes the rounding mode back to 0, which the plus had set to 1.
    QTest::newRow("AC clears all but the memory")
        << "btn1 btnd btnplus Button1 btn2 btnac" << zero << zero << "M"
        << "" << 0;
    // Unlike AC, C keeps the result, the pending plus and the rounding mode.
    QTest::newRow("C clears the entry only") << "btn1 btnd btnplus btn2 btnh btnc"
                                             << "   1日   0時   0分  " << zero << ""
                                             << "+" << 1;
}

void FormTest::clicks() {
    QFETCH(QString, buttons);
    QFETCH(QString, result);
    QFETCH(QString, entry);
    QFETCH(QString, memory);
    QFETCH(QString, op);
    QFETCH(int, mode);

    Window w;
    w.click(buttons);
    QCOMPARE(w.form.Edit1->text(), result);
    QCOMPARE(w.form.Edit2->text(), entry);
    QCOMPARE(w.form.Label1->text(), memory);
    QCOMPARE(w.form.Label2->text(), op);
    QCOMPARE(w.form.RadioGroup1->itemIndex(), mode);
}

void FormTest::typedKeys_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("focusAfter");

    // Every typed character moves the focus to the rounding group.
    const auto typed = [](const char* name, const char* focus, const char* keys, const char* result,
                          const char* entry, const char* op) {
        // Modifiers travel as int because the column has that type; typedKeys() turns them back
        // into Qt::KeyboardModifiers.
        QTest::newRow(name) << QString::fromLatin1(focus) << QString::fromLatin1(keys)
                            << int(Qt::NoModifier) << QString::fromUtf8(result)
                            << QString::fromUtf8(entry) << QString::fromLatin1(op)
                            << QStringLiteral("RadioGroup1");
    };
    // Keys pressed on btn5 that type nothing: no code, and the focus stays.
    const auto untyped = [](const char* name, const char* keys, Qt::KeyboardModifiers modifiers,
                            const QString& entry = zero) {
        // The start is btn5 because a stray click there is easy to see: it would add a 5 to the
        // entry.
        QTest::newRow(name) << QStringLiteral("btn5") << QString::fromLatin1(keys) << int(modifiers)
                            << zero << entry << QString() << QStringLiteral("btn5");
    };
    // The same text as zero, but as a plain literal, since the lambda typed takes const char*.
    const char* const none = "   0日   0時   0分  ";

    // The focused plus button gets no click from the keys: the 2 reaches the entry and no operator
    // is pending.
    typed("2. while a button has the focus", "btnplus", "2.", none, "   2日   0時   0分", "");
    // The colon stores a field just as the point does.
    typed("typed from the result display", "Edit1", "2:", none, "   2日   0時   0分", "");
    // 45 is already a multiple of the unit 15, so rounding leaves the minutes alone when plus
    // moves the entry into the result.
    typed("separators fill day, hour and minute", "btn5", "1:2:45:+", "   1日   2時  45分  ", none,
          "+");
    typed("Backspace is code 8", "btn5", "12\b", none, "   0日   0時   0分    1", "");
    // By the time Enter comes the earlier characters have moved the focus off btn5, so it acts as
    // equals: 1 + 2 = 3 days, and no operator is left.
    typed("Enter is code 13", "btn5", "1.+2.\r", "   3日   0時   0分  ", none, "");
    typed("keypad Enter is code 13", "btn5", "1.+2.\n", "   3日   0時   0分  ", none, "");
    // The literal is split because a hexadecimal escape takes every hex digit that follows:
    // "\x1bAC" would be read as one character.
    typed("Escape and capitals change nothing", "btn5",
          "1.\x1b"
          "ACMR",
          none, "   1日   0時   0分", "");
    // m stores the day in the memory, and c clears the 2 days from the entry. The result and the
    // pending plus remain.
    typed("lower-case letters are keys", "btn5", "1.+m2.c", "   1日   0時   0分  ", none, "+");
    // A click on btn5 would show a 5 in the entry, so an empty entry proves that the button was
    // not pressed.
    typed("Space on a focused button is a blank, not a click", "btn5", " ", none, none, "");

    untyped("Alt+letter", "m+", Qt::AltModifier);
    untyped("Alt+Enter", "\r", Qt::AltModifier);
    untyped("Alt+keypad Enter", "\n", Qt::AltModifier);
    untyped("Alt+Backspace", "\b", Qt::AltModifier);
    untyped("Alt+Space does not click", " ", Qt::AltModifier);
    // The counterpart to the row where keypad Enter is typed as code 13: here it is the first key,
    // the button still has the focus and is clicked, which enters a 5.
    untyped("keypad Enter clicks the focused button", "\n", Qt::NoModifier,
            QStringLiteral("   0日   0時   0分    5"));
}

void FormTest::typedKeys() {
    QFETCH(QString, focus);
    QFETCH(QString, keys);
    QFETCH(int, modifiers);
    QFETCH(QString, result);
    QFETCH(QString, entry);
    QFETCH(QString, op);
    QFETCH(QString, focusAfter);

    Window w;
    w.control(focus)->setFocus();
    // Makes sure the focus really got there; otherwise the keys would start from another control
    // and the row would test something else.
    QCOMPARE(w.focusName(), focus);
    Window::type(keys, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w.form.Edit1->text(), result);
    QCOMPARE(w.form.Edit2->text(), entry);
    QCOMPARE(w.form.Label2->text(), op);
    QCOMPARE(w.focusName(), focusAfter);
    // Digits typed while another control has the focus must not end up in the unit field.
    QCOMPARE(w.form.Edit3->text(), QStringLiteral("15"));
}

void FormTest::enterOnFocusedButton() {
    Window w;
    TForm1& f = w.form;
    // Enter right after a click clicks that button again.
    w.click(QStringLiteral("btn7"));
    // The click left the focus on btn7, so Enter presses 7 a second time and the entry shows 77.
    Window::type(QStringLiteral("\r"));
    QCOMPARE(f.Edit2->text(), QStringLiteral("   0日   0時   0分    77"));
    QCOMPARE(w.focusName(), QStringLiteral("btn7"));

    // After "+", Enter applies "+" again instead of acting as equals.
    w.click(QStringLiteral("btnd btnplus"));
    Window::type(QStringLiteral("\r"));
    // The second plus finds an empty entry and adds nothing: 77 days stay 77 and do not double.
    QCOMPARE(f.Edit1->text(), QStringLiteral("  77日   0時   0分  "));
    QCOMPARE(f.Label2->text(), QStringLiteral("+"));
    QCOMPARE(w.focusName(), QStringLiteral("btnplus"));

    // With Shift it is typed as code 13 instead: equals.
    Window::type(QStringLiteral("\r"), Qt::ShiftModifier);
    // An empty operator mark shows that equals was carried out, and the focus leaves the button as
    // with any typed character.
    QCOMPARE(f.Label2->text(), QString());
    QCOMPARE(w.focusName(), QStringLiteral("RadioGroup1"));

    // After a typed character Enter is equals again.
    w.click(QStringLiteral("btn1 btnd btnplus"));
    Window::type(QStringLiteral("2.\r"));
    // The first plus adds the clicked day to the 77 still in the result, and Enter adds the typed
    // 2 days: 77 + 1 + 2 = 80.
    QCOMPARE(f.Edit1->text(), QStringLiteral("  80日   0時   0分  "));
    QCOMPARE(f.Label2->text(), QString());
}

void FormTest::arrowKeys_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");

    // Right and Down both step forward, Left and Up both step back. Qt's own radio buttons would
    // move to another item of the group here; instead the whole group counts as one stop.
    QTest::newRow("rounding group, Right") << "RadioGroup1" << int(Qt::Key_Right) << "Edit3";
    QTest::newRow("rounding group, Down") << "RadioGroup1" << int(Qt::Key_Down) << "Edit3";
    QTest::newRow("rounding group, Left") << "RadioGroup1" << int(Qt::Key_Left) << "btnd";
    QTest::newRow("rounding group, Up") << "RadioGroup1" << int(Qt::Key_Up) << "btnd";
    QTest::newRow("9 then BS") << "btn9" << int(Qt::Key_Right) << "Button3";
    // The order is not the one on the screen: the point lies to the lower left of BS, yet it is
    // the next stop after it.
    QTest::newRow("BS then point") << "Button3" << int(Qt::Key_Down) << "btndot";
    QTest::newRow("day button into the group") << "btnd" << int(Qt::Key_Right) << "RadioGroup1";
    QTest::newRow("wraps from 0 back to Edit1") << "btn0" << int(Qt::Key_Left) << "Edit1";
    // In the three text fields the arrows belong to the caret, even Up in a field of one line, so
    // the focus stays.
    QTest::newRow("caret in Edit1") << "Edit1" << int(Qt::Key_Right) << "Edit1";
    QTest::newRow("caret in Edit2") << "Edit2" << int(Qt::Key_Up) << "Edit2";
    QTest::newRow("caret in Edit3") << "Edit3" << int(Qt::Key_Left) << "Edit3";
}

void FormTest::arrowKeys() {
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);

    Window w;
    if (from == u"RadioGroup1") {
        // The group box is not what holds the focus, so the test starts from its selected item.
        w.form.RadioGroup1->item(w.form.RadioGroup1->itemIndex())->setFocus();
    } else {
        w.control(from)->setFocus();
    }
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    QCOMPARE(w.focusName(), to);
    // Walking into or out of the group must not change the rounding mode, and arrows must not type
    // anything.
    QCOMPARE(w.form.RadioGroup1->itemIndex(), 0);
    QCOMPARE(w.form.Edit2->text(), zero);
}

void FormTest::tabReachesSelectedItemOnly() {
    Window w;
    // Adding to the enumerator yields an int, hence the cast back. The sum counts on the digit
    // buttons having consecutive ids.
    w.form.button(movrelta::ui::ControlId(movrelta::ui::idBtn0 + 5))->setFocus();
    QTest::keyClick(w.form.button(movrelta::ui::ControlId(movrelta::ui::idBtn0 + 5)), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.form.RadioGroup1->item(0));
    // The controls with click focus are not in the Tab order, so a second Tab comes round to the
    // same item.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.form.RadioGroup1->item(0));

    w.click(QStringLiteral("btnplus")); // the first operator selects round up
    QCOMPARE(w.form.RadioGroup1->itemIndex(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The Tab stop follows the selection: it is now the round up item.
    QCOMPARE(QApplication::focusWidget(), w.form.RadioGroup1->item(1));
}

// An item the arrow keys reached is selected by a click only: Space types
// a blank, with Alt nothing.
void FormTest::spaceSelectsNoRoundingItem() {
    Window w;
    QRadioButton* roundUp = w.form.RadioGroup1->item(1);
    for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::AltModifier}) {
        // Set again in each pass, because typing the blank in the first pass may move the focus to
        // another item.
        roundUp->setFocus();
        QTest::keyClick(roundUp, Qt::Key_Space, modifiers);
        QCOMPARE(w.form.RadioGroup1->itemIndex(), 0);
    }
}

void FormTest::unitFieldTakesDigitsAndPastes() {
    Window w;
    TForm1& f = w.form;
    QTest::mouseClick(f.Edit3, Qt::LeftButton);
    QCOMPARE(w.focusName(), QStringLiteral("Edit3"));

    // The digits and Backspace edit the field; other characters are refused.
    f.Edit3->end(false);
    // Starting from "15" with the caret at the end, two Backspaces empty the field, then 3 and 0
    // go in and a + - . x are dropped.
    Window::type(QStringLiteral("\b\b3a+-.x0"));
    QCOMPARE(f.Edit3->text(), QStringLiteral("30"));
    // While the unit field has the focus, its digits and the refused characters do not reach the
    // calculator either.
    QCOMPARE(f.Edit2->text(), zero);
    QCOMPARE(w.focusName(), QStringLiteral("Edit3"));

    // A click only places the caret: typed digits are inserted.
    f.Edit3->setCursorPosition(1);
    // The caret stands between 3 and 0, so the result is 350. Had the click selected the text, the
    // 5 would have replaced it.
    Window::type(QStringLiteral("5"));
    QCOMPARE(f.Edit3->text(), QStringLiteral("350"));
    f.Edit3->setText(QStringLiteral("30"));

    // The next operator rounds to the new unit.
    w.click(QStringLiteral("btn4 btn5 btnm btnplus"));
    // The operator rounds with the mode it finds, still 0, before round up is selected: 45 is cut
    // to 30. Rounding up would have given 1 hour.
    QCOMPARE(f.Edit1->text(), QStringLiteral("   0日   0時  30分  "));

    // Pasted text is taken unchanged, signs and letters included.
    QApplication::clipboard()->setText(QStringLiteral("-0x1F"));
    // The button clicks above took the focus away from the field.
    f.Edit3->setFocus();
    f.Edit3->selectAll();
    QTest::keyClick(f.Edit3, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.Edit3->text(), QStringLiteral("-0x1F"));
    // A new unit alone changes nothing on the display; it takes effect at a later operator.
    QCOMPARE(f.Edit1->text(), QStringLiteral("   0日   0時  30分  "));

    // So is dropped text.
    QMimeData dragged;
    // The blank in front and the ideographic space U+3000 check that the text is neither trimmed
    // nor normalised.
    dragged.setText(QStringLiteral(" 1\u3000x"));
    f.Edit3->clear();
    const QPoint at = f.Edit3->rect().center();
    // A real drop is preceded by a drag enter, so the events are sent in that order.
    QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.Edit3, &enter);
    QDropEvent drop(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.Edit3, &drop);
    QCOMPARE(f.Edit3->text(), QStringLiteral(" 1\u3000x"));

    // The editing keys work: caret, selection, clipboard and undo.
    f.Edit3->setText(QStringLiteral("15"));
    // Traced from "15": Left and 0 give 105, Home and 2 give 2105, End and Backspace give 210, and
    // undo brings back 2105.
    QTest::keyClick(f.Edit3, Qt::Key_Left);
    Window::type(QStringLiteral("0"));
    QTest::keyClick(f.Edit3, Qt::Key_Home);
    Window::type(QStringLiteral("2"));
    QTest::keyClick(f.Edit3, Qt::Key_End);
    QTest::keyClick(f.Edit3, Qt::Key_Backspace);
    QCOMPARE(f.Edit3->text(), QStringLiteral("210"));
    QTest::keyClick(f.Edit3, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.Edit3->text(), QStringLiteral("2105"));
    QTest::keyClick(f.Edit3, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.Edit3, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("2105"));
    // Home drops the selection that Ctrl+A made. Shift+Right then selects just the 2, so the cut
    // leaves 105 and puts 2 on the clipboard.
    QTest::keyClick(f.Edit3, Qt::Key_Home);
    QTest::keyClick(f.Edit3, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(f.Edit3, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(f.Edit3->text(), QStringLiteral("105"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("2"));
    QCOMPARE(f.Edit2->text(), zero);
    QCOMPARE(w.focusName(), QStringLiteral("Edit3"));

    // An input method would commit text that no key press filter sees; the
    // field takes none, so typed digits arrive as plain key presses.
    QInputMethodQueryEvent query(Qt::ImEnabled);
    // The event is both question and answer: the field writes its reply into query, which is read
    // after the call returns.
    QApplication::sendEvent(f.Edit3, &query);
    QVERIFY(!query.value(Qt::ImEnabled).toBool());
}

void FormTest::unitFieldKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("unit");

    // One key press into "15", the caret at the end and the clipboard
    // holding markup; the text is what the platform says the key types.
    const auto row = [](const char* name, Qt::Key key, Qt::KeyboardModifiers modifiers,
                        const QString& text, const char* unit) {
        QTest::newRow(name) << int(key) << int(modifiers) << text << QString::fromUtf8(unit);
    };
    row("digit", Qt::Key_3, Qt::NoModifier, QStringLiteral("3"), "153");
    row("keypad digit", Qt::Key_7, Qt::KeypadModifier, QStringLiteral("7"), "157");
    row("letter", Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), "15");
    // With Alt or Meta the key still carries the text of a letter, so these rows check that such
    // text is not inserted.
    row("Alt+A", Qt::Key_A, Qt::AltModifier, QStringLiteral("a"), "15");
    row("Alt+Shift+B", Qt::Key_B, Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("B"), "15");
    row("Meta+C", Qt::Key_C, Qt::MetaModifier, QStringLiteral("c"), "15");
    row("Space", Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), "15");
    // Unicode counts this character as a digit, so a test with QChar::isDigit() would let it in;
    // the field takes the ASCII digits.
    row("full-width digit", Qt::Key_unknown, Qt::NoModifier, QStringLiteral("３"), "15");
    row("zero-width joiner", Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u200d"), "15");
    row("Backspace", Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"), "1");
    row("Alt+Enter", Qt::Key_Return, Qt::AltModifier, QStringLiteral("\r"), "15");
    // The two Ctrl+V rows differ in their text alone, a control code or a plain letter. Pasting
    // has to work for both, so it cannot depend on what the platform reports as text.
    row("Ctrl+V", Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"), "15<b>9</b>&amp;");
    row("Ctrl+V, text as a letter", Qt::Key_V, Qt::ControlModifier, QStringLiteral("v"),
        "15<b>9</b>&amp;");
    row("Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, QString(), "15<b>9</b>&amp;");
}

void FormTest::unitFieldKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, unit);

    Window w;
    // Filled for every row, so a key that pasted by mistake would show up in the unit. The markup
    // also checks that it is pasted as plain characters.
    QApplication::clipboard()->setText(QStringLiteral("<b>9</b>&amp;"));
    QTest::mouseClick(w.form.Edit3, Qt::LeftButton);
    w.form.Edit3->end(false);
    // Sends press and release with a text chosen freely, where keyClick() would derive the text
    // from the key.
    QTest::sendKeyEvent(QTest::Click, w.form.Edit3, static_cast<Qt::Key>(key), text,
                        Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w.form.Edit3->text(), unit);
    QCOMPARE(w.form.Edit2->text(), zero);
    QCOMPARE(w.focusName(), QStringLiteral("Edit3"));
}

void FormTest::errorBox_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("entryKeys");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QString>("message");

    // The message quotes the unit as it stands, so an empty field gives two quotes with nothing
    // between them.
    QTest::newRow("empty unit, clicked +") << ""
                                           << "37分" << false << "'' は整数ではありません.";
    QTest::newRow("empty unit, typed +") << ""
                                         << "37分" << true << "'' は整数ではありません.";
    // Which message appears depends on what is divided by the unit: 37 / 0 is a division by zero,
    // while 0 / 0 in the next row is an invalid operation.
    QTest::newRow("unit 0, remainder 37") << "0"
                                          << "37分" << false << "0 による浮動小数点数除算.";
    QTest::newRow("unit 0, remainder 0") << "0"
                                         << "" << true << "不正な浮動小数点数演算命令.";
    QTest::newRow("markup in the unit is shown as typed")
        << "<b>9</b>&amp;"
        << "" << false << "'<b>9</b>&amp;' は整数ではありません.";
}

void FormTest::errorBox() {
    QFETCH(QString, unit);
    QFETCH(QString, entryKeys);
    QFETCH(bool, typed);
    QFETCH(QString, message);

    Window w;
    TForm1& f = w.form;
    // Sets up one day as the result, a pending plus and round up, so that there is something the
    // failed operation could damage.
    w.click(QStringLiteral("btn1 btnd btnplus"));
    // entryKeys merely switches the entry on or off: any text that is not empty enters 37 minutes.
    if (!entryKeys.isEmpty()) {
        w.click(QStringLiteral("btn3 btn7 btnm"));
    }
    // setText() does not pass through the key press filter, so even markup can be set as the unit.
    f.Edit3->setText(unit);
    const QString result = f.Edit1->text();
    const QString entry = f.Edit2->text();

    ErrorBoxWatcher box;
    if (typed) {
        // The focus starts on a button, so that its move to the rounding group can be seen below
        // although the operation failed.
        f.button(movrelta::ui::ControlId(movrelta::ui::idBtn0 + 5))->setFocus();
        Window::type(QStringLiteral("+"));
    } else {
        w.click(QStringLiteral("btnplus"));
    }
    // Checked first, because without a box the fields below would hold just their defaults.
    QVERIFY(box.shown);
    QCOMPARE(box.title, QStringLiteral("Movrelta"));
    QCOMPARE(box.text, message);
    QCOMPARE(box.shownText, message);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.modality, Qt::ApplicationModal);

    // Nothing changed, and a typed character reached no control.
    QCOMPARE(f.Edit1->text(), result);
    QCOMPARE(f.Edit2->text(), entry);
    QCOMPARE(f.Label2->text(), QStringLiteral("+"));
    QCOMPARE(f.RadioGroup1->itemIndex(), 1);
    // The faulty unit stays in the field for the user to correct; it is not reset to 15.
    QCOMPARE(f.Edit3->text(), unit);
    if (typed) {
        QCOMPARE(w.focusName(), QStringLiteral("RadioGroup1"));
    }

    // The window goes on as before once the unit is usable.
    f.Edit3->setText(QStringLiteral("15"));
    w.click(QStringLiteral("btnent"));
    // The entry survived the error, so equals still adds it: 37 minutes round up to 45 with unit
    // 15. Without an entry the one day stays as it is.
    QCOMPARE(f.Edit1->text(), entryKeys.isEmpty() ? QStringLiteral("   1日   0時   0分  ")
                                                  : QStringLiteral("   1日   0時  45分  "));
    QCOMPARE(f.Label2->text(), QString());
}

void FormTest::commandLine_data() {
    const auto words = [](const char* text) {
        // An empty string gives an empty list rather than a list with one empty argument.
        return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
    };
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("rpn");

    QTest::newRow("none") << words("") << false;
    QTest::newRow("-rpn") << words("-rpn") << true;
    // The switch is matched without regard to case, but as a whole word with a single dash:
    // "--rpn", "rpn" and "-rpnx" are not taken for it.
    QTest::newRow("-RPN") << words("-RPN") << true;
    QTest::newRow("-Rpn") << words("-Rpn") << true;
    QTest::newRow("--rpn") << words("--rpn") << false;
    QTest::newRow("rpn") << words("rpn") << false;
    QTest::newRow("-rpnx") << words("-rpnx") << false;
    // The switch counts in any position, and arguments the form does not know are passed over.
    QTest::newRow("among others") << words("x -rPN --help") << true;
    QTest::newRow("twice") << words("-rpn -RPN") << true;
    QTest::newRow("others only") << words("-platform x -style") << false;
}

void FormTest::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, rpn);

    Window w(arguments);
    QCOMPARE(w.form.rpnmode, rpn);
    // The mode is kept in two places, the form and its calculator, and both must agree.
    QCOMPARE(w.form.calculator()->rpnmode(), rpn);
    QCOMPARE(w.form.Label3->text(), rpn ? QStringLiteral("RPN MODE") : QString());

    // 1 day, Enter, 2 hours, "-": RPN keeps the day in the entry, so the
    // result is 1d - 1d2h; algebraic adds 2h to the 1d that Enter stored.
    w.form.button(movrelta::ui::ControlId(movrelta::ui::idBtn0 + 5))->setFocus();
    // The digit moves the focus off the button to the rounding group, so Enter arrives as code 13
    // and does not click the 5.
    Window::type(QStringLiteral("1.\r"));
    w.click(QStringLiteral("btn2 btnh btnminus"));
    // In RPN mode the entry is 1 day and 2 hours when minus is clicked, and the difference of -2
    // hours shows its sign in the last column, behind the minutes. A result that is not negative
    // has a blank there.
    QCOMPARE(w.form.Edit1->text(),
             rpn ? QStringLiteral("   0日   2時   0分 -") : QStringLiteral("   1日   2時   0分  "));
}

void FormTest::accessibility() {
    Window w;
    TForm1& f = w.form;
    w.click(QStringLiteral("btn1 btnd btnplus Button1"));

    const auto name = [](QWidget* control) {
        return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
    };
    const auto text = [](QWidget* control) {
        // The interface is null for a control that offers no text. The helper then returns an
        // empty string, so the comparison fails instead of the test crashing.
        QAccessibleTextInterface* t =
            QAccessible::queryAccessibleInterface(control)->textInterface();
        return t != nullptr ? t->text(0, t->characterCount()) : QString();
    };
    // A text field has no caption to be read out, so its name has to be set separately from its
    // content, which is checked below.
    QCOMPARE(name(f.Edit1), QStringLiteral("計算結果"));
    QCOMPARE(name(f.Edit2), QStringLiteral("入力"));
    QCOMPARE(name(f.Edit3), QStringLiteral("丸め単位"));
    QCOMPARE(text(f.Edit1), QStringLiteral("   1日   0時   0分  "));
    QCOMPARE(text(f.Edit2), zero);
    QCOMPARE(text(f.Edit3), QStringLiteral("15"));
    // Labels and buttons are named by what they show, so the name of a mark changes with its
    // caption.
    QCOMPARE(name(f.Label1), QStringLiteral("M"));
    QCOMPARE(name(f.Label2), QStringLiteral("+"));
    QCOMPARE(name(f.button(movrelta::ui::idBtnd)), QStringLiteral("日"));
    QCOMPARE(name(f.button(movrelta::ui::idBtnac)), QStringLiteral("AC"));
    QCOMPARE(name(f.RadioGroup1->item(2)), QStringLiteral("丸めなし"));
}

int main(int argc, char** argv) {
    // Must exist before any widget is made, and being declared first it is also destroyed last.
    movrelta::TApplication app(argc, argv);
    FormTest test;
    // The return value is the number of failed tests, so the program exits with 0 when all pass.
    // The same arguments go to the application and to Qt Test.
    return QTest::qExec(&test, argc, argv);
}

#include "form1_test.moc"
