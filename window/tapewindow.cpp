#include "window/tapewindow.h"

#include "ui/texts.h"
#include "window/application.h"
#include "window/qtext.h"
#include "window/tapedelegate.h"
#include "worktime/errors.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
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
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>
#include <memory>
#include <vector>

namespace movrelta {

namespace {

// The Qt keys of a row command's key.
QList<QKeySequence> keysOf(const TapeCommandItem& item) {
    switch (item.key) {
    case TapeKey::c:
        return {QKeySequence::Copy};
    case TapeKey::z:
        return {QKeySequence::Undo};
    case TapeKey::f2:
        return {QKeySequence(Qt::Key_F2)};
    case TapeKey::del:
        return {QKeySequence(Qt::Key_Delete)};
    case TapeKey::enter:
        return {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
    case TapeKey::other:
        break;
    }
    return {};
}

std::size_t indexOf(TapeCommand command) {
    return static_cast<std::size_t>(command);
}

// The status line quotes folders and files, which can be longer than any
// screen and hold no blank to wrap at: it wraps within the window's width,
// at a blank where it can and anywhere where it must, and never makes the
// window wider. Plain text: a path is shown as it is, never as markup.
class StatusLine final : public QLabel {
public:
    explicit StatusLine(QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override {
        const QMargins margins = contentsMargins();
        QTextLayout lines;
        const qreal height = layOut(lines, width - margins.left() - margins.right());
        return std::max(qCeil(height), fontMetrics().height()) + margins.top() + margins.bottom();
    }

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
        option.setTextDirection(layoutDirection());
        lines.setTextOption(option);
        qreal height = 0;
        lines.beginLayout();
        for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
            line.setLineWidth(std::max(width, 1));
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        lines.endLayout();
        return height;
    }
};

} // namespace

TTapeWindow::TTapeWindow(TTapeModel& model, TapeWindowModel& tape, QWidget* parent)
    : QWidget(parent, Qt::Tool), model_(model), tape_(tape) {
    setObjectName(QStringLiteral("TapeWindow"));
    setWindowTitle(qtext(texts::tapeTitle));
    // Opening the tape leaves the keyboard with the calculator.
    setAttribute(Qt::WA_ShowWithoutActivating);

    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("TapeList"));
    list_->setAccessibleName(qtext(texts::tapeTitle));
    list_->setModel(&model_);
    list_->setItemDelegate(new TTapeDelegate(model_, list_));
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    copyAll_ = new QPushButton(qtext(texts::tapeCopyAll), this);
    export_ = new QPushButton(qtext(texts::tapeExport), this);
    clear_ = new QPushButton(qtext(texts::tapeClear), this);
    for (QPushButton* button : {copyAll_, export_, clear_}) {
        button->setAutoDefault(false);
    }
    status_ = new StatusLine(this);
    status_->setObjectName(QStringLiteral("TapeStatus"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copyAll_);
    buttons->addWidget(export_);
    buttons->addStretch();
    buttons->addWidget(clear_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    layout->addWidget(status_);

    // The row commands: shortcuts of the list alone, so that an open editor
    // keeps its keys; undo wherever the keyboard is in the window.
    const auto handlerOf = [](TapeCommand command) -> void (TTapeWindow::*)() {
        switch (command) {
        case TapeCommand::correct:
            return &TTapeWindow::startCorrection;
        case TapeCommand::remove:
            return &TTapeWindow::deleteCurrent;
        case TapeCommand::undo:
            return &TTapeWindow::undo;
        case TapeCommand::recall:
            return &TTapeWindow::recallCurrent;
        case TapeCommand::copy:
            break;
        }
        return &TTapeWindow::copySelected;
    };
    for (const TapeCommand command : {TapeCommand::copy, TapeCommand::correct, TapeCommand::remove,
                                      TapeCommand::recall, TapeCommand::undo}) {
        const TapeCommandItem& item = tapeCommands[indexOf(command)];
        auto* a = new QAction(qtext(item.text), this);
        a->setShortcuts(keysOf(item));
        const bool wholeWindow = command == TapeCommand::undo;
        a->setShortcutContext(wholeWindow ? Qt::WidgetWithChildrenShortcut : Qt::WidgetShortcut);
        (wholeWindow ? static_cast<QWidget*>(this) : list_)->addAction(a);
        connect(a, &QAction::triggered, this, [this, handler = handlerOf(command)] {
            TApplication::handle([this, handler] { (this->*handler)(); });
        });
        actions_[indexOf(command)] = a;
    }
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showMenu(at); });
    connect(list_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        list_->setCurrentIndex(index);
        TApplication::handle([this] { recallCurrent(); });
    });
    connect(copyAll_, &QPushButton::clicked, this,
            [this] { TApplication::handle([this] { copyAll(); }); });
    connect(export_, &QPushButton::clicked, this,
            [this] { TApplication::handle([this] { exportCsv(); }); });
    connect(clear_, &QPushButton::clicked, this,
            [this] { TApplication::handle([this] { clearTape(); }); });
    connect(&model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { rowsAdded(first, last); });
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, [this] { updateStatus(); });
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { updateStatus(); });

    const QFontMetrics metrics = list_->fontMetrics();
    const TTapeDelegate::Columns c = TTapeDelegate::columns(metrics);
    resize(c.total() + 60, (metrics.height() + 6) * 7 + 80);
    updateStatus();
}

