#include "window/contextmenu.h"

#include "calc/keyhelp.h"
#include "ui/texts.h"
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

const QKeySequence copyKey(Qt::CTRL | Qt::Key_C);
const QKeySequence pasteKey(Qt::CTRL | Qt::Key_V);
const QKeySequence settingsKey(Qt::CTRL | Qt::Key_Comma);
const QKeySequence keyListKey(Qt::Key_F1);
const QKeySequence menuKey(Qt::SHIFT | Qt::Key_F10);
const QKeySequence tapeKey(Qt::CTRL | Qt::Key_T);
// 結果の計算 (keisan); not Ctrl+H or Ctrl+M, whose characters are keys.
const QKeySequence scaleKey(Qt::CTRL | Qt::Key_K);

QString qtext(const char16_t* s) {
    return QString::fromUtf16(s);
}

bool isKey(const QKeyEvent& event, const QKeySequence& key) {
    return QKeySequence(event.keyCombination()) == key;
}

} // namespace

TContextMenu::TContextMenu(TForm1& form) : form_(form) {
    form_.settings().changed = [this] {
        if (alwaysOnTopAction_ != nullptr) {
            alwaysOnTopAction_->setChecked(settings().alwaysOnTop && canKeepAbove());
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
TScaleDialog* TContextMenu::scaleDialog() const {
    return scaleDialog_;
}
QDialog* TContextMenu::keyList() const {
    return keyList_;
}
QMessageBox* TContextMenu::aboutBox() const {
    return about_;
}

bool TContextMenu::shortcut(const QKeyEvent& event, bool inUnitField) {
    if (inUnitField && event.matches(QKeySequence::Paste)) {
        // The field pastes by itself (Ctrl+V, Shift+Insert); a clipboard
        // that would hold it for seconds, or has nothing, leaves the field as
        // it is.
        return pasteWouldWait(QClipboard::Clipboard);
    }
    if (isKey(event, copyKey) || isKey(event, pasteKey)) {
        if (inUnitField) {
            return false; // the field copies by itself
        }
        run(isKey(event, copyKey) ? &TContextMenu::copy : &TContextMenu::paste);
        return true;
    }
    if (isKey(event, settingsKey)) {
        run(&TContextMenu::showSettings);
        return true;
    }
    if (isKey(event, tapeKey)) {
        run(&TContextMenu::showTape);
        return true;
    }
    if (isKey(event, scaleKey)) {
        run(&TContextMenu::showScale);
        return true;
    }
    if (isKey(event, keyListKey)) {
        run(&TContextMenu::showKeyList);
        return true;
    }
    if (isKey(event, menuKey) || event.key() == Qt::Key_Menu) {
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

void TContextMenu::run(void (TContextMenu::*command)()) {
    TApplication::handle([this, command] { (this->*command)(); });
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
    const auto command = [this](QMenu* menu, const QString& text, const QKeySequence& key,
                                void (TContextMenu::*handler)()) {
        QAction* action = menu->addAction(text);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, [this, handler] { run(handler); });
        return action;
    };

    command(menu_, QStringLiteral("コピー"), copyKey, &TContextMenu::copy);
    QMenu* copyAsMenu = menu_->addMenu(QStringLiteral("形式を指定してコピー"));
    copyAsMenu->setObjectName(QStringLiteral("copyAsMenu"));
    copyAsMenu->setToolTipsVisible(true);
    for (std::size_t i = 0; i < allAmountForms.size(); ++i) {
        const AmountForm form = allAmountForms[i];
        QAction* action = copyAsMenu->addAction(QString());
        action->setToolTip(formTitle(form));
        connect(action, &QAction::triggered, this,
                [this, form] { TApplication::handle([this, form] { copyAs(form); }); });
        copyAsActions_[i] = action;
    }
    command(menu_, QStringLiteral("貼り付け"), pasteKey, &TContextMenu::paste);
    menu_->addSeparator();

    alwaysOnTopAction_ = menu_->addAction(QStringLiteral("常に手前に表示"));
    alwaysOnTopAction_->setCheckable(true);
    if (!canKeepAbove()) {
        alwaysOnTopAction_->setEnabled(false);
        alwaysOnTopAction_->setToolTip(keepAboveRefused());
    }
    connect(alwaysOnTopAction_, &QAction::triggered, this,
            [this](bool on) { TApplication::handle([this, on] { setAlwaysOnTop(on); }); });
    command(menu_, QStringLiteral("設定…"), settingsKey, &TContextMenu::showSettings);
    menu_->addSeparator();

    command(menu_, QStringLiteral("テープ"), tapeKey, &TContextMenu::showTape);
    command(menu_,
            QString::fromUtf8(texts::scaleCommand.data(),
                              static_cast<qsizetype>(texts::scaleCommand.size())),
            scaleKey, &TContextMenu::showScale);
    menu_->addSeparator();

    command(menu_, QStringLiteral("キー操作一覧"), keyListKey, &TContextMenu::showKeyList);
    command(menu_, QStringLiteral("バージョン情報"), {}, &TContextMenu::showAbout);

    // The shortcuts are shown in the menu; the window itself handles them
    // (shortcut()), after the calculator has seen the typed character.
    for (QAction* action : menu_->actions()) {
        action->setShortcutContext(Qt::WidgetShortcut);
    }
}

QString TContextMenu::formText(AmountForm form) const {
    const TCalculator& calculator = *form_.calculator();
    return QString::fromStdU16String(
        formatAmount(calculator.cvalue().value, form, calculator.dayMinutes()));
}

void TContextMenu::popup(const QPoint& globalPos) {
    QMenu* m = menu();
    for (std::size_t i = 0; i < allAmountForms.size(); ++i) {
        copyAsActions_[i]->setText(formText(allAmountForms[i]));
    }
    alwaysOnTopAction_->setChecked(settings().alwaysOnTop && canKeepAbove());
    m->popup(globalPos);
}

void TContextMenu::popupForKeyboard() {
    QWidget* focus = QApplication::focusWidget();
    QWidget* at = focus != nullptr && form_.isAncestorOf(focus) ? focus : &form_;
    popup(at->mapToGlobal(at->rect().center()));
}

void TContextMenu::copy() {
    copyAs(settings().copyForm);
}

void TContextMenu::copyAs(AmountForm form) {
    QGuiApplication::clipboard()->setText(formText(form));
}

void TContextMenu::paste() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Text this program copied is at hand; another program's is asked for,
    // and a stopped one must not hold the window.
    if (!clipboard->ownsClipboard()) {
        switch (probeClipboard()) {
        case ClipboardProbe::empty:
            throw ClipboardError(ClipboardError::Reason::empty);
        case ClipboardProbe::silent:
            throw ClipboardError(ClipboardError::Reason::unavailable);
        case ClipboardProbe::ready:
            break;
        }
    }
    const QString text = clipboard->text();
    // Read in place: a pasted log can be megabytes long.
    const std::u16string_view view(reinterpret_cast<const char16_t*>(text.utf16()),
                                   static_cast<std::size_t>(text.size()));
    TCalculator& calculator = *form_.calculator();
    calculator.recall(readPastedAmount(view, calculator.dayMinutes()));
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
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const UserSettings chosen = dialog->settings();
        TApplication::handle([this, &chosen] { form_.settings().apply(chosen); });
    });
    settingsDialog_ = dialog;
    dialog->open();
}

void TContextMenu::showScale() {
    if (scaleDialog_ != nullptr) {
        scaleDialog_->activateWindow();
        return;
    }
    const TCalculator& calculator = *form_.calculator();
    auto* dialog = new TScaleDialog(
        ScaleDialogModel(calculator.cvalue().value, calculator.dayMinutes(), settings()), &form_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // OK closes the dialog only once the scaling is applied; a refusal
    // shows the error box and leaves the dialog open.
    disconnect(dialog->buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(dialog->buttons, &QDialogButtonBox::accepted, this, [this, dialog] {
        TApplication::handle([this, dialog] {
            UserSettings changed = settings();
            dialog->model().apply(*form_.calculator(), changed);
            dialog->accept();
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
    dialog->setWindowTitle(QStringLiteral("キー操作一覧"));

    auto* table = new QTableWidget(static_cast<int>(std::size(keyHelp)), 2, dialog);
    table->setObjectName(QStringLiteral("keyTable"));
    table->setAccessibleName(QStringLiteral("キー操作一覧"));
    table->setHorizontalHeaderLabels({QStringLiteral("キー"), QStringLiteral("操作")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    int row = 0;
    for (const KeyHelp& help : keyHelp) {
        table->setItem(row, 0, new QTableWidgetItem(qtext(help.keys)));
        table->setItem(row, 1, new QTableWidgetItem(qtext(help.meaning)));
        ++row;
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("閉じる"));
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
    box->setWindowTitle(QStringLiteral("バージョン情報"));
    box->setTextFormat(Qt::PlainText);
    box->setIconPixmap(applicationIcon().pixmap(64, 64));
    box->setText(QStringLiteral("Movrelta バージョン %1").arg(QLatin1String(version::product)));
    box->setInformativeText(QStringLiteral("勤務時間の計算機\n"
                                           "ライセンス: MIT\n"
                                           "Movrelta 開発チーム"));
    box->setStandardButtons(QMessageBox::Ok);
    about_ = box;
    box->show();
}

} // namespace movrelta
