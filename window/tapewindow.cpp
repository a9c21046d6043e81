#include "window/tapewindow.h"

#include "store/files.h"
#include "store/tapetext.h"
#include "window/application.h"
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
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <vector>

namespace movrelta {

namespace {

// Paints a line of the tape in columns: key, entry (and "→ rounded" in bold
// and another colour where rounding changed it), result, hours at the right.
class TTapeDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    struct Columns {
        int time;
        int key;
        int entry;
        int result;
        int hours;
        int total() const { return time + key + entry + result + hours; }
    };

    static Columns columns(const QFontMetrics& metrics) {
        return {metrics.horizontalAdvance(QStringLiteral("0000/00/00 00:00  ")),
                metrics.horizontalAdvance(QStringLiteral("= ")),
                metrics.horizontalAdvance(QStringLiteral("※-99日23時59分 → -99日23時59分  ")),
                metrics.horizontalAdvance(QStringLiteral("= -99日23時59分  ")),
                metrics.horizontalAdvance(QStringLiteral("-9999.99時間"))};
    }

    // Where the entry is drawn, for the correction editor.
    static QRect entryCell(const QRect& line, const QFontMetrics& metrics) {
        const Columns c = columns(metrics);
        return {line.left() + 4 + c.time + c.key, line.top(), c.entry, line.height()};
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {columns(option.fontMetrics).total() + 12, option.fontMetrics.height() + 6};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        item.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

        painter->save();
        const QRect area = option.rect.adjusted(4, 0, -4, 0);
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const QColor ink =
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        if (index.data(TTapeModel::RecordRole).toBool()) {
            painter->setPen(
                QPen(selected ? ink : option.palette.color(QPalette::Mid), 1, Qt::DashLine));
            const int y = area.center().y();
            painter->drawLine(area.left(), y, area.right(), y);
            painter->restore();
            return;
        }
        const Columns c = columns(option.fontMetrics);
        const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
        const QColor accent = selected ? ink : QColor(0xb0, 0x40, 0x00);
        QRect cell(area.left(), area.top(), c.time, area.height());
        painter->setPen(selected ? ink : option.palette.color(QPalette::PlaceholderText));
        painter->drawText(cell.adjusted(0, 0, -option.fontMetrics.horizontalAdvance(u' ') * 2, 0),
                          flags | Qt::AlignRight, index.data(TTapeModel::TimeRole).toString());

        cell = QRect(cell.right() + 1, area.top(), c.key, area.height());
        painter->setPen(ink);
        painter->drawText(cell, flags, index.data(TTapeModel::KeyRole).toString());

        cell = QRect(cell.right() + 1, area.top(), c.entry, area.height());
        QString entry = index.data(TTapeModel::EntryRole).toString();
        if (index.data(TTapeModel::CorrectedRole).toBool()) {
            // The mark of a corrected entry.
            const QString mark = QStringLiteral("※");
            painter->setPen(accent);
            painter->drawText(cell, flags, mark);
            painter->setPen(ink);
            entry = mark + entry;
            painter->drawText(cell.adjusted(option.fontMetrics.horizontalAdvance(mark), 0, 0, 0),
                              flags, index.data(TTapeModel::EntryRole).toString());
        } else {
            painter->drawText(cell, flags, entry);
        }
        const QString rounded = index.data(TTapeModel::RoundedRole).toString();
        if (!rounded.isEmpty()) {
            const int at = option.fontMetrics.horizontalAdvance(entry);
            QFont bold = option.font;
            bold.setBold(true);
            painter->setFont(bold);
            painter->setPen(accent);
            painter->drawText(cell.adjusted(at, 0, 0, 0), flags, QStringLiteral(" → ") + rounded);
            painter->setFont(option.font);
            painter->setPen(ink);
        }

        cell = QRect(cell.right() + 1, area.top(), c.result, area.height());
        painter->drawText(cell, flags,
                          QStringLiteral("= ") + index.data(TTapeModel::ResultRole).toString());
        cell = QRect(cell.right() + 1, area.top(), area.right() - cell.right(), area.height());
        painter->drawText(cell, flags | Qt::AlignRight,
                          index.data(TTapeModel::HoursRole).toString() + QStringLiteral("時間"));
        painter->restore();
    }
};

} // namespace

