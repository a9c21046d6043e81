/*
 * Lists the tape in a tool window and turns clicks, keys, double clicks and menu choices into
 * commands. Each goes through perform() to carryOut(), which tells the model which rows are
 * current and selected, then carries out what the model answers: select, correct, copy, ask or
 * write a CSV file. An open correction field is held in editor_, and null there means none is
 * open. eventFilter() sees the keys of the list, the buttons and that field before they do.
 * However a correction ends, dropEditor() takes the field away; closeEditor() also tells the model
 * how it ended.
 */
#include "window/tapewindow.h"

#include "ui/keymap.h"
#include "ui/texts.h"
#include "window/application.h"
#include "window/form1.h"
#include "window/qtext.h"
#include "window/tapedelegate.h"
#include "worktime/errors.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>
#include <memory>
#include <vector>

namespace movrelta {

namespace {

// The status line quotes folders and files, which can be longer than any
// screen and hold no blank to wrap at: it wraps within the window's width,
// at a blank where it can and anywhere where it must, and never makes the
// window wider. Plain text: a path is shown as it is, never as markup.
class StatusLine final : public QLabel {
public:
    explicit StatusLine(QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        // Ignored makes the layout disregard the width hint, so a long path cannot push the window
        // wider; the height needed comes from heightForWidth() instead.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    bool hasHeightForWidth() const override { return true; }

    // Measures with the same layOut() that paintEvent() draws with, so the room given matches the
    // lines drawn. The result is rounded up, since a fraction cut off would clip the last line,
    // and is at least one line of the font.
    int heightForWidth(int width) const override {
        const QMargins margins = contentsMargins();
        QTextLayout lines;
        const qreal height = layOut(lines, width - margins.left() - margins.right());
        return std::max(qCeil(height), fontMetrics().height()) + margins.top() + margins.bottom();
    }

    // Asks for one line's height and no width beyond the margins, whatever the text, where
    // QLabel's own hint would grow with it.
    QSize minimumSizeHint() const override {
        const QMargins margins = contentsMargins();
        return {margins.left() + margins.right(),
                fontMetrics().height() + margins.top() + margins.bottom()};
    }

    QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        QTextLayout lines;
        layOut(lines, contentsRect().width());
        lines.draw(&painter, contentsRect().topLeft());
    }

private:
    // The text in lines of `width` pixels: their height.
    qreal layOut(QTextLayout& lines, int width) const {
        lines.setText(text());
        lines.setFont(font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // A layout made by hand knows nothing of the widget, so its direction has to be passed on.
        option.setTextDirection(layoutDirection());
        lines.setTextOption(option);
        qreal height = 0;
        lines.beginLayout();
        // createLine() gives an invalid line once the text is used up, which ends the loop. Each
        // line starts where the heights before it add up to: three lines of 18 pixels sit at 0, 18
        // and 36, and 54 is returned.
        for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
            // Margins wider than the widget make `width` zero or negative: 10 pixels less margins
            // of 6 and 6 give -2, laid out as 1.
            line.setLineWidth(std::max(width, 1));
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        lines.endLayout();
        return height;
    }
};

} // namespace

TTapeWindow::TTapeWindow(TTapeModel& model, ui::TapeWindowModel& tape, QWidget* parent)
    : QWidget(parent, Qt::Tool), model_(model), tape_(tape) {
    setObjectName(QStringLiteral("TapeWindow"));
    setWindowTitle(qtext(ui::texts::tapeTitle));
    // Opening the tape leaves the keyboard with the calculator.
    setAttribute(Qt::WA_ShowWithoutActivating);

    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("TapeList"));
    list_->setAccessibleName(qtext(ui::texts::tapeTitle));
    list_->setModel(&model_);
    list_->setItemDelegate(new TTapeDelegate(model_, list_));
    // The view measures one row and uses its size for the rest, so the delegate has to give rows
    // of one height.
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The window can be made as small as its smallest place allows
    // (ui/tapeplace.h): the list gives up its rows first.
    list_->setMinimumSize(1, 1);

