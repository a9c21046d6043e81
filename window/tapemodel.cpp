#include "window/tapemodel.h"

#include "store/tapetext.h"

namespace movrelta {

TTapeModel::TTapeModel(TapeList& list, QObject* parent) : QAbstractListModel(parent), list_(list) {
    list_.setWatcher(this);
}

TTapeModel::~TTapeModel() {
    list_.setWatcher(nullptr);
}

int TTapeModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(list_.records().size());
}

QVariant TTapeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const TapeRecord& record = list_.records()[static_cast<std::size_t>(index.row())];
    const TapeRow* row = std::get_if<TapeRow>(&record);
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdU16String(tapeLineText(record));
    case Qt::AccessibleTextRole:
        return QString::fromStdU16String(tapeAccessibleText(record));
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
        return QString::fromStdU16String(tapeKeyText(*row));
    case EntryRole:
        return QString::fromStdU16String(tapeAmountText(row->entry, row->dayMinutes));
    case RoundedRole:
        return row->rounded == row->entry
                   ? QString()
                   : QString::fromStdU16String(tapeAmountText(row->rounded, row->dayMinutes));
    case ResultRole:
        return QString::fromStdU16String(tapeAmountText(row->result, row->dayMinutes));
    case HoursRole:
        return QString::fromStdU16String(tapeHoursText(*row));
    default:
        return {};
    }
}

void TTapeModel::inserting(std::size_t first, std::size_t last) {
    beginInsertRows({}, static_cast<int>(first), static_cast<int>(last));
}

void TTapeModel::inserted() {
    endInsertRows();
}

void TTapeModel::removingFront(std::size_t count) {
    beginRemoveRows({}, 0, static_cast<int>(count) - 1);
}

void TTapeModel::removed() {
    endRemoveRows();
}

void TTapeModel::resetting() {
    beginResetModel();
}

void TTapeModel::reset() {
    endResetModel();
}

} // namespace movrelta
