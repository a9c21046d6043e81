#include "window/tapemodel.h"

#include "calc/tapefile.h"
#include "worktime/forms.h"
#include "worktime/worktime.h"

#include <QDateTime>
#include <algorithm>

namespace movrelta {

namespace {

bool isDivider(const TapeRecord& record) {
    return std::holds_alternative<TapeDivider>(record);
}

QString keyText(const TapeRow& row) {
    return QString(QChar(row.key));
}

QString hoursText(const TapeRow& row) {
    return QString::fromStdU16String(formatAmount(row.result, AmountForm::hours, row.dayMinutes));
}

QString roundingName(int mode) {
    switch (mode) {
    case rounding::down:
        return QStringLiteral("切り捨て");
    case rounding::up:
        return QStringLiteral("切り上げ");
    default:
        return QStringLiteral("丸めなし");
    }
}

QString clockText(const TapeTime& time) {
    return QStringLiteral("%1:%2")
        .arg(time.hour, 2, 10, QLatin1Char('0'))
        .arg(time.minute, 2, 10, QLatin1Char('0'));
}

QString dateText(const TapeTime& time) {
    return QStringLiteral("%1/%2/%3")
        .arg(time.year)
        .arg(time.month, 2, 10, QLatin1Char('0'))
        .arg(time.day, 2, 10, QLatin1Char('0'));
}

bool sameDay(const TapeTime& a, const TapeTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

} // namespace

TapeTime localTapeTime() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    return {date.year(),
            date.month(),
            date.day(),
            time.hour(),
            time.minute(),
            time.second(),
            now.offsetFromUtc() / 60};
}

int TapeModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

QVariant TapeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const TapeRecord& record = records_[static_cast<std::size_t>(index.row())];
    const TapeRow* row = std::get_if<TapeRow>(&record);
    switch (role) {
    case Qt::DisplayRole:
        return tapeLineText(record);
    case Qt::AccessibleTextRole:
        return tapeAccessibleText(record);
    case RecordRole:
        return row == nullptr;
    default:
        break;
    }
    if (row == nullptr) {
        return {};
    }
    switch (role) {
    case KeyRole:
        return keyText(*row);
    case EntryRole:
        return tapeAmountText(row->entry, row->dayMinutes);
    case RoundedRole:
        return row->rounded == row->entry ? QString()
                                          : tapeAmountText(row->rounded, row->dayMinutes);
    case ResultRole:
        return tapeAmountText(row->result, row->dayMinutes);
    case HoursRole:
        return hoursText(*row);
    case TimeRole: {
        if (!row->time) {
            return QString();
        }
        // The date on the first row of a day.
        for (auto at = static_cast<std::size_t>(index.row()); at-- > 0;) {
            if (const TapeRow* before = std::get_if<TapeRow>(&records_[at])) {
                if (before->time) {
                    return sameDay(*before->time, *row->time)
                               ? clockText(*row->time)
                               : dateText(*row->time) + QLatin1Char(' ') + clockText(*row->time);
                }
            }
        }
        return dateText(*row->time) + QLatin1Char(' ') + clockText(*row->time);
    }
    case CorrectedRole:
        return row->original.has_value();
    case Qt::ToolTipRole:
        return row->original ? tapeCorrectionText(*row) : QVariant();
    case Qt::AccessibleDescriptionRole:
        return row->original ? tapeCorrectionText(*row) : QString();
    default:
        return {};
    }
}

TapeModel::Range TapeModel::calculationAt(int line) const {
    auto isRow = [this](int at) {
        return !isDivider(records_[static_cast<std::size_t>(at)]);
    };
    if (line < 0 || line >= rowCount() || !isRow(line)) {
        return {line, 0};
    }
    int first = line;
    while (first > 0 && isRow(first - 1)) {
        --first;
    }
    int end = line + 1;
    while (end < rowCount() && isRow(end)) {
        ++end;
    }
    return {first, end - first};
}

std::vector<TapeRow> TapeModel::rowsIn(Range range) const {
    std::vector<TapeRow> rows;
    for (int at = range.first; at < range.first + range.count; ++at) {
        rows.push_back(std::get<TapeRow>(records_[static_cast<std::size_t>(at)]));
    }
    return rows;
}

bool TapeModel::runningAt(Range range) const {
    return recording_ && range.count > 0 && range.first + range.count == rowCount();
}

void TapeModel::replace(int first, int count, const std::vector<TapeRecord>& with) {
    replacing_ = true;
    const int kept = std::min(count, static_cast<int>(with.size()));
    auto at = [this](int line) {
        return records_.begin() + line;
    };
    if (count > kept) {
        beginRemoveRows({}, first + kept, first + count - 1);
        records_.erase(at(first + kept), at(first + count));
        endRemoveRows();
    } else if (static_cast<int>(with.size()) > kept) {
        beginInsertRows({}, first + kept, first + static_cast<int>(with.size()) - 1);
        records_.insert(at(first + kept), with.begin() + kept, with.end());
        endInsertRows();
    }
    std::copy(with.begin(), with.begin() + kept, at(first));
    rows_ = static_cast<std::size_t>(std::count_if(
        records_.begin(), records_.end(), [](const TapeRecord& r) { return !isDivider(r); }));
    if (kept > 0) {
        Q_EMIT dataChanged(index(first), index(first + kept - 1));
    }
    replacing_ = false;
}

void TapeModel::tapeRow(const TapeRow& row) {
    // A new run starts a new calculation.
    if (startRun() && !records_.empty() && !isDivider(records_.back())) {
        add(TapeDivider{});
    }
    TapeRow stamped = row;
    if (!stamped.time) {
        stamped.time = clock ? clock() : localTapeTime();
    }
    add(stamped);
}

