#include "window/contextmenu.h"

#include "ui/texts.h"
#include "window/qtext.h"
#include "window/application.h"
#include "window/form1.h"
#include "window/frame.h"
#include "window/pasteguard.h"
#include "window/scaledialog.h"
#include "window/settingsdialog.h"
#include "window/version.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstddef>
#include <iterator>

namespace movrelta {

namespace {

const QKeySequence menuShortcut(Qt::SHIFT | Qt::Key_F10);

// A command's key as Qt knows it, read from the label the menu shows.
QKeySequence sequenceOf(ui::KeyBinding binding) {
    return QKeySequence::fromString(QString::fromStdString(ui::shortcutLabel(binding)),
                                    QKeySequence::PortableText);
}

bool isKey(const QKeyEvent& event, const QKeySequence& key) {
    return QKeySequence(event.keyCombination()) == key;
}

} // namespace

TContextMenu::TContextMenu(TForm1& form) : form_(form) {
    form_.settings().changed = [this] {
        if (alwaysOnTopAction_ != nullptr) {
            alwaysOnTopAction_->setChecked(
                ui::commandState(ui::Command::alwaysOnTop, windowState()).checked);
        }
    };
}

TContextMenu::~TContextMenu() {
    form_.settings().changed = nullptr;
}

const UserSettings& TContextMenu::settings() const {
    return form_.settings().current();
}

TSettingsDialog* TContextMenu::settingsDialog() const {
    return settingsDialog_;
}
QDialog* TContextMenu::keyList() const {
    return keyList_;
}
QMessageBox* TContextMenu::aboutBox() const {
    return about_;
}

bool TContextMenu::menuKey(const QKeyEvent& event, bool inUnitField) {
    if (inUnitField && event.matches(QKeySequence::Paste)) {
        // The field pastes by itself (Ctrl+V, Shift+Insert); a clipboard
        // that would hold it for seconds, or has nothing, leaves the field as
        // it is.
        return pasteWouldWait(QClipboard::Clipboard);
    }
    if (isKey(event, menuShortcut) || event.key() == Qt::Key_Menu) {
        // An edit box keeps its own menu, as it does for a right click.
        QWidget* focus = QApplication::focusWidget();
        if (qobject_cast<QLineEdit*>(focus) != nullptr) {
            if (event.key() != Qt::Key_Menu) {
                const QPoint centre = focus->rect().center();
                QContextMenuEvent request(QContextMenuEvent::Keyboard, centre,
                                          focus->mapToGlobal(centre));
                QApplication::sendEvent(focus, &request);
            }
            return event.key() != Qt::Key_Menu;
        }
        run(&TContextMenu::popupForKeyboard);
        return true;
    }
    return false;
}

void TContextMenu::command(int id) {
    AmountForm form = AmountForm::dhm;
    if (const ui::MenuCommand* item = ui::commandById(id, &form)) {
        run(item->command, form);
    }
}

void TContextMenu::run(void (TContextMenu::*handler)()) {
    TApplication::handle([this, handler] { (this->*handler)(); });
}

void TContextMenu::run(ui::Command chosen, AmountForm form) {
    TApplication::handle([this, chosen, form] { ui::runCommand(chosen, *this, form); });
}

QMenu* TContextMenu::menu() {
    if (menu_ == nullptr) {
        buildMenu();
    }
    return menu_;
}

void TContextMenu::buildMenu() {
    menu_ = new QMenu(&form_);
    menu_->setObjectName(QStringLiteral("contextMenu"));
    menu_->setToolTipsVisible(true);
    // An item pressed by an assistive tool closes the menu as a click does.
    connect(menu_, &QMenu::triggered, menu_, &QWidget::hide);
    const ui::WindowState window = windowState();
    for (const ui::MenuCommand& item : ui::menuCommands) {
        const ui::CommandState state = ui::commandState(item.command, window);
        if (item.command == ui::Command::copyAs) {
            // One item per form, showing the result as that form writes it.
            QMenu* copyAsMenu = menu_->addMenu(qtext(item.text));
            copyAsMenu->setObjectName(QStringLiteral("copyAsMenu"));
            copyAsMenu->setToolTipsVisible(true);
            for (std::size_t i = 0; i < allAmountForms.size(); ++i) {
                const AmountForm form = allAmountForms[i];
                QAction* action = copyAsMenu->addAction(QString());
                action->setToolTip(formTitle(form));
                connect(action, &QAction::triggered, this,
                        [this, form] { run(ui::Command::copyAs, form); });
                copyAsActions_[i] = action;
            }
        } else {
            QAction* action = menu_->addAction(qtext(item.text));
            action->setShortcut(sequenceOf(item.key));
            if (item.command == ui::Command::alwaysOnTop) {
                action->setCheckable(true);
                alwaysOnTopAction_ = action;
            }
            if (!state.enabled) {
                action->setEnabled(false);
                action->setToolTip(qtext(state.tooltip));
            }
            connect(action, &QAction::triggered, this,
                    [this, command = item.command] { run(command); });
        }
        if (item.separatorAfter) {
            menu_->addSeparator();
        }
    }

    // The shortcuts are shown in the menu; the window itself handles them
    // (its key preview), after the calculator has seen the typed character.
    for (QAction* action : menu_->actions()) {
        action->setShortcutContext(Qt::WidgetShortcut);
    }
}

TCalculator& TContextMenu::calculator() {
    return *form_.calculator();
}

AmountForm TContextMenu::copyForm() const {
    return settings().copyForm;
}

ui::WindowState TContextMenu::windowState() const {
    return {settings().alwaysOnTop, canKeepAbove()};
}

void TContextMenu::popup(const QPoint& globalPos) {
    QMenu* m = menu();
    for (std::size_t i = 0; i < allAmountForms.size(); ++i) {
        copyAsActions_[i]->setText(
            QString::fromStdU16String(ui::resultText(*form_.calculator(), allAmountForms[i])));
    }
    alwaysOnTopAction_->setChecked(
        ui::commandState(ui::Command::alwaysOnTop, windowState()).checked);
    m->popup(globalPos);
}

void TContextMenu::popupForKeyboard() {
    QWidget* focus = QApplication::focusWidget();
    QWidget* at = focus != nullptr && form_.isAncestorOf(focus) ? focus : &form_;
    popup(at->mapToGlobal(at->rect().center()));
}

void TContextMenu::setClipboardText(const std::u16string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdU16String(text));
}

