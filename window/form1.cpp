#include "window/form1.h"

#include "ui/keymap.h"
#include "ui/texts.h"
#include "window/qtext.h"
#include "window/application.h"
#include "window/contextmenu.h"
#include "window/fonts.h"
#include "window/frame.h"
#include "window/speaker.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>
#include <QtMath>
#include <algorithm>
#include <vector>

namespace movrelta {

TForm1* Form1 = nullptr;

namespace {

constexpr Qt::WindowFlags formWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

QString text(const std::u16string& s) {
    return QString::fromStdU16String(s);
}

std::vector<std::u16string> words(const QStringList& arguments) {
    std::vector<std::u16string> words;
    words.reserve(static_cast<std::size_t>(arguments.size()));
    for (const QString& argument : arguments) {
        words.push_back(argument.toStdU16String());
    }
    return words;
}

QRect rectOf(const ui::Rect96& r) {
    return {r.left, r.top, r.width, r.height};
}

QFont qfontOf(ui::FontRole role) {
    switch (role) {
    case ui::FontRole::caption:
        return fonts::form();
    case ui::FontRole::japaneseCaption:
        return fonts::japaneseCaption();
    case ui::FontRole::display:
    case ui::FontRole::unit:
        break;
    }
    return fonts::display(ui::fontOf(role).pixels);
}

bool isDigitOrControl(char16_t c) {
    return (c >= u'0' && c <= u'9') || c < 0x20 || c == 0x7f;
}

// Whether a key press would put anything but digits into a line edit. A line
// edit never types with Ctrl or Ctrl+Shift alone (those are its shortcuts,
// whatever text the platform attaches); with any other modifiers, Alt
// included, it inserts the key's text.
bool typesNonDigit(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        return false;
    }
    const QString text = event.text();
    return !std::all_of(text.begin(), text.end(),
                        [](QChar c) { return isDigitOrControl(c.unicode()); });
}

// Labels size themselves to their caption: a mark grows right and down from
// its place in the layout, and is never smaller than designed.
void setCaption(QLabel* label, const QString& caption) {
    label->setText(caption);
    const QFontMetricsF metrics(label->font());
    label->resize(QSize(qCeil(metrics.horizontalAdvance(caption)), qCeil(metrics.height()))
                      .expandedTo(label->minimumSize()));
}

// The character codes a key press types, as the form sees them; none for
// keys the platform keeps for itself (Tab) or that type nothing.
QString typedCharacters(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (mods.testFlag(Qt::AltModifier) && !mods.testFlag(Qt::ControlModifier)) {
        return {}; // Alt with a key is a menu shortcut, not typing: Enter and Backspace too
    }
    switch (event.key()) {
    case Qt::Key_Backspace:
        return QString(QChar(key::backspace));
    case Qt::Key_Escape:
        return QString(QChar(key::escape));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QString(QChar(key::enter));
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return {};
    default:
        break;
    }
    if (mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::AltModifier) &&
        event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z) {
        // Ctrl with a letter types its control code (Ctrl+V is 22, a paste).
        return QString(QChar(event.key() - Qt::Key_A + 1));
    }
    QString typed = event.text();
    typed.remove(QChar(0x7f));
    return typed;
}

// A key press as the shared key preview knows it, by its Windows key code;
// the characters it types are typedCharacters.
ui::KeyMessage keyMessage(const QKeyEvent& event, ui::Focus focus) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    unsigned code = 0;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        code = ui::vk::enter;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        code = ui::vk::tab;
        break;
    case Qt::Key_Space:
        code = ui::vk::space;
        break;
    case Qt::Key_Left:
        code = ui::vk::left;
        break;
    case Qt::Key_Up:
        code = ui::vk::up;
        break;
    case Qt::Key_Right:
        code = ui::vk::right;
        break;
    case Qt::Key_Down:
        code = ui::vk::down;
        break;
    case Qt::Key_Comma:
        code = ui::vk::comma;
        break;
    case Qt::Key_F1:
        code = ui::vk::f1;
        break;
    default:
        // Letters have the same codes; a letter with the Windows (Meta) key
        // is the desktop's.
        if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z &&
            !mods.testFlag(Qt::MetaModifier)) {
            code = static_cast<unsigned>(event.key());
        }
        break;
    }
    return {ui::KeyMessage::Kind::keyDown,
            code,
            mods.testFlag(Qt::ShiftModifier),
            mods.testFlag(Qt::ControlModifier),
            mods.testFlag(Qt::AltModifier),
            focus};
}

} // namespace

