// The tape as the window keeps it: every record the calculator reports,
// oldest first, at most tapeRowLimit rows. TForm1 hands it to the
// calculator as its TapeObserver from the start; it holds plain records
// and builds no widget, so it costs nothing until the tape window shows it.
// Whoever keeps the tape on disk listens through `recorded`.
#pragma once

#include "calc/tape.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

namespace movrelta {

class TapeModel final : public QAbstractListModel, public TapeObserver {
public:
    // The parts of a line, for the tape window's painter.
    enum Role {
        RecordRole = Qt::UserRole, // bool: true for a divider
        KeyRole,
        EntryRole,   // the entry as typed
        RoundedRole, // the rounded entry where rounding changed it, else empty
        ResultRole,
        HoursRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // TapeObserver
    void tapeRow(const TapeRow& row) override;
    void tapeDivider() override;

    const std::deque<TapeRecord>& records() const { return records_; }
    std::size_t rows() const { return rows_; }

    // Puts the tape kept from earlier runs before what this run recorded.
    void prepend(std::vector<TapeRecord> kept);
    void clear();

    // Called before the first record of this run is added (so the kept tape
    // can be read first), and with every record added.
    std::function<void()> beforeFirstRecord;
    std::function<void(const TapeRecord&)> recorded;

private:
    void add(const TapeRecord& record);
    void trim();

    std::deque<TapeRecord> records_;
    std::size_t rows_ = 0;
    // The first record of this run: tells the owner, once; true then.
    bool startRun();
    bool recording_ = false;
};

// An amount as a line of the tape shows it: the compact form without a
// leading "0日" ("2時37分", "-1日0時5分").
QString tapeAmountText(std::int32_t minutes, std::int32_t dayMinutes);

// The line of a record in one text, and what a screen reader says for it.
QString tapeLineText(const TapeRecord& record);
QString tapeAccessibleText(const TapeRecord& record);

// Tab-separated, header first, a "\n" after each line: what the clipboard
// gets. Dividers are left out.
QString tapeTsv(const QList<const TapeRecord*>& records);

// The CSV file: byte-order mark, header, one line per row, CRLF line ends.
QByteArray tapeCsvFile(const std::deque<TapeRecord>& records);

} // namespace movrelta