    // The buttons as the layout table has them (ui/tapewindow.h).
    auto* buttons = new QHBoxLayout;
    bool right = false;
    // The table has to name copy all, clear and one more command: the three button pointers have
    // no initial value and are used below. A command other than the first two lands in export_.
    for (const ui::TapeButton& entry : ui::tapeButtons) {
        auto* button = new QPushButton(qtext(entry.text), this);
        button->setAutoDefault(false);
        // The stretch goes in once, before the first entry marked as right; the entries after it
        // follow on that side.
        if (entry.atRight && !right) {
            buttons->addStretch();
            right = true;
        }
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this,
                [this, command = entry.command] { perform(command); });
        (entry.command == ui::Command::tapeCopyAll ? copyAll_
         : entry.command == ui::Command::tapeClear ? clear_
                                                   : export_) = button;
    }
    status_ = new StatusLine(this);
    status_->setObjectName(QStringLiteral("TapeStatus"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(ui::tapeMargin, ui::tapeMargin, ui::tapeMargin, ui::tapeMargin);
    layout->setSpacing(ui::tapeMargin);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    layout->addWidget(status_);

    // The row commands' keys: on the list, and the whole window's on its
    // buttons; the correction field keeps its own.
    list_->installEventFilter(this);
    for (QPushButton* button : {copyAll_, export_, clear_}) {
        button->installEventFilter(this);
    }
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A click of the right button: on the line under the pointer.
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A click where there is no line leaves the current line alone, and the menu is then for
        // that one. A scroll area reports this position in its viewport's coordinates, so the
        // mapping below starts from the viewport too.
        if (const QModelIndex index = list_->indexAt(at); index.isValid()) {
            list_->setCurrentIndex(index);
        }
        showMenu(list_->viewport()->mapToGlobal(at));
    });
    connect(list_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // carryOut() reads the current line from the list, so it has to be set before the command
        // runs.
        list_->setCurrentIndex(index);
        perform(ui::tapeActivateCommand());
    });

    // Scrolling moves the rows away from the correction field: it closes.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { closeEditor(ui::CorrectionEnd::scrolled); });
    const QFontMetrics metrics = list_->fontMetrics();
    const ui::TapeSize first =
        ui::tapeFirstSize(TTapeDelegate::columns(metrics).total(), metrics.height() + 6);
    resize(first.width, first.height);
    updateStatus();
}

