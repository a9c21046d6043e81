#include "window/tapewindow.h"

#include "calc/correction.h"
#include "window/application.h"
#include "worktime/errors.h"
#include "worktime/forms.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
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

namespace movrelta {

namespace {

// Paints a line of the tape in columns: key, entry (and "→ rounded" in bold
// and another colour where rounding changed it), result, hours at the right.
class TapeDelegate final : public QStyledItemDelegate {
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
        const QColor accent = selected ? ink : QColor(0xb0, 0x40, 0x00);
        QRect cell(area.left(), area.top(), c.time, area.height());
        painter->setPen(selected ? ink : option.palette.color(QPalette::PlaceholderText));
        painter->drawText(cell.adjusted(0, 0, -option.fontMetrics.horizontalAdvance(u' ') * 2, 0),
                          flags | Qt::AlignRight, index.data(TapeModel::TimeRole).toString());

        cell = QRect(cell.right() + 1, area.top(), c.key, area.height());
        painter->setPen(ink);
        painter->drawText(cell, flags, index.data(TapeModel::KeyRole).toString());

        cell = QRect(cell.right() + 1, area.top(), c.entry, area.height());
        QString entry = index.data(TapeModel::EntryRole).toString();
        if (index.data(TapeModel::CorrectedRole).toBool()) {
            // The mark of a corrected entry.
            const QString mark = QStringLiteral("※");
            painter->setPen(accent);
            painter->drawText(cell, flags, mark);
            painter->setPen(ink);
            entry = mark + entry;
            painter->drawText(cell.adjusted(option.fontMetrics.horizontalAdvance(mark), 0, 0, 0),
                              flags, index.data(TapeModel::EntryRole).toString());
        } else {
            painter->drawText(cell, flags, entry);
        }
        const QString rounded = index.data(TapeModel::RoundedRole).toString();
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
    const TapeDelegate::Columns c = TapeDelegate::columns(metrics);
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
    if (!index.isValid() || index.data(TapeModel::RecordRole).toBool()) {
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
    editor_ = new QLineEdit(list_->viewport());
    editor_->setObjectName(QStringLiteral("TapeCorrection"));
    editor_->setAccessibleName(QStringLiteral("訂正する入力"));
    editor_->setAccessibleDescription(
        QStringLiteral("貼り付けと同じ書き方で入力し、Enter で訂正、Esc で取り消し"));
    editor_->setText(model_.index(line).data(TapeModel::EntryRole).toString());
    editor_->selectAll();
    const QRect line_ = list_->visualRect(model_.index(line));
    editor_->setGeometry(TapeDelegate::entryCell(line_, list_->fontMetrics())
                             .adjusted(-2, 0, 0, 0)
                             .united(QRect(line_.left(), line_.top(), 0, line_.height()))
                             .intersected(line_));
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
    QMenu menu(this);
    menu.addAction(correct_);
    menu.addAction(delete_);
    menu.addAction(undo_);
    menu.addSeparator();
    menu.addAction(recall_);
    menu.addAction(copy_);
    menu.exec(list_->viewport()->mapToGlobal(at));
    for (QAction* action : {correct_, delete_, recall_}) {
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

void Tape::correct(int line, const QString& text) {
    const QModelIndex index = model_.index(line);
    if (!index.isValid() || index.data(TapeModel::RecordRole).toBool()) {
        return;
    }
    const TapeRow& row = std::get<TapeRow>(model_.records()[static_cast<std::size_t>(line)]);
    edit(line, readAmount(text.toStdU16String(), row.dayMinutes));
}

void Tape::remove(int line) {
    const QModelIndex index = model_.index(line);
    if (index.isValid() && !index.data(TapeModel::RecordRole).toBool()) {
        edit(line, std::nullopt);
    }
}

namespace {

std::vector<TapeRecord> recordsOf(const std::vector<TapeRow>& rows) {
    return {rows.begin(), rows.end()};
}

std::vector<TapeRow> rowsOf(const std::vector<TapeRecord>& records) {
    std::vector<TapeRow> rows;
    for (const TapeRecord& record : records) {
        if (const TapeRow* row = std::get_if<TapeRow>(&record)) {
            rows.push_back(*row);
        }
    }
    return rows;
}

} // namespace

void Tape::edit(int line, std::optional<std::int32_t> entry) {
    const TapeModel::Range range = model_.calculationAt(line);
    const std::vector<TapeRow> rows = model_.rowsIn(range);
    // Worked out before anything changes: a failure leaves all as it was.
    const std::vector<TapeRow> corrected =
        recomputeCalculation(rows, static_cast<std::size_t>(line - range.first), entry);

    Change change;
    change.first = range.first;
    change.before = recordsOf(rows);
    change.after = recordsOf(corrected);
    change.running = model_.runningAt(range);
    change.allClears = model_.allClears();
    TapeModel::Range replaced = range;
    // A calculation left without rows takes the divider after it along.
    if (corrected.empty() && range.first + range.count < model_.rowCount()) {
        change.before.emplace_back(TapeDivider{});
        ++replaced.count;
    }
    apply(replaced, change.after, rows, corrected);
    if (change.running) {
        showResult(corrected.empty() ? 0 : corrected.back().result);
    }
    changes_.push_back(std::move(change));
}

void Tape::undo() {
    if (changes_.empty()) {
        return;
    }
    const Change& change = changes_.back();
    const auto& records = model_.records();
    const auto size = static_cast<std::size_t>(change.after.size());
    const auto first = static_cast<std::size_t>(change.first);
    if (first + size > records.size() ||
        !std::equal(change.after.begin(), change.after.end(),
                    records.begin() + static_cast<std::ptrdiff_t>(first))) {
        changes_.clear();
        throw Error(u"テープが変わったため元に戻せません");
    }
    const bool running = change.running && model_.allClears() == change.allClears;
    if (change.after.empty()) {
        // A calculation whose only row was deleted comes back as it was.
        apply({change.first, 0}, change.before, {}, rowsOf(change.before));
        if (running && first + change.before.size() == records.size()) {
            showResult(rowsOf(change.before).back().result);
        }
        changes_.pop_back();
        return;
    }
    // The calculation as it stands now, rows typed since included: the
    // rows put back, and those after them worked out again.
    const TapeModel::Range range = model_.calculationAt(change.first);
    const std::vector<TapeRow> standing = model_.rowsIn(range);
    const auto offset = static_cast<std::size_t>(change.first - range.first);
    const std::vector<TapeRow> before = rowsOf(change.before);
    std::vector<TapeRow> restored(standing.begin(),
                                  standing.begin() + static_cast<std::ptrdiff_t>(offset));
    restored.insert(restored.end(), before.begin(), before.end());
    restored.insert(restored.end(), standing.begin() + static_cast<std::ptrdiff_t>(offset + size),
                    standing.end());
    restored = reworkCalculation(restored, offset + before.size());
    apply(range, recordsOf(restored), standing, restored);
    if (running) {
        showResult(restored.back().result);
    }
    changes_.pop_back();
}

void Tape::apply(TapeModel::Range range, const std::vector<TapeRecord>& with,
                 const std::vector<TapeRow>& before, const std::vector<TapeRow>& after) {
    model_.replace(range.first, range.count, with);
    if (saving() &&
        !store_.replaceRows(before, after, {model_.records().begin(), model_.records().end()})) {
        notice(store_.error());
    }
}

void Tape::showResult(std::int32_t minutes) {
    if (calculator_ != nullptr) {
        calculator_->setResult(minutes);
    }
}

void Tape::recall(int line) {
    const QModelIndex index = model_.index(line);
    if (calculator_ == nullptr || !index.isValid() || index.data(TapeModel::RecordRole).toBool()) {
        return;
    }
    calculator_->recall(std::get<TapeRow>(model_.records()[static_cast<std::size_t>(line)]).result);
}

void Tape::record(const TapeRecord& record) {
    if (saving() && !store_.append(record)) {
        notice(store_.error());
    }
}

void Tape::clear() {
    changes_.clear();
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
        window_->corrected = [this](int line, const QString& text) {
            correct(line, text);
        };
        window_->deleted = [this](int line) {
            remove(line);
        };
        window_->recalled = [this](int line) {
            recall(line);
        };
        window_->undone = [this] {
            undo();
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
    const QRect place(window_->pos(), window_->size());
    if (place != keptPlace && keepPlace) {
        keptPlace = place;
        keepPlace(place);
    }
}

} // namespace movrelta