void TTapeWindow::rowsAdded(int first, int last) {
    updateStatus();
    if (last != model_.rowCount() - 1 || model_.replacing()) {
        return; // the kept tape put before this run's rows, or an undo
    }
    // Newest row in view, and told to screen readers.
    QTimer::singleShot(0, list_, [list = list_] { list->scrollToBottom(); });
    const QString text = model_.index(last).data(Qt::AccessibleTextRole).toString();
    if (first == last && !text.isEmpty()) {
        status_->setAccessibleName(movrelta::qtext(texts::tapeNewRow) + text);
        QAccessibleEvent event(status_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

int TTapeWindow::currentRow() const {
    const QModelIndex index = list_->currentIndex();
    if (!index.isValid() || !tape_.isRow(static_cast<std::size_t>(index.row()))) {
        return -1;
    }
    return index.row();
}

void TTapeWindow::startCorrection() {
    const int line = currentRow();
    if (line < 0) {
        return;
    }
    closeEditor();
    list_->scrollTo(model_.index(line));
    editing_ = line;
    // A child of the window, not of the list, so screen readers find it.
    editor_ = new QLineEdit(this);
    editor_->setObjectName(QStringLiteral("TapeCorrection"));
    editor_->setAccessibleName(qtext(texts::tapeCorrectionName));
    editor_->setAccessibleDescription(qtext(texts::tapeCorrectionHelp));
    editor_->setText(qtext(tape_.line(static_cast<std::size_t>(line)).entry));
    editor_->selectAll();
    const QRect line_ = list_->visualRect(model_.index(line));
    const QRect cell = TTapeDelegate::entryCell(line_, list_->fontMetrics())
                           .adjusted(-2, 0, 0, 0)
                           .intersected(list_->viewport()->rect());
    editor_->setGeometry(QRect(list_->viewport()->mapTo(this, cell.topLeft()), cell.size()));
    editor_->installEventFilter(this);
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
}

void TTapeWindow::closeEditor() {
    if (editor_ == nullptr) {
        return;
    }
    QLineEdit* editor = editor_;
    editor_ = nullptr;
    editing_ = -1;
    editor->removeEventFilter(this);
    editor->hide();
    editor->deleteLater();
    list_->setFocus(Qt::OtherFocusReason);
}

void TTapeWindow::commitCorrection() {
    const int line = editing_;
    const QString text = editor_->text();
    closeEditor();
    TApplication::handle(
        [&] { tape_.keeper().correct(static_cast<std::size_t>(line), text.toStdU16String()); });
    // Back on the row, after an error box too.
    list_->setCurrentIndex(model_.index(std::min(line, model_.rowCount() - 1)));
    list_->setFocus(Qt::OtherFocusReason);
}

bool TTapeWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                commitCorrection();
                return true;
            }
            if (key == Qt::Key_Escape) {
                closeEditor();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut &&
                   static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            // Leaving the editor cancels, as Escape does.
            QTimer::singleShot(0, this, [this] { closeEditor(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TTapeWindow::deleteCurrent() {
    const int line = currentRow();
    if (line < 0) {
        return;
    }
    tape_.keeper().removeRow(static_cast<std::size_t>(line));
    const std::optional<std::size_t> next = tape_.lineAfterRemoval(static_cast<std::size_t>(line));
    list_->setCurrentIndex(next ? model_.index(static_cast<int>(*next)) : QModelIndex());
}

void TTapeWindow::recallCurrent() {
    if (const int line = currentRow(); line >= 0) {
        tape_.keeper().recall(static_cast<std::size_t>(line));
    }
}

void TTapeWindow::undo() {
    tape_.keeper().undo();
}

void TTapeWindow::showMenu(const QPoint& at) {
    const QModelIndex index = list_->indexAt(at);
    if (index.isValid()) {
        list_->setCurrentIndex(index);
    }
    const bool row = currentRow() >= 0;
    QMenu menu(this);
    for (const TapeCommandItem& item : tapeCommands) {
        if (item.separated) {
            menu.addSeparator();
        }
        QAction* action = actions_[indexOf(item.command)];
        action->setEnabled(tape_.enabled(item.command, row));
        menu.addAction(action);
    }
    menu.exec(list_->viewport()->mapToGlobal(at));
    // Their keys work wherever they can, and do nothing elsewhere.
    for (QAction* action : actions_) {
        action->setEnabled(true);
    }
}

void TTapeWindow::updateStatus() {
    status_->setText(qtext(tape_.statusText()));
}

void TTapeWindow::copySelected() {
    std::vector<std::size_t> lines;
    for (const QModelIndex& index : list_->selectionModel()->selectedIndexes()) {
        lines.push_back(static_cast<std::size_t>(index.row()));
    }
    if (!lines.empty()) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(tape_.tsv(lines)));
    }
}

void TTapeWindow::copyAll() {
    QGuiApplication::clipboard()->setText(QString::fromStdString(tape_.tsvAll()));
}

void TTapeWindow::exportCsv() {
    const QString path =
        QFileDialog::getSaveFileName(this, qtext(texts::tapeCsvTitle),
                                     QDir::home().filePath(qtext(TapeWindowModel::csvFileName)),
                                     qtext(texts::tapeCsvFiles) + QStringLiteral(" (*.csv);;") +
                                         qtext(texts::tapeAllFiles) + QStringLiteral(" (*)"));
    if (!path.isEmpty()) {
        writeCsv(path);
    }
}

void TTapeWindow::writeCsv(const QString& path) const {
    tape_.writeCsv(QFile::encodeName(path).toStdString());
}

void TTapeWindow::clearTape() {
    if (tape_.clearNeedsAsking()) {
        QMessageBox box(QMessageBox::Question, qtext(texts::tapeTitle),
                        qtext(tape_.clearQuestion()), QMessageBox::NoButton, this);
        box.setTextFormat(Qt::PlainText);
        QPushButton* yes = box.addButton(qtext(texts::tapeClearYes), QMessageBox::AcceptRole);
        box.setDefaultButton(box.addButton(qtext(texts::tapeClearNo), QMessageBox::RejectRole));
        box.exec();
        if (box.clickedButton() != yes) {
            return;
        }
    }
    tape_.keeper().clear();
}

void TTapeWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (placeChanged) {
        placeChanged();
    }
}

void TTapeWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (placeChanged && isVisible()) {
        placeChanged();
    }
}

void TTapeWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (placeChanged && isVisible()) {
        placeChanged();
    }
}

} // namespace movrelta
