#include "window/tapemodel.h"

#include "calc/tapefile.h"
#include "worktime/forms.h"
#include "worktime/worktime.h"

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

} // namespace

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
    default:
        return {};
    }
}

void TapeModel::tapeRow(const TapeRow& row) {
    // A new run starts a new calculation.
    if (startRun() && !records_.empty() && !isDivider(records_.back())) {
        add(TapeDivider{});
    }
    add(row);
}

void TapeModel::tapeDivider() {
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
    QString entry = tapeAmountText(row->entry, row->dayMinutes);
    if (row->rounded != row->entry) {
        entry += QStringLiteral(" → ") + tapeAmountText(row->rounded, row->dayMinutes);
    }
    return keyText(*row) + QLatin1Char(' ') + entry + QStringLiteral("  = ") +
           tapeAmountText(row->result, row->dayMinutes) + QStringLiteral("  ") + hoursText(*row) +
           QStringLiteral("時間");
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
    return text + QStringLiteral("、結果 ") + tapeAmountText(row->result, row->dayMinutes) +
           QStringLiteral("、") + hoursText(*row) + QStringLiteral("時間");
}

QString tapeTsv(const QList<const TapeRecord*>& records) {
    QString text = QString::fromStdString(tapeTsvHeader()) + QLatin1Char('\n');
    for (const TapeRecord* record : records) {
        if (const TapeRow* row = std::get_if<TapeRow>(record)) {
            text += QString::fromStdString(tapeTsvRow(*row)) + QLatin1Char('\n');
        }
    }
    return text;
}

QByteArray tapeCsvFile(const std::deque<TapeRecord>& records) {
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += tapeCsvHeader();
    bytes += "\r\n";
    for (const TapeRecord& record : records) {
        if (const TapeRow* row = std::get_if<TapeRow>(&record)) {
            bytes += tapeCsvRow(*row);
            bytes += "\r\n";
        }
    }
    return bytes;
}

} // namespace movrelta