void TTapeWindow::showAdded(const ui::TapeRowsAdded& added) {
    if (added.scrollToNewest) {
        // Waits for the event loop, so that the view has taken in the new rows before it scrolls.
        // With list_ as the context, the call is dropped if the list is gone by then.
        QTimer::singleShot(0, list_, [list = list_] { list->scrollToBottom(); });
    }
    if (!added.announcement.empty()) {
        // The announcement travels as the accessible name only; the text shown in the status line
        // stays as it is.
        status_->setAccessibleName(qtext(added.announcement));
        QAccessibleEvent event(status_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void TTapeWindow::perform(ui::Command command) {
    TApplication::handle([this, command] { carryOut(command); });
}

void TTapeWindow::carryOut(ui::Command command) {
    ui::TapeSelection selection;
    if (const QModelIndex current = list_->currentIndex(); current.isValid()) {
        selection.current = static_cast<std::size_t>(current.row());
    }
    // Qt gives the selected indexes in no sorted order, so rows can reach the model as 5, 2, 3.
    for (const QModelIndex& index : list_->selectionModel()->selectedIndexes()) {
        selection.selected.push_back(static_cast<std::size_t>(index.row()));
    }
    const ui::TapeNext next = tape_.run(command, selection);
    // Goes before the steps below: openEditor() overwrites editor_, and a field still open would
    // be left on screen with nothing pointing to it.
    if (next.dropCorrection && editor_ != nullptr) {
        dropEditor();
    }
    // Comes before the correction opens, since making a line current can scroll the list, and
    // scrolling closes the field.
    if (next.select) {
        list_->setCurrentIndex(model_.index(static_cast<int>(*next.select)));
    }
    if (next.correction) {
        openEditor(*next.correction);
    }
    if (next.clipboard) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(*next.clipboard));
    }
    if (next.question) {
        QMessageBox box(QMessageBox::Question, qtext(next.question->title),
                        qtext(next.question->text), QMessageBox::NoButton, this);
        box.setTextFormat(Qt::PlainText);
        QPushButton* yes = box.addButton(qtext(next.question->yes), QMessageBox::AcceptRole);
        // "No" is the default, so Enter declines. Only a click on the other button goes on;
        // closing the box counts as declining.
        box.setDefaultButton(box.addButton(qtext(next.question->no), QMessageBox::RejectRole));
        box.exec();
        if (box.clickedButton() == yes) {
            // Calls itself and not perform(), so a failure reaches the handler already around this
            // call. The selection is read from the list again.
            carryOut(next.question->then);
        }
    }
    if (next.askForCsvFile) {
        if (const QString path = askForCsvFile(); !path.isEmpty()) {
            writeCsv(path);
        }
    }
}

void TTapeWindow::openEditor(const ui::TapeCorrectionField& field) {
    const int line = static_cast<int>(field.line);
    // Scrolls while editor_ is still null: the scroll bar's signal then finds nothing to close,
    // and visualRect() below gives the row's final place.
    list_->scrollTo(model_.index(line));
    // A child of the window, not of the list, so screen readers find it.
    editor_ = new QLineEdit(this);
    editor_->setObjectName(QStringLiteral("TapeCorrection"));
    editor_->setAccessibleName(qtext(field.texts.name));
    editor_->setAccessibleDescription(qtext(field.texts.description));
    editor_->setText(qtext(field.text));
    editor_->selectAll();
    const QRect line_ = list_->visualRect(model_.index(line));
    // Widens the cell by 2 pixels on the left and cuts it to what the viewport shows. A cell at x
    // 100, 80 wide, becomes 98 and 82 wide; in a viewport 170 wide, 72 remain.
    const QRect cell = TTapeDelegate::entryCell(line_, list_->fontMetrics())
                           .adjusted(-2, 0, 0, 0)
                           .intersected(list_->viewport()->rect());
    editor_->setGeometry(QRect(list_->viewport()->mapTo(this, cell.topLeft()), cell.size()));
    editor_->installEventFilter(this);
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
}

// May be called with no field open, as each scroll of the list does; it then does nothing.
void TTapeWindow::closeEditor(ui::CorrectionEnd how) {
    if (editor_ == nullptr) {
        return;
    }
    // The field goes before the model hears of it, so a scroll or focus change during
    // endCorrection() finds editor_ null and cannot end the correction twice.
    const std::u16string text = dropEditor();
    // Back on the row, after an error box too.
    TApplication::handle([&] {
        tape_.endCorrection(how, text, [this](std::size_t line) {
            list_->setCurrentIndex(model_.index(static_cast<int>(line)));
        });
    });
    list_->setFocus(Qt::OtherFocusReason);
}

// Needs an open field. editor_ is cleared and the filter removed before hiding, so the loss of
// focus that hiding causes is not taken for the user leaving. deleteLater() is needed because the
// call can come from within the field's own key event.
std::u16string TTapeWindow::dropEditor() {
    QLineEdit* editor = editor_;
    editor_ = nullptr;
    const std::u16string text = editor->text().toStdU16String();
    editor->removeEventFilter(this);
    editor->hide();
    editor->deleteLater();
    list_->setFocus(Qt::OtherFocusReason);
    return text;
}

bool TTapeWindow::eventFilter(QObject* watched, QEvent* event) {
    // A menu asked for by keyboard is opened at the current line, and the event is consumed so
    // that the list does not request a second one.
    if (watched == list_ && event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        showMenuForKeyboard();
        return true;
    }
    if (watched != editor_ && event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (watched == list_ && ui::previewKey({keyOf(key), modifiersOf(key)}).kind ==
                                    ui::KeyAction::Kind::openMenu) {
            showMenuForKeyboard();
            return true;
        }
        if (const std::optional<ui::Command> command =
                ui::tapeKeyCommand(keyOf(key), modifiersOf(key), watched == list_)) {
            perform(*command);
            return true;
        }
    }
    if (watched == editor_) {
        if (event->type() == QEvent::KeyPress) {
            if (const std::optional<ui::CorrectionEnd> how =
                    ui::correctionKey(keyOf(*static_cast<QKeyEvent*>(event)))) {
                closeEditor(*how);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut &&
                   static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            // Leaving the editor cancels, as Escape does.
            QTimer::singleShot(0, this, [this] { closeEditor(ui::CorrectionEnd::left); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TTapeWindow::showMenuForKeyboard() {
    QWidget* viewport = list_->viewport();
    std::optional<ui::TapeRect> row;
    if (const QModelIndex line = list_->currentIndex(); line.isValid()) {
        const QRect r = list_->visualRect(line);
        row = ui::TapeRect{r.x(), r.y(), r.width(), r.height()};
    }
    // Both rectangles are in viewport coordinates, hence the mapping from the viewport; `row`
    // stays empty without a current line.
    const ui::TapePoint at = ui::rowMenuPoint(row, {0, 0, viewport->width(), viewport->height()});
    showMenu(viewport->mapToGlobal(QPoint(at.x, at.y)));
}

void TTapeWindow::showMenu(const QPoint& globalAt) {
    std::optional<std::size_t> current;
    if (const QModelIndex line = list_->currentIndex(); line.isValid()) {
        current = static_cast<std::size_t>(line.row());
    }
    QMenu menu(this);
    for (const ui::MenuItem& item : tape_.rowMenu(current)) {
        QAction* action = menu.addAction(qtext(item.text));
        // The key is shown; the list's own key handling does it.
        action->setShortcut(QKeySequence::fromString(QString::fromStdString(item.shortcut),
                                                     QKeySequence::PortableText));
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setEnabled(item.enabled);
        connect(action, &QAction::triggered, this,
                [this, command = item.command] { perform(command); });
        if (item.separatorAfter) {
            menu.addSeparator();
        }
    }
    // exec() returns only once the menu has closed, so the menu on the stack outlives the choice
    // made in it.
    menu.exec(globalAt);
}

void TTapeWindow::updateStatus() {
    status_->setText(qtext(tape_.statusText()));
}

QString TTapeWindow::askForCsvFile() {
    const ui::TapeSaveRequest request = ui::csvSaveRequest();
    QStringList kinds;
    for (const ui::TapeFileKind& kind : request.kinds) {
        kinds << qtext(kind.label);
    }
    QFileDialog dialog(this, qtext(request.title), QDir::home().filePath(qtext(request.fileName)));
    dialog.setObjectName(QStringLiteral("TapeCsvDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(kinds);
    // A name typed without an extension gets ".csv", and the question
    // about replacing a file asks about that name.
    dialog.setDefaultSuffix(qtext(request.extension));
    // An empty path tells the caller that nothing was chosen, and no file is written.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

void TTapeWindow::exportCsv() {
    // Bypasses perform(), so a failure is thrown to the caller and shows no box here.
    carryOut(ui::Command::tapeExportCsv);
}

void TTapeWindow::writeCsv(const QString& path) const {
    tape_.writeCsv(QFile::encodeName(path).toStdString());
}

void TTapeWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // No test of isVisible() here: when the program hides the window it is already false, and the
    // place would go unreported. placeChanged may be unset.
    if (placeChanged) {
        placeChanged();
    }
}

void TTapeWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Places set while the window is hidden, such as a restored one, are not reported as changes.
    if (placeChanged && isVisible()) {
        placeChanged();
    }
}

void TTapeWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Likewise keeps the constructor's first size from being reported.
    if (placeChanged && isVisible()) {
        placeChanged();
    }
}

} // namespace movrelta
