#include "window/tapewindow.h"

#include "window/application.h"
#include "window/frame.h"
#include "worktime/errors.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace movrelta {

namespace {

// Paints a line of the tape in columns: key, entry (and "→ rounded" in bold
// and another colour where rounding changed it), result, hours at the right.
class TapeDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    struct Columns {
        int key;
        int entry;
        int result;
        int hours;
    };

    static Columns columns(const QFontMetrics& metrics) {
        return {metrics.horizontalAdvance(QStringLiteral("= ")),
                metrics.horizontalAdvance(QStringLiteral("-99日23時59分 → -99日23時59分  ")),
                metrics.horizontalAdvance(QStringLiteral("= -99日23時59分  ")),
                metrics.horizontalAdvance(QStringLiteral("-9999.99時間"))};
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        const Columns c = columns(option.fontMetrics);
        return {c.key + c.entry + c.result + c.hours + 12, option.fontMetrics.height() + 6};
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
        if (index.data(TapeModel::RecordRole).toBool()) {
            painter->setPen(
                QPen(selected ? ink : option.palette.color(QPalette::Mid), 1, Qt::DashLine));
            const int y = area.center().y();
            painter->drawLine(area.left(), y, area.right(), y);
            painter->restore();
            return;
        }
        const Columns c = columns(option.fontMetrics);
        const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
        QRect cell(area.left(), area.top(), c.key, area.height());
        painter->setPen(ink);
        painter->drawText(cell, flags, index.data(TapeModel::KeyRole).toString());

        cell = QRect(cell.right() + 1, area.top(), c.entry, area.height());
        const QString entry = index.data(TapeModel::EntryRole).toString();
        painter->drawText(cell, flags, entry);
        const QString rounded = index.data(TapeModel::RoundedRole).toString();
        if (!rounded.isEmpty()) {
            const int at = option.fontMetrics.horizontalAdvance(entry);
            QFont bold = option.font;
            bold.setBold(true);
            painter->setFont(bold);
            if (!selected) {
                painter->setPen(QColor(0xb0, 0x40, 0x00));
            }
            painter->drawText(cell.adjusted(at, 0, 0, 0), flags, QStringLiteral(" → ") + rounded);
            painter->setFont(option.font);
            painter->setPen(ink);
        }

        cell = QRect(cell.right() + 1, area.top(), c.result, area.height());
        painter->drawText(cell, flags,
                          QStringLiteral("= ") + index.data(TapeModel::ResultRole).toString());
        cell = QRect(cell.right() + 1, area.top(), area.right() - cell.right(), area.height());
        painter->drawText(cell, flags | Qt::AlignRight,
                          index.data(TapeModel::HoursRole).toString() + QStringLiteral("時間"));
        painter->restore();
    }
};

} // namespace

TTapeWindow::TTapeWindow(TapeModel& model, QWidget* parent)
    : QWidget(parent, Qt::Tool), model_(model) {
    setObjectName(QStringLiteral("TapeWindow"));
    setWindowTitle(QStringLiteral("テープ"));
    // Opening the tape leaves the keyboard with the calculator.
    setAttribute(Qt::WA_ShowWithoutActivating);

    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("TapeList"));
    list_->setAccessibleName(QStringLiteral("テープ"));
    list_->setModel(&model_);
    list_->setItemDelegate(new TapeDelegate(list_));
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

    auto* copy = new QAction(QStringLiteral("コピー"), this);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(copy);

    connect(copy, &QAction::triggered, this,
            [this] { TApplication::handle([this] { copySelected(); }); });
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
    const TapeDelegate::Columns c = TapeDelegate::columns(metrics);
    resize(c.key + c.entry + c.result + c.hours + 60, (metrics.height() + 6) * 7 + 80);
    updateStatus();
}