TForm1::TForm1(const QStringList& arguments, QWidget* parent)
    : QWidget(parent, formWindowFlags), FormHandlers(words(arguments)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(caption());
    setFont(fonts::form());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setFixedSize(ui::clientWidth, ui::clientHeight);
    // A line edit first lays out its (empty) text in the application's
    // font and only then in its own. The desktop's font is drawn nowhere in
    // this window, yet loading it costs what any font does (a fontconfig
    // match and a FreeType face: a twentieth of the start), so the controls
    // are made while the application's font is the form's, which they use
    // anyway. Menus and dialogs, made later, get the desktop's font back.
    const QFont desktopFont = QGuiApplication::font();
    QGuiApplication::setFont(fonts::form());
    createControls();
    QGuiApplication::setFont(desktopFont);
    centreOnDesktop();

    // The global reference exists before the creation handler runs.
    Form1 = this;
    FormCreate();
    speaker_ = std::make_unique<TScreenReaderSpeaker>(*this);
    spoken().setSpeaker(speaker_.get());
    tape_ = std::make_unique<TTape>(*this);
    calculator()->setTapeObserver(&tape_->list());
    tape_->setCalculator(calculator());
    RadioGroup1->focusSelected(Qt::OtherFocusReason);
    settings_ = std::make_unique<SettingsOwner>(static_cast<SettingsWindow&>(*this), spoken(),
                                                tape_->keeper());
    if (const std::optional<WindowPlace>& place = settings_->tapePlace()) {
        tape_->setKeptPlace(QRect(place->x, place->y, place->width, place->height),
                            settings_->tapeScale());
    }
    tape_->keepPlace = [this](const QRect& place) {
        settings_->keepTapePlace({place.x(), place.y(), place.width(), place.height()},
                                 tape_->scalePercent());
    };
    // Back from another program, perhaps another calculator that changed
    // the settings.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) {
                    settings_->refresh();
                }
            });
    contextMenu_ = std::make_unique<TContextMenu>(*this);
}

TForm1::~TForm1() {
    // As the Windows window does: the tape lets go of the calculator
    // before the calculator goes.
    if (calculator() != nullptr) {
        calculator()->setTapeObserver(nullptr);
    }
    if (tape_) {
        tape_->setCalculator(nullptr);
    }
    FormDestroy();
    if (Form1 == this) {
        Form1 = nullptr;
    }
}

void TForm1::useTapePlace(const WindowPlace& place, std::int32_t scalePercent) {
    tape_->setKeptPlace(QRect(place.x, place.y, place.width, place.height), scalePercent);
}

void TForm1::keepAbove(bool on) {
    if (!canKeepAbove()) {
        return;
    }
    Qt::WindowFlags flags = windowFlags();
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == on) {
        return;
    }
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (QWindow* handle = windowHandle()) {
        // Setting the widget's flags would replace its native window (a new
        // X window, hidden and shown again); the platform window can change
        // the hint in place.
        overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        setWindowFlags(flags);
    }
}

QString TForm1::caption() {
    return qtext(texts::formCaption);
}