std::u16string TContextMenu::clipboardText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Text this program copied is at hand; another program's is asked for,
    // and a stopped one must not hold the window.
    if (!clipboard->ownsClipboard()) {
        switch (probeClipboard()) {
        case ClipboardProbe::empty:
            return {};
        case ClipboardProbe::silent:
            throw ClipboardError(ClipboardError::Reason::unavailable);
        case ClipboardProbe::ready:
            break;
        }
    }
    return clipboard->text().toStdU16String();
}

void TContextMenu::setAlwaysOnTop(bool on) {
    UserSettings changed = settings();
    changed.alwaysOnTop = on;
    form_.settings().apply(changed);
}

void TContextMenu::showSettings() {
    if (settingsDialog_ != nullptr) {
        settingsDialog_->activateWindow();
        return;
    }
    auto* dialog = new TSettingsDialog(settings(), &form_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, shown = settings()] {
        const UserSettings chosen = dialog->settings();
        TApplication::handle([this, &shown, &chosen] { form_.settings().applyChosen(shown, chosen); });
    });
    settingsDialog_ = dialog;
    dialog->open();
}

TScaleDialog* TContextMenu::scaleDialog() const {
    return scaleDialog_;
}

void TContextMenu::showScale() {
    if (scaleDialog_ != nullptr) {
        scaleDialog_->activateWindow();
        return;
    }
    const TCalculator& calc = *form_.calculator();
    auto* dialog = new TScaleDialog(
        ScaleDialogModel(calc.cvalue().value, calc.dayMinutes(), settings()), &form_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // OK closes the dialog only once the scaling is applied; a refusal
    // shows the error box and leaves the dialog open.
    disconnect(dialog->buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(dialog->buttons, &QDialogButtonBox::accepted, this, [this, dialog] {
        TApplication::handle([this, dialog] {
            UserSettings changed = settings();
            form_.spoken().holdWhile([&] {
                dialog->model().apply(*form_.calculator(), changed);
                dialog->accept();
            });
            form_.settings().apply(changed);
        });
    });
    scaleDialog_ = dialog;
    dialog->open();
}

void TContextMenu::showTape() {
    form_.tape().show();
}

void TContextMenu::showKeyList() {
    if (keyList_ != nullptr) {
        keyList_->raise();
        keyList_->activateWindow();
        return;
    }
    auto* dialog = new QDialog(&form_);
    dialog->setObjectName(QStringLiteral("keyList"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(qtext(texts::keyList));

    const std::vector<ui::KeyListLine> lines = ui::keyListLines();
    auto* table = new QTableWidget(static_cast<int>(lines.size()), 2, dialog);
    table->setObjectName(QStringLiteral("keyTable"));
    table->setAccessibleName(qtext(texts::keyList));
    table->setHorizontalHeaderLabels({qtext(texts::keyColumn), qtext(texts::meaningColumn)});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    int row = 0;
    for (const ui::KeyListLine& line : lines) {
        table->setItem(row, 0, new QTableWidgetItem(qtext(line.keys)));
        table->setItem(row, 1, new QTableWidgetItem(qtext(line.meaning)));
        ++row;
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->button(QDialogButtonBox::Close)->setText(qtext(texts::close));
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(table);
    layout->addWidget(buttons);
    // Wide enough for the longest line of the table, so that no text is cut.
    const QMargins margins = layout->contentsMargins();
    const int tableWidth = table->horizontalHeader()->length() + 2 * table->frameWidth() +
                           table->verticalScrollBar()->sizeHint().width();
    dialog->resize(std::max(520, tableWidth + margins.left() + margins.right()), 460);
    keyList_ = dialog;
    dialog->show();
}

void TContextMenu::showAbout() {
    if (about_ != nullptr) {
        about_->raise();
        about_->activateWindow();
        return;
    }
    auto* box = new QMessageBox(&form_);
    box->setObjectName(QStringLiteral("aboutBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(qtext(texts::about));
    box->setTextFormat(Qt::PlainText);
    box->setIconPixmap(applicationIcon().pixmap(64, 64));
    box->setText(qtext(texts::aboutHeading) + QLatin1String(version::product));
    box->setInformativeText(qtext(texts::aboutDetails));
    box->setStandardButtons(QMessageBox::Ok);
    about_ = box;
    box->show();
}

} // namespace movrelta