void TTapeWindow::rowsAdded(int first, int last) {
    updateStatus();
    if (last != model_.rowCount() - 1) {
        return; // the kept tape put before this run's rows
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
    QList<const TapeRecord*> records;
    for (const QModelIndex& index : selected) {
        records.append(&model_.records()[static_cast<std::size_t>(index.row())]);
    }
    if (!records.isEmpty()) {
        QGuiApplication::clipboard()->setText(tapeTsv(records));
    }
}

void TTapeWindow::copyAll() {
    QList<const TapeRecord*> records;
    for (const TapeRecord& record : model_.records()) {
        records.append(&record);
    }
    QGuiApplication::clipboard()->setText(tapeTsv(records));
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
    const QString failure = replaceFile(path, tapeCsvFile(model_.records()));
    if (!failure.isEmpty()) {
        throw Error(QStringLiteral("CSV ファイルを書き出せません: %1 (%2)")
                        .arg(QDir::toNativeSeparators(path), failure)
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

Tape::Tape(QWidget& form) : form_(form), store_(TapeStore::defaultDirectory()) {
    model_.beforeFirstRecord = [this] {
        ensureLoaded();
    };
    model_.recorded = [this](const TapeRecord& r) {
        record(r);
    };
    form_.installEventFilter(this);
}

Tape::~Tape() {
    form_.removeEventFilter(this);
    if (window_ != nullptr) {
        savePlace();
    }
    delete window_;
}

bool Tape::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &form_ && event->type() == QEvent::Paint) {
        // The window is on the screen: now read the kept tape, not before.
        form_.removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { ensureLoaded(); });
    }
    return QObject::eventFilter(watched, event);
}

void Tape::setSaving(bool on) {
    if (saving_ == on) {
        return;
    }
    saving_ = on;
    loaded_ = true;
    const bool done =
        on ? store_.rewrite({model_.records().begin(), model_.records().end()}) : store_.remove();
    notice(done ? QString() : store_.error());
}

void Tape::ensureLoaded() {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    if (!saving()) {
        return;
    }
    model_.prepend(store_.load());
    if (!store_.damagedPath().isEmpty()) {
        notice(QStringLiteral("読めないテープを %1 に移しました").arg(store_.damagedPath()));
    } else {
        notice(store_.error());
    }
}

void Tape::record(const TapeRecord& record) {
    if (saving() && !store_.append(record)) {
        notice(store_.error());
    }
}

void Tape::clear() {
    model_.clear();
    if (saving() && !store_.rewrite({})) {
        notice(store_.error());
    }
}

void Tape::notice(const QString& text) {
    notice_ = text;
    if (window_ != nullptr) {
        window_->setNotice(text);
    }
}

void Tape::show() {
    ensureLoaded();
    if (window_ == nullptr) {
        window_ = new TTapeWindow(model_, &form_);
        window_->setNotice(notice_);
        window_->cleared = [this] {
            clear();
        };
        // Kept a moment after the last move, so a drag writes the settings
        // once; a run that is killed keeps the place all the same.
        savePlaceSoon_ = new QTimer(this);
        savePlaceSoon_->setSingleShot(true);
        savePlaceSoon_->setInterval(300);
        connect(savePlaceSoon_, &QTimer::timeout, this, [this] { savePlace(); });
        window_->placeChanged = [this] {
            savePlaceSoon_->start();
        };
        placeWindow();
    }
    window_->show();
    window_->raise();
    // Once the list has laid out its rows: the newest in view.
    QTimer::singleShot(0, window_->list(), [list = window_->list()] { list->scrollToBottom(); });
}

void Tape::placeWindow() {
    if (!canPlaceWindows()) {
        return; // the compositor places it, beside the calculator or not
    }
    if (keptPlace) {
        // Where the user left it, while that is on a screen still.
        for (const QScreen* screen : QGuiApplication::screens()) {
            if (screen->availableGeometry().intersects(*keptPlace)) {
                window_->resize(keptPlace->size());
                window_->move(keptPlace->topLeft());
                return;
            }
        }
    }
    // Beside the calculator: to its right, else to its left, below or
    // above it, wherever the screen has room; where none has, on the screen
    // covering the least of the calculator. The tape's frame is not known
    // before it is shown: taken as thick as the calculator's.
    const QRect frame = form_.frameGeometry();
    const QSize size = window_->size() + (frame.size() - form_.size());
    const QRect screen = form_.screen() != nullptr ? form_.screen()->availableGeometry() : frame;
    const QPoint places[] = {{frame.right() + 8, frame.top()},
                             {frame.left() - 8 - size.width(), frame.top()},
                             {frame.left(), frame.bottom() + 8},
                             {frame.left(), frame.top() - 8 - size.height()}};
    QPoint best;
    qint64 least = -1;
    for (const QPoint& place : places) {
        const QRect at(std::clamp(place.x(), screen.left(),
                                  std::max(screen.left(), screen.right() + 1 - size.width())),
                       std::clamp(place.y(), screen.top(),
                                  std::max(screen.top(), screen.bottom() + 1 - size.height())),
                       size.width(), size.height());
        const QRect covered = at.intersected(frame);
        const qint64 area = qint64{covered.width()} * covered.height();
        if (least < 0 || area < least) {
            least = area;
            best = at.topLeft();
        }
    }
    window_->move(best);
}

void Tape::savePlace() {
    if (!canPlaceWindows()) {
        return; // where the compositor put it, which it does not tell
    }
    const QRect place(window_->pos(), window_->size());
    if (place != keptPlace && keepPlace) {
        keptPlace = place;
        keepPlace(place);
    }
}

} // namespace movrelta
