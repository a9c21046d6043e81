/*
 * Turns the window's commands into a Qt menu and dialogs. A chosen item or a key's command goes
 * through run to ui::runCommand, which gets this object as its host for the clipboard, the
 * settings and the dialogs. The menu is built once and afterwards only refreshed, by position, so
 * the items must keep the number and order they had when it was built. The dialogs are children of
 * the form that delete themselves on closing; the QPointers then turn null, and a request made
 * while one is still open brings it forward instead of making a second.
 */
#include "window/contextmenu.h"

#include "ui/texts.h"
#include "window/application.h"
#include "window/form1.h"
#include "window/frame.h"
#include "window/qtext.h"
#include "window/scaledialog.h"
#include "window/settingsdialog.h"

#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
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

// A command's key as Qt knows it, read from the label the menu shows.
QKeySequence sequenceOf(const std::string& label) {
    // PortableText reads names such as "Ctrl+C" the same in every locale, where native text would
    // depend on Qt's translation. An empty label gives an empty sequence, so the item has no
    // shortcut.
    return QKeySequence::fromString(QString::fromStdString(label), QKeySequence::PortableText);
}

} // namespace

TContextMenu::TContextMenu(TForm1& form) : form_(form) {
    // The check mark follows the setting, changed from anywhere.
    form_.settings().changed = [this] {
        // Before the first use there is nothing to update: buildMenu reads the current states
        // itself.
        if (menu_ != nullptr) {
            refreshMenu();
        }
    };
}

TContextMenu::~TContextMenu() {
    // The callback holds this object's address, so it must not stay behind in the form's settings.
    form_.settings().changed = nullptr;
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

void TContextMenu::command(ui::Command chosen) {
    run(chosen);
}

void TContextMenu::run(ui::Command chosen, AmountForm form) {
    // A failure ends here in the error box, so callers get no result and no exception.
    TApplication::handle([this, chosen, form] { ui::runCommand(chosen, *this, form); });
}

// A menu that exists already is returned as it stands, with states that may be old; popup
// refreshes it.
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
    // Set when an item with items of its own comes by. The numbering must list that item before
    // its subitems, as they are added through this pointer.
    QMenu* submenu = nullptr;
    const std::vector<ui::MenuItem> items = ui::menuItems(*this);
    for (const ui::NumberedItem& numbered : ui::numberedItems(items)) {
        const ui::MenuItem& item = *numbered.item;
        if (numbered.inSubmenu) {
            QAction* action = submenu->addAction(QString());
            // The command and form are captured by value, because the item list ends with this
            // function while the action lives on.
            connect(action, &QAction::triggered, this,
                    [this, command = item.command, form = item.form] { run(command, form); });
            actions_.push_back(action);
            continue;
        }
        if (!item.items.empty()) {
            submenu = menu_->addMenu(qtext(item.text));
            submenu->setObjectName(QStringLiteral("copyAsMenu"));
            submenu->setToolTipsVisible(true);
            actions_.push_back(submenu->menuAction());
        } else {
            QAction* action = menu_->addAction(qtext(item.text));
            action->setShortcut(sequenceOf(item.shortcut));
            action->setCheckable(item.checkable);
            connect(action, &QAction::triggered, this,
                    [this, command = item.command] { run(command); });
            actions_.push_back(action);
        }
        // Subitems have left the loop by now, so separators go into the main menu only.
        if (item.separatorAfter) {
            menu_->addSeparator();
        }
    }

    // The shortcuts are shown in the menu; the window itself handles them
    // (its key dispatch), after the calculator has seen the typed character.
    for (QAction* action : menu_->actions()) {
        // With the default window-wide context Qt would claim the key itself, ahead of the
        // window's dispatch.
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    refreshMenu();
}

void TContextMenu::refreshMenu() {
    const std::vector<ui::MenuItem> items = ui::menuItems(*this);
    for (const ui::NumberedItem& numbered : ui::numberedItems(items)) {
        // Numbers start at 1 and count subitems too: if the submenu is number 3, its action is at
        // index 2 and its first subitem, number 4, at index 3.
        QAction* a = actions_[static_cast<std::size_t>(numbered.number - 1)];
        a->setText(qtext(numbered.item->text));
        a->setEnabled(numbered.item->enabled);
        // Setting the check mark emits toggled, not triggered, so a refresh never runs the
        // command.
        a->setChecked(numbered.item->checked);
        a->setToolTip(qtext(numbered.item->tooltip));
    }
}

ui::Session& TContextMenu::session() {
    return form_.session();
}

bool TContextMenu::canKeepAbove() const {
    // The qualified name reaches the free function; without it this method would call itself for
    // ever.
    return movrelta::canKeepAbove();
}

void TContextMenu::popup(const QPoint& globalPos) {
    QMenu* m = menu();
    // Texts and enabled states may have changed since the last showing, so they are read again
    // each time.
    refreshMenu();
    m->popup(globalPos);
}

void TContextMenu::popupForKeyboard() {
    popup(form_.keyboardMenuPoint());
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
            // Thrown rather than returned as empty text, so that run reports it and the paste
            // changes nothing.
            throw ClipboardError(ClipboardError::Reason::unavailable);
        case ClipboardProbe::ready:
            break;
        }
    }
    return clipboard->text().toStdU16String();
}

