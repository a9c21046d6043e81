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
        TimeRole,      // "14:03", with the date on the first row of a day
        CorrectedRole, // bool: the user corrected the entry
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // TapeObserver. Each row is stamped with the time it was recorded.
    void tapeRow(const TapeRow& row) override;
    void tapeDivider() override;

    // The local time now; tests set another clock.
    std::function<TapeTime()> clock;

    // The calculation that a line belongs to: the records between the
    // dividers around it (none for a divider).
    struct Range {
        int first = 0;
        int count = 0;
    };
    Range calculationAt(int line) const;
    std::vector<TapeRow> rowsIn(Range range) const;
    // The calculation the calculator is still in: recorded in this run,
    // no all clear since.
    bool runningAt(Range range) const;
    // All clears the calculator reported, a row added or not.
    std::uint64_t allClears() const { return allClears_; }

    // Replaces `count` records from `first` on (a corrected calculation).
    void replace(int first, int count, const std::vector<TapeRecord>& with);
    // True while it does: rows it inserts are no new rows.
    bool replacing() const { return replacing_; }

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
    std::uint64_t allClears_ = 0;
    bool replacing_ = false;
    // The first record of this run: tells the owner, once; true then.
    bool startRun();
    bool recording_ = false;
};

// An amount as a line of the tape shows it: the compact form without a
// leading "0日" ("2時37分", "-1日0時5分").
QString tapeAmountText(std::int32_t minutes, std::int32_t dayMinutes);

// The local time now, as a row records it.
TapeTime localTapeTime();

// The line of a record in one text, and what a screen reader says for it
// (with its time), and for a corrected row what it was.
QString tapeLineText(const TapeRecord& record);
QString tapeAccessibleText(const TapeRecord& record);
QString tapeCorrectionText(const TapeRow& row);

// Tab-separated, header first, a "\n" after each line, the time column
// first: what the clipboard gets. Dividers are left out.
QString tapeTsv(const QList<const TapeRecord*>& records);

// The CSV file: byte-order mark, header, one line per row, CRLF line ends
// (tapeCsvFileText).
QByteArray tapeCsvFile(const std::deque<TapeRecord>& records);

} // namespace movrelta