void TapeModel::tapeDivider() {
    ++allClears_;
    if (records_.empty() || isDivider(records_.back())) {
        return; // nothing to mark off
    }
    startRun();
    add(TapeDivider{});
}

bool TapeModel::startRun() {
    if (recording_) {
        return false;
    }
    recording_ = true;
    if (beforeFirstRecord) {
        beforeFirstRecord();
    }
    return true;
}

void TapeModel::add(const TapeRecord& record) {
    const int at = rowCount();
    beginInsertRows({}, at, at);
    records_.push_back(record);
    if (!isDivider(record)) {
        ++rows_;
    }
    endInsertRows();
    trim();
    if (recorded) {
        recorded(record);
    }
}

void TapeModel::trim() {
    int drop = 0;
    std::size_t rows = rows_;
    const auto size = static_cast<int>(records_.size());
    while (drop < size && rows > tapeRowLimit) {
        if (!isDivider(records_[static_cast<std::size_t>(drop)])) {
            --rows;
        }
        ++drop;
    }
    while (drop < size && drop > 0 && isDivider(records_[static_cast<std::size_t>(drop)])) {
        ++drop;
    }
    if (drop == 0) {
        return;
    }
    beginRemoveRows({}, 0, drop - 1);
    records_.erase(records_.begin(), records_.begin() + drop);
    rows_ = rows;
    endRemoveRows();
}

void TapeModel::prepend(std::vector<TapeRecord> kept) {
    // What this run recorded so far begins a calculation of its own.
    if (!kept.empty() && !records_.empty() && !isDivider(kept.back()) &&
        !isDivider(records_.front())) {
        kept.emplace_back(TapeDivider{});
    }
    if (kept.empty()) {
        return;
    }
    beginInsertRows({}, 0, static_cast<int>(kept.size()) - 1);
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        records_.push_front(*it);
        if (!isDivider(*it)) {
            ++rows_;
        }
    }
    endInsertRows();
    trim();
}

void TapeModel::clear() {
    beginResetModel();
    records_.clear();
    rows_ = 0;
    endResetModel();
}

QString tapeAmountText(std::int32_t minutes, std::int32_t dayMinutes) {
    QString text =
        QString::fromStdU16String(formatAmount(minutes, AmountForm::compact, dayMinutes));
    const qsizetype at = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.mid(at).startsWith(QStringLiteral("0日"))) {
        text.remove(at, 2);
    }
    return text;
}

QString tapeLineText(const TapeRecord& record) {
    const TapeRow* row = std::get_if<TapeRow>(&record);
    if (row == nullptr) {
        return QStringLiteral("――――――――");
    }
    QString entry = (row->original ? QStringLiteral("※") : QString()) +
                    tapeAmountText(row->entry, row->dayMinutes);
    if (row->rounded != row->entry) {
        entry += QStringLiteral(" → ") + tapeAmountText(row->rounded, row->dayMinutes);
    }
    return (row->time ? clockText(*row->time) + QLatin1Char(' ') : QString()) + keyText(*row) +
           QLatin1Char(' ') + entry + QStringLiteral("  = ") +
           tapeAmountText(row->result, row->dayMinutes) + QStringLiteral("  ") + hoursText(*row) +
           QStringLiteral("時間");
}

QString tapeCorrectionText(const TapeRow& row) {
    return row.original ? QStringLiteral("訂正済み、元の入力 ") +
                              tapeAmountText(*row.original, row.dayMinutes)
                        : QString();
}

QString tapeAccessibleText(const TapeRecord& record) {
    const TapeRow* row = std::get_if<TapeRow>(&record);
    if (row == nullptr) {
        return QStringLiteral("区切り（全消去）");
    }
    static const QString keyNames[] = {QStringLiteral("プラス"), QStringLiteral("マイナス"),
                                       QStringLiteral("イコール")};
    const QString& name = keyNames[row->key == u'+' ? 0 : row->key == u'-' ? 1 : 2];
    QString text = name + QStringLiteral("、入力 ") + tapeAmountText(row->entry, row->dayMinutes);
    if (row->rounded != row->entry) {
        text += QStringLiteral("、") + roundingName(row->mode) + QStringLiteral("で ") +
                tapeAmountText(row->rounded, row->dayMinutes);
    }
    text += QStringLiteral("、結果 ") + tapeAmountText(row->result, row->dayMinutes) +
            QStringLiteral("、") + hoursText(*row) + QStringLiteral("時間");
    if (row->time) {
        text += QStringLiteral("、時刻 ") + clockText(*row->time);
    }
    return text;
}

QString tapeTsv(const QList<const TapeRecord*>& records) {
    QString text = QString::fromStdString(tapeTsvHeader(TapeColumns::withTime)) + QLatin1Char('\n');
    for (const TapeRecord* record : records) {
        if (const TapeRow* row = std::get_if<TapeRow>(record)) {
            text +=
                QString::fromStdString(tapeTsvRow(*row, TapeColumns::withTime)) + QLatin1Char('\n');
        }
    }
    return text;
}

QByteArray tapeCsvFile(const std::deque<TapeRecord>& records) {
    std::vector<TapeRow> rows;
    for (const TapeRecord& record : records) {
        if (const TapeRow* row = std::get_if<TapeRow>(&record)) {
            rows.push_back(*row);
        }
    }
    return QByteArray::fromStdString(tapeCsvFileText(rows));
}

} // namespace movrelta