void TForm1::createControls() {
    QStringList roundingItems;
    for (const ui::Control& item : ui::formControls) {
        QWidget* control = nullptr;
        switch (item.kind) {
        case ui::ControlKind::label: {
            auto* label = new QLabel(this);
            label->setTextFormat(Qt::PlainText);
            label->setGeometry(rectOf(item.rect));
            label->setMinimumSize(label->size());
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // The caption is the accessible name, so assistive tools read the mark.
            label->setAccessibleDescription(qtext(item.accessibleName));
            control = label;
            break;
        }
        case ui::ControlKind::display:
        case ui::ControlKind::unitField: {
            auto* edit = new QLineEdit(qtext(item.caption), this);
            edit->setGeometry(rectOf(item.rect));
            edit->setFont(qfontOf(item.font));
            edit->setFocusPolicy(Qt::ClickFocus);
            edit->setAccessibleName(qtext(item.accessibleName));
            if (item.kind == ui::ControlKind::display) {
                edit->setReadOnly(true);
            } else {
                edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // Typed characters are filtered by hand (previewKey), not by a
                // validator: a validator would judge pasted and dropped text
                // too, which the field takes unchanged. An input method
                // commits text past any key filter, so the field has none
                // (eventFilter); a Japanese keyboard in kana mode then types
                // plain digits.
                edit->setAttribute(Qt::WA_InputMethodEnabled, false);
            }
            control = edit;
            break;
        }
        case ui::ControlKind::groupBox:
            // Made once its items' captions are known, below.
            continue;
        case ui::ControlKind::radio:
            roundingItems.append(qtext(item.caption));
            if (roundingItems.size() == static_cast<qsizetype>(ui::radioItems.size())) {
                const ui::Control& frame = *ui::findControl(ui::idRadioGroup1);
                RadioGroup1 =
                    new TRadioGroup(qtext(frame.caption), roundingItems, rectOf(frame.rect), this);
                RadioGroup1->setFont(qfontOf(frame.font));
                RadioGroup1->setObjectName(
                    QLatin1String(frame.name.data(), static_cast<qsizetype>(frame.name.size())));
                RadioGroup1->setItemIndex(rounding::down);
                for (qsizetype i = 0; i < RadioGroup1->items().size(); ++i) {
                    QRadioButton* radio = RadioGroup1->items().at(i);
                    radio->installEventFilter(this);
                    controls_.insert(ui::radioItems.at(static_cast<std::size_t>(i)), radio);
                }
                controls_.insert(frame.id, RadioGroup1);
            }
            continue;
        case ui::ControlKind::button: {
            auto* button = new QPushButton(qtext(item.caption), this);
            button->setGeometry(rectOf(item.rect));
            if (item.font != ui::FontRole::caption) {
                button->setFont(qfontOf(item.font));
            }
            button->setProperty("tag", item.tag);
            button->setToolTip(qtext(item.tooltip));
            button->setFocusPolicy(Qt::ClickFocus);
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, [this, button, onClick = item.onClick] {
                TApplication::handle([&] {
                    click(onClick, button->text().toStdU16String(),
                          button->property("tag").toInt());
                });
            });
            control = button;
            break;
        }
        }
        control->setObjectName(
            QLatin1String(item.name.data(), static_cast<qsizetype>(item.name.size())));
        control->installEventFilter(this);
        controls_.insert(item.id, control);
    }
    Label1 = qobject_cast<QLabel*>(control(ui::idLabel1));
    Label2 = qobject_cast<QLabel*>(control(ui::idLabel2));
    Label3 = qobject_cast<QLabel*>(control(ui::idLabel3));
    Edit1 = qobject_cast<QLineEdit*>(control(ui::idEdit1));
    Edit2 = qobject_cast<QLineEdit*>(control(ui::idEdit2));
    Edit3 = qobject_cast<QLineEdit*>(control(ui::idEdit3));

    const QList<QWidget*> order = taborder();
    QWidget* previous = nullptr;
    for (QWidget* control : order) {
        const QList<QWidget*> chain =
            control == RadioGroup1
                ? QList<QWidget*>(RadioGroup1->items().begin(), RadioGroup1->items().end())
                : QList<QWidget*>{control};
        for (QWidget* next : chain) {
            if (previous != nullptr) {
                setTabOrder(previous, next);
            }
            previous = next;
        }
    }
}

QWidget* TForm1::control(ui::ControlId id) const {
    return controls_.value(id);
}

QPushButton* TForm1::button(ui::ControlId id) const {
    return qobject_cast<QPushButton*>(control(id));
}

QList<QWidget*> TForm1::taborder() const {
    QList<QWidget*> order;
    for (const ui::ControlId id : ui::taborder) {
        order.append(control(id));
    }
    return order;
}

void TForm1::centreOnDesktop() {
    // The whole window, frame included, on the whole desktop (every screen
    // together). The frame is known before the window is first shown, so it
    // appears in its place at once.
    // A Wayland compositor places it, centred or not: nothing to ask for.
    if (!canPlaceWindows()) {
        return;
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QMargins frame = expectedFrameMargins(*this);
        QRect outer = rect().marginsAdded(frame);
        outer.moveCenter(screen->virtualGeometry().center());
        setGeometry(QRect(outer.topLeft() + QPoint(frame.left(), frame.top()), size()));
    }
}

void TForm1::setRpnMark(const std::u16string& caption) {
    setCaption(Label3, text(caption));
}
void TForm1::setUnitText(const std::u16string& s) {
    Edit3->setText(text(s));
}
bool TForm1::unitFieldHasFocus() const {
    return Edit3->hasFocus();
}
void TForm1::focusSelectedRounding() {
    RadioGroup1->focusSelected(Qt::OtherFocusReason);
}

