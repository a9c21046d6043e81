#include "window/form1.h"

#include "ui/keymap.h"
#include "ui/texts.h"
#include "window/application.h"
#include "window/contextmenu.h"
#include "window/fonts.h"
#include "window/frame.h"
#include "window/pasteguard.h"
#include "window/qtext.h"
#include "window/speaker.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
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

// Labels size themselves to their caption: a mark grows right and down from
// its place in the layout, and is never smaller than designed.
void setCaption(QLabel* label, const QString& caption) {
    label->setText(caption);
    const QFontMetricsF metrics(label->font());
    label->resize(QSize(qCeil(metrics.horizontalAdvance(caption)), qCeil(metrics.height()))
                      .expandedTo(label->minimumSize()));
}

// The keys the shared rules name (ui/keys.h), as Qt calls them.
struct QtKey {
    Qt::Key qt;
    ui::Key key;
};
constexpr QtKey qtKeys[] = {
    {Qt::Key_Return, ui::Key::enter},  {Qt::Key_Enter, ui::Key::enter},
    {Qt::Key_Tab, ui::Key::tab},       {Qt::Key_Backtab, ui::Key::tab},
    {Qt::Key_Space, ui::Key::space},   {Qt::Key_Backspace, ui::Key::backspace},
    {Qt::Key_Escape, ui::Key::escape}, {Qt::Key_Delete, ui::Key::del},
    {Qt::Key_Left, ui::Key::left},     {Qt::Key_Up, ui::Key::up},
    {Qt::Key_Right, ui::Key::right},   {Qt::Key_Down, ui::Key::down},
    {Qt::Key_Comma, ui::Key::comma},   {Qt::Key_F1, ui::Key::f1},
    {Qt::Key_F2, ui::Key::f2},         {Qt::Key_F10, ui::Key::f10},
    {Qt::Key_Menu, ui::Key::menu},
};

} // namespace

ui::Key keyOf(const QKeyEvent& event) {
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // A letter with the Windows (Meta) key is the desktop's.
        return event.modifiers().testFlag(Qt::MetaModifier)
                   ? ui::Key::none
                   : ui::letterKey(static_cast<char32_t>(key));
    }
    const auto* it = std::find_if(std::begin(qtKeys), std::end(qtKeys),
                                  [key](const QtKey& k) { return k.qt == key; });
    return it != std::end(qtKeys) ? it->key : ui::Key::none;
}

ui::Modifiers modifiersOf(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    return {mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::ControlModifier),
            mods.testFlag(Qt::AltModifier)};
}

TForm1::TForm1(const QStringList& arguments, QWidget* parent)
    : QWidget(parent, formWindowFlags), ui::FormHandlers(words(arguments)) {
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
    tape_ = std::make_unique<TTape>(*this);
    session_ = std::make_unique<ui::Session>(*this, std::make_unique<TScreenReaderSpeaker>(*this),
                                             tape_->windowModel(),
                                             static_cast<ui::SettingsWindow&>(*this));
    focusSelectedRounding();
    tape_->keepPlace = [this](const QRect& place) {
        settings().keepTapePlace({place.x(), place.y(), place.width(), place.height()},
                                 tape_->scalePercent());
    };
    // Back from another program, perhaps another calculator that changed
    // the settings.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) {
                    session_->activated();
                }
            });
    contextMenu_ = std::make_unique<TContextMenu>(*this);
}

TForm1::~TForm1() {
    // The menu lets go of the settings first; the tape lets go of the
    // calculator before the destruction handler frees it (closeSession(),
    // unless the program ended otherwise).
    contextMenu_.reset();
    session_->closing();
    if (Form1 == this) {
        Form1 = nullptr;
    }
}

QPoint TForm1::keyboardMenuPoint() const {
    const ui::Point96 at = ui::keyboardMenuPoint(focusedControl());
    return mapToGlobal(QPoint(at.x, at.y));
}

void TForm1::closeSession() {
    if (session_->closing()) {
        tape_->awaitClosingOver();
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
    return qtext(ui::texts::formCaption);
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
            connect(button, &QPushButton::clicked, this,
                    [this, id = item.id] { TApplication::handle([&] { click(id); }); });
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

void TForm1::setControlText(ui::ControlId id, const std::u16string& text) {
    QWidget* widget = control(id);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        setCaption(label, qtext(text));
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(qtext(text));
    }
}
std::u16string TForm1::controlText(ui::ControlId id) const {
    const auto* edit = qobject_cast<const QLineEdit*>(control(id));
    return edit != nullptr ? edit->text().toStdU16String() : std::u16string();
}
ui::ControlId TForm1::focusedControl() const {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && isAncestorOf(focus) ? ui::ControlId(controls_.key(focus, 0))
                                                   : ui::noControl;
}
void TForm1::focusControl(ui::ControlId id) {
    control(id)->setFocus(Qt::OtherFocusReason);
}

void TForm1::setModeIndex(int index) {
    RadioGroup1->setItemIndex(index);
}
int TForm1::modeIndex() const {
    return RadioGroup1->itemIndex();
}

bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::Paint && !painted_) {
        // On the screen: the kept tape is read now, once this paint is done.
        painted_ = true;
        QTimer::singleShot(0, this, [this] { session_->shown(); });
    }
    return QWidget::event(event);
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

// Sees every key press before the focused control does. Returns true when
// the press is used up here. The keys' rules are the shared dispatch's:
// a command's key runs the command after the calculator has seen the
// key's character, exactly as it would without the command.
bool TForm1::keyPress(QKeyEvent* event) {
    QWidget* focus = QApplication::focusWidget();
    const ui::KeyEvent key{ui::KeyEvent::Kind::press,
                           {keyOf(*event), modifiersOf(*event)},
                           event->text().toStdU16String()};
    const ui::KeyStep step = ui::dispatchKey(ui::withFocusOn(key, focusedControl()), *this, *this);
    switch (step.kind) {
    case ui::KeyStep::Kind::focus:
        control(step.target)->setFocus(step.step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return true;
    case ui::KeyStep::Kind::openMenu:
        TApplication::handle([this] { contextMenu_->popupForKeyboard(); });
        return true;
    case ui::KeyStep::Kind::editMenu: {
        const QPoint at = keyboardMenuPoint();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, focus->mapFromGlobal(at), at);
        QApplication::sendEvent(focus, &request);
        return true;
    }
    case ui::KeyStep::Kind::pass:
        // The unit field pastes by itself (Ctrl+V, Shift+Insert); a
        // clipboard that would hold it for seconds, or has nothing, leaves
        // the field as it is.
        return focus == Edit3 && event->matches(QKeySequence::Paste) &&
               pasteWouldWait(QClipboard::Clipboard);
    case ui::KeyStep::Kind::used:
    case ui::KeyStep::Kind::refuse:
    case ui::KeyStep::Kind::makeCharacters:
        break;
    }
    return true;
}

void TForm1::handle(const std::function<void()>& handler) {
    TApplication::handle(handler);
}

void TForm1::run(ui::Command command) {
    contextMenu_->command(command);
}

} // namespace movrelta