void TContextMenu::setAlwaysOnTop(bool on) {
    form_.settings().setAlwaysOnTop(on);
}

void TContextMenu::showSettings() {
    if (settingsDialog_ != nullptr) {
        settingsDialog_->activateWindow();
        return;
    }
    auto* dialog = new TSettingsDialog(ui::SettingsDialogModel(*this), &form_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const ui::SettingsDialogModel model = dialog->model();
        TApplication::handle([this, &model] { model.accept(form_.settings()); });
    });
    settingsDialog_ = dialog;
    // Returns at once, with the dialog modal to its window; the choice arrives later through
    // accepted.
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
    auto* dialog = new TScaleDialog(ui::ScaleDialogModel(form_.settings()), &form_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // OK closes the dialog only once the scaling is applied; a refusal
    // shows the error box and leaves the dialog open.
    disconnect(dialog->buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(dialog->buttons, &QDialogButtonBox::accepted, this, [this, dialog] {
        TApplication::handle([this, dialog] {
            const ui::ScaleDialogModel model = dialog->model();
            // The dialog is closed by the callback given to the model, so accept must not be
            // connected to the button as well.
            model.accept(form_.settings(), [dialog] { dialog->accept(); });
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
    dialog->setWindowTitle(qtext(ui::texts::keyList));

    const std::vector<ui::KeyListLine> lines = ui::keyListLines();
    auto* table = new QTableWidget(static_cast<int>(lines.size()), 2, dialog);
    table->setObjectName(QStringLiteral("keyTable"));
    table->setAccessibleName(qtext(ui::texts::keyList));
    table->setHorizontalHeaderLabels(
        {qtext(ui::texts::keyColumn), qtext(ui::texts::meaningColumn)});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    int row = 0;
    for (const ui::KeyListLine& line : lines) {
        table->setItem(row, 0, new QTableWidgetItem(qtext(line.keys)));
        table->setItem(row, 1, new QTableWidgetItem(qtext(line.meaning)));
        ++row;
    }
    // Measured after the cells are filled, since the window's width is worked out from these
    // columns.
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->button(QDialogButtonBox::Close)->setText(qtext(ui::texts::close));
    // Close has the reject role, so the button box emits rejected for it, never accepted.
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(table);
    layout->addWidget(buttons);
    // Wide enough for the longest line of the table, so that no text is cut.
    const QMargins margins = layout->contentsMargins();
    const int tableWidth = table->horizontalHeader()->length() + 2 * table->frameWidth() +
                           table->verticalScrollBar()->sizeHint().width();
    // With columns of 400 pixels, a frame of 1, a scroll bar of 15 and margins of 9, the table
    // needs 417 and the dialog 435; keyListWidth is used if it is larger.
    dialog->resize(std::max(ui::keyListWidth, tableWidth + margins.left() + margins.right()),
                   ui::keyListHeight);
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
    box->setWindowTitle(qtext(ui::texts::about));
    box->setTextFormat(Qt::PlainText);
    box->setIconPixmap(applicationIcon().pixmap(64, 64));
    box->setText(qtext(ui::aboutHeading()));
    box->setInformativeText(qtext(ui::aboutDetails()));
    box->setStandardButtons(QMessageBox::Ok);
    about_ = box;
    // Shown without blocking, like the key list, so the calculator stays usable beside it.
    box->show();
}

} // namespace movrelta