void TForm1::setResultText(const std::u16string& s) {
    Edit1->setText(text(s));
}
void TForm1::setEntryText(const std::u16string& s) {
    Edit2->setText(text(s));
}
void TForm1::setMemoryMark(const std::u16string& s) {
    setCaption(Label1, text(s));
}
void TForm1::setOperatorMark(const std::u16string& s) {
    setCaption(Label2, text(s));
}
void TForm1::setModeIndex(int index) {
    RadioGroup1->setItemIndex(index);
}
std::u16string TForm1::unitText() const {
    return Edit3->text().toStdU16String();
}
int TForm1::modeIndex() const {
    return RadioGroup1->itemIndex();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit3 && event->type() == QEvent::InputMethodQuery) {
        // No input method for the unit field (see createControls); a line
        // edit would otherwise report itself ready for one.
        auto* query = static_cast<QInputMethodQueryEvent*>(event);
        if (query->queries().testFlag(Qt::ImEnabled)) {
            query->setValue(Qt::ImEnabled, false);
            query->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && keyPress(static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    if (!keyPress(event)) {
        QWidget::keyPressEvent(event);
    }
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    // The keys that ask for the menu are shortcuts, handled with the others.
    if (event->reason() != QContextMenuEvent::Keyboard) {
        contextMenu_->popup(event->globalPos());
    }
    event->accept();
}

// The keys that paste into the unit field or ask for the menu are the
// context menu's, after the calculator has seen the press.
bool TForm1::keyPress(QKeyEvent* event) {
    const bool inUnitField = Edit3->hasFocus();
    const bool used = previewKey(event);
    return contextMenu_->menuKey(*event, inUnitField) || used;
}

// Sees every key press before the focused control does. Returns true when
// the press is used up here. The keys' rules are the shared key preview's:
// a command's key runs the command after the calculator has seen the
// key's character, exactly as it would without the command.
bool TForm1::previewKey(QKeyEvent* event) {
    QWidget* focus = QApplication::focusWidget();
    const ui::KeyAction action = ui::previewKey(keyMessage(*event, focusKind(focus)));
    switch (action.kind) {
    case ui::KeyAction::Kind::click:
        static_cast<QPushButton*>(focus)->click();
        return true;
    case ui::KeyAction::Kind::focusSelected:
        RadioGroup1->focusSelected(event->key() == Qt::Key_Backtab ? Qt::BacktabFocusReason
                                                                   : Qt::TabFocusReason);
        return true;
    case ui::KeyAction::Kind::moveFocus:
        if (moveFocusByArrow(focus, action.step)) {
            return true;
        }
        break;
    default:
        break;
    }

    // A character that fails in the calculator is used up all the same.
    const QString typed = typedCharacters(*event);
    bool passOn = typed.isEmpty();
    for (const QChar c : typed) {
        char16_t code = c.unicode();
        TApplication::handle([&] {
            FormKeyPress(code);
            passOn = code != key::none;
        });
    }
    if (action.kind == ui::KeyAction::Kind::command) {
        contextMenu_->command(action.command);
        return true;
    }
    if (!passOn) {
        return true;
    }
    if (Edit3->hasFocus()) {
        // The unit field takes typed digits and its editing keys only, with
        // any modifiers (Alt+A would type "a").
        return typesNonDigit(*event);
    }
    return action.kind == ui::KeyAction::Kind::typeOnly;
}

ui::Focus TForm1::focusKind(QWidget* focus) const {
    if (focus == nullptr || focus == this || !isAncestorOf(focus)) {
        return ui::Focus::none;
    }
    if (focus == Edit3) {
        return ui::Focus::unitField;
    }
    if (qobject_cast<QLineEdit*>(focus) != nullptr) {
        return ui::Focus::display;
    }
    if (qobject_cast<QPushButton*>(focus) != nullptr) {
        return ui::Focus::pushButton;
    }
    if (qobject_cast<QRadioButton*>(focus) != nullptr) {
        return ui::Focus::radio;
    }
    return ui::Focus::other;
}

bool TForm1::moveFocusByArrow(QWidget* focus, int step) {
    const ui::ControlId id = ui::nextInTabOrder(ui::ControlId(controls_.key(focus, 0)), step);
    if (id == ui::noControl) {
        return false;
    }
    QWidget* next = control(id);
    const Qt::FocusReason reason = step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    if (next == RadioGroup1) {
        RadioGroup1->focusSelected(reason);
    } else {
        next->setFocus(reason);
    }
    return true;
}

} // namespace movrelta
