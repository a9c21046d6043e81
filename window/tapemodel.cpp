/*
 * Answers the view straight from the list's records and turns the list's change notices into the
 * signals Qt's views rely on. The notices work in pairs around a change: the first must come while
 * the records are still the old ones, the second once they are the new ones, because rowCount()
 * reads the live list and Qt expects it to match each stage.
 */
#include "window/tapemodel.h"

#include "store/tapetext.h"

#include <algorithm>

namespace movrelta {

TTapeModel::TTapeModel(TapeList& list, QObject* parent) : QAbstractListModel(parent), list_(list) {}

TTapeModel::~TTapeModel() = default;

int TTapeModel::rowCount(const QModelIndex& parent) const {
    // A flat list: rows have no children, so a valid parent counts none.
    return parent.isValid() ? 0 : static_cast<int>(list_.records().size());
}

QVariant TTapeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const TapeRecord& record = list_.records()[static_cast<std::size_t>(index.row())];
    const TapeRow* row = std::get_if<TapeRow>(&record);
    // Roles answered from the record alone return here; the part roles go on to the second switch,
    // so a line is built only when one of its parts is wanted.
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdU16String(tapeLineText(record));
    case Qt::AccessibleTextRole:
        return QString::fromStdU16String(tapeAccessibleText(record));
    case RecordRole:
        return row == nullptr;
    case KeyRole:
    case EntryRole:
    case RoundedRole:
    case ResultRole:
    case HoursRole:
    case TimeRole:
    case CorrectedRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        break;
    default:
        // The view asks for every role it knows: no line is made for those.
        return {};
    }
    if (row == nullptr) {
        return {};
    }
    const ui::TapeLine line = this->line(index.row());
    switch (role) {
    case KeyRole:
        return QString::fromStdU16String(line.key);
    case EntryRole:
        return QString::fromStdU16String(line.entry);
    case RoundedRole:
        return QString::fromStdU16String(line.rounded);
    case ResultRole:
        return QString::fromStdU16String(line.result);
    case HoursRole:
        return QString::fromStdU16String(line.hours);
    case TimeRole:
        return QString::fromStdU16String(line.time);
    case CorrectedRole:
        return line.corrected;
    case Qt::ToolTipRole:
        return line.corrected ? QVariant(QString::fromStdU16String(line.correction)) : QVariant();
    case Qt::AccessibleDescriptionRole:
        return QString::fromStdU16String(line.correction);
    default:
        return {};
    }
}

ui::TapeLine TTapeModel::line(int row) const {
    return ui::tapeLineAt(list_.records(), static_cast<std::size_t>(row));
}

void TTapeModel::inserting(std::size_t first, std::size_t last) {
    beginInsertRows({}, static_cast<int>(first), static_cast<int>(last));
}

void TTapeModel::inserted() {
    endInsertRows();
}

void TTapeModel::removingFront(std::size_t count) {
    // Qt's last row is inclusive: taking 3 from the front announces rows 0 to 2.
    beginRemoveRows({}, 0, static_cast<int>(count) - 1);
}

void TTapeModel::removed() {
    endRemoveRows();
}

// Only the difference in length is announced, at the end of the range. With first 5, 4 records
// becoming 1 removes rows 6 to 8, and 1 becoming 3 inserts rows 6 and 7; equal counts announce
// nothing here.
void TTapeModel::replacing(std::size_t first, std::size_t count, std::size_t with) {
    const auto line = [](std::size_t n) {
        return static_cast<int>(n);
    };
    if (count > with) {
        beginRemoveRows({}, line(first + with), line(first + count) - 1);
    } else if (with > count) {
        beginInsertRows({}, line(first + count), line(first + with) - 1);
    }
}

// Needs the same three numbers as replacing(), so that the end call matches the begin call made
// there.
void TTapeModel::replaced(std::size_t first, std::size_t count, std::size_t with) {
    if (count > with) {
        endRemoveRows();
    } else if (with > count) {
        endInsertRows();
    }
    // The records kept in place changed: the first ones of the range.
    if (const std::size_t kept = std::min(count, with); kept > 0) {
        // Sent after the end call, when row numbers are valid again; for 4 records becoming 1 at
        // row 5, it covers row 5 alone.
        Q_EMIT dataChanged(index(static_cast<int>(first)),
                           index(static_cast<int>(first + kept) - 1));
    }
}

void TTapeModel::resetting() {
    beginResetModel();
}

void TTapeModel::reset() {
    endResetModel();
}

} // namespace movrelta