TTapeWindow::TTapeWindow(TTapeModel& model, QWidget* parent)
    : QWidget(parent, Qt::Tool), model_(model) {
    setObjectName(QStringLiteral("TapeWindow"));
    setWindowTitle(QStringLiteral("テープ"));
    // Opening the tape leaves the keyboard with the calculator.
    setAttribute(Qt::WA_ShowWithoutActivating);

    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("TapeList"));
    list_->setAccessibleName(QStringLiteral("テープ"));
    list_->setModel(&model_);
    list_->setItemDelegate(new TTapeDelegate(list_));
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    copyAll_ = new QPushButton(QStringLiteral("すべてコピー"), this);
    export_ = new QPushButton(QStringLiteral("CSV に書き出す…"), this);
    clear_ = new QPushButton(QStringLiteral("クリア"), this);
    for (QPushButton* button : {copyAll_, export_, clear_}) {
        button->setAutoDefault(false);
    }
    status_ = new QLabel(this);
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

    // Shortcuts of the list alone, so that an open editor keeps its keys.
    auto action = [this](const QString& text, const QList<QKeySequence>& keys, QWidget* owner,
                         Qt::ShortcutContext context, auto handler) {
        auto* a = new QAction(text, this);
        a->setShortcuts(keys);
        a->setShortcutContext(context);
        owner->addAction(a);
        connect(a, &QAction::triggered, this,
                [this, handler] { TApplication::handle([this, handler] { (this->*handler)(); }); });
        return a;
    };
    copy_ = action(QStringLiteral("コピー"), {QKeySequence::Copy}, list_, Qt::WidgetShortcut,
                   &TTapeWindow::copySelected);
    correct_ = action(QStringLiteral("訂正…"), {QKeySequence(Qt::Key_F2)}, list_,
                      Qt::WidgetShortcut, &TTapeWindow::startCorrection);
    delete_ = action(QStringLiteral("削除"), {QKeySequence(Qt::Key_Delete)}, list_,
                     Qt::WidgetShortcut, &TTapeWindow::deleteCurrent);
    recall_ = action(QStringLiteral("計算機の入力へ"),
                     {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, list_,
                     Qt::WidgetShortcut, &TTapeWindow::recallCurrent);
    undo_ = new QAction(QStringLiteral("元に戻す"), this);
    undo_->setShortcut(QKeySequence::Undo);
    undo_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(undo_);
    connect(undo_, &QAction::triggered, this, [this] {
        TApplication::handle([this] {
            if (undone) {
                undone();
            }
        });
    });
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
        status_->setAccessibleName(QStringLiteral("新しい行: ") + text);
        QAccessibleEvent event(status_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

int TTapeWindow::currentRow() const {
    const QModelIndex index = list_->currentIndex();
    if (!index.isValid() || index.data(TTapeModel::RecordRole).toBool()) {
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
    editor_->setAccessibleName(QStringLiteral("訂正する入力"));
    editor_->setAccessibleDescription(
        QStringLiteral("貼り付けと同じ書き方で入力し、Enter で訂正、Esc で取り消し"));
    editor_->setText(model_.index(line).data(TTapeModel::EntryRole).toString());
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
    TApplication::handle([&] {
        if (corrected) {
            corrected(line, text);
        }
    });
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
    if (line >= 0 && deleted) {
        deleted(line);
        list_->setCurrentIndex(model_.index(std::min(line, model_.rowCount() - 1)));
    }
}

void TTapeWindow::recallCurrent() {
    const int line = currentRow();
    if (line >= 0 && recalled) {
        recalled(line);
    }
}

void TTapeWindow::showMenu(const QPoint& at) {
    const QModelIndex index = list_->indexAt(at);
    if (index.isValid()) {
        list_->setCurrentIndex(index);
    }
    const bool row = currentRow() >= 0;
    correct_->setEnabled(row);
    delete_->setEnabled(row);
    recall_->setEnabled(row);
    undo_->setEnabled(!undoable || undoable());
    QMenu menu(this);
    menu.addAction(correct_);
    menu.addAction(delete_);
    menu.addAction(undo_);
    menu.addSeparator();
    menu.addAction(recall_);
    menu.addAction(copy_);
    menu.exec(list_->viewport()->mapToGlobal(at));
    for (QAction* action : {correct_, delete_, recall_, undo_}) {
        action->setEnabled(true);
    }
}

void TTapeWindow::updateStatus() {
    QString text = QStringLiteral("%1 行").arg(model_.rows());
    if (!notice_.isEmpty()) {
        text += QStringLiteral("  ") + notice_;
    }
    status_->setText(text);
}

void TTapeWindow::setNotice(const QString& notice) {
    notice_ = notice;
    updateStatus();
}

void TTapeWindow::copySelected() {
    QModelIndexList selected = list_->selectionModel()->selectedIndexes();
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<const TapeRecord*> records;
    for (const QModelIndex& index : selected) {
        records.push_back(&model_.records()[static_cast<std::size_t>(index.row())]);
    }
    if (!records.empty()) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(tapeTsv(records)));
    }
}

void TTapeWindow::copyAll() {
    std::vector<const TapeRecord*> records;
    for (const TapeRecord& record : model_.records()) {
        records.push_back(&record);
    }
    QGuiApplication::clipboard()->setText(QString::fromStdString(tapeTsv(records)));
}

void TTapeWindow::exportCsv() {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("CSV に書き出す"), QDir::home().filePath(QStringLiteral("tape.csv")),
        QStringLiteral("CSV ファイル (*.csv);;すべてのファイル (*)"));
    if (!path.isEmpty()) {
        writeCsv(path);
    }
}

void TTapeWindow::writeCsv(const QString& path) const {
    const FileFault fault =
        replaceFile(QFile::encodeName(path).toStdString(), tapeCsvFile(model_.records()));
    if (fault != FileFault::none) {
        throw Error(
            QStringLiteral("CSV ファイルを書き出せません: %1 (%2)")
                .arg(QDir::toNativeSeparators(path), QString::fromStdString(faultText(fault)))
                .toStdU16String());
    }
}

void TTapeWindow::clearTape() {
    if (model_.rows() > 1) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("テープ"),
                        QStringLiteral("テープの %1 行をすべて消しますか？").arg(model_.rows()),
                        QMessageBox::NoButton, this);
        QPushButton* yes = box.addButton(QStringLiteral("消す"), QMessageBox::AcceptRole);
        box.setDefaultButton(box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole));
        box.exec();
        if (box.clickedButton() != yes) {
            return;
        }
    }
    if (cleared) {
        cleared();
    }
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
