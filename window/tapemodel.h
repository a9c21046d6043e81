// TTapeModel: the tape list (store/tapelist.h) as a Qt list model for the
// tape window's view. It holds nothing of its own; it passes the list's
// changes on, as the tape window's model hands them to it (TTape has it
// follow the list there), and gives each line's parts to the painter.
#pragma once

#include "store/tapelist.h"
#include "ui/tapewindow.h"

#include <QAbstractListModel>
#include <QString>

namespace movrelta {

class TTapeModel final : public QAbstractListModel, public TapeList::Watcher {
public:
    // The parts of a line, for the tape window's painter.
    enum Role {
        RecordRole = Qt::UserRole, // bool: true for a divider
        KeyRole,
        EntryRole,   // the entry as typed
        RoundedRole, // the rounded entry where rounding changed it, else empty
        ResultRole,
        HoursRole,
        TimeRole,      // "14:03", with the date on the first row of a day
        CorrectedRole, // bool: the user corrected the entry
    };

    explicit TTapeModel(TapeList& list, QObject* parent = nullptr);
    ~TTapeModel() override;

    TTapeModel(const TTapeModel&) = delete;
    TTapeModel& operator=(const TTapeModel&) = delete;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Line `row` as the tape window shows it, all its parts at once.
    ui::TapeLine line(int row) const;

    TapeList& list() { return list_; }
    const std::deque<TapeRecord>& records() const { return list_.records(); }
    std::size_t rows() const { return list_.rows(); }

private:
    // TapeList::Watcher
    void inserting(std::size_t first, std::size_t last) override;
    void inserted() override;
    void removingFront(std::size_t count) override;
    void removed() override;
    void resetting() override;
    void reset() override;
    void replacing(std::size_t first, std::size_t count, std::size_t with) override;
    void replaced(std::size_t first, std::size_t count, std::size_t with) override;

    TapeList& list_;
};

} // namespace movrelta
