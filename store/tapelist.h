// The tape as a window keeps it: every record the calculator reports,
// oldest first, at most tapeRowLimit rows, and a divider where a new run
// or an all clear begins a calculation. A window hands it to the
// calculator as its TapeObserver; it holds plain records, so it costs
// nothing until a window shows it. A window's list widget follows it
// through a Watcher; whoever keeps the tape on disk listens through
// `recorded`.
#pragma once

#include "calc/correction.h"
#include "calc/tape.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace movrelta {

class TapeList final : public TapeObserver {
public:
    // Told before and after every change, in the way list widgets want it.
    class Watcher {
    public:
        virtual void inserting(std::size_t first, std::size_t last) = 0;
        virtual void inserted() = 0;
        // Records [0, count) are about to go (the oldest, to keep the limit).
        virtual void removingFront(std::size_t count) = 0;
        virtual void removed() = 0;
        virtual void resetting() = 0;
        virtual void reset() = 0;
        // Records [first, first + count) are about to become `with` others
        // (a corrected calculation). A watcher that cannot follow such a
        // change in place takes it as a reset.
        virtual void replacing(std::size_t first, std::size_t count, std::size_t with) {
            static_cast<void>(first);
            static_cast<void>(count);
            static_cast<void>(with);
            resetting();
        }
        virtual void replaced(std::size_t first, std::size_t count, std::size_t with) {
            static_cast<void>(first);
            static_cast<void>(count);
            static_cast<void>(with);
            reset();
        }

    protected:
        ~Watcher() = default;
    };

    void setWatcher(Watcher* watcher) { watcher_ = watcher; }

    // TapeObserver. Each row is stamped with the time it was recorded and
    // the identity of its calculation, new for each calculation of a run.
    void tapeRow(const TapeRow& row) override;
    void tapeDivider() override;
    // A group's rows are recorded as any others; its owner is told where
    // it begins and, with how many rows it had, where it ends.
    void tapeGroupBegin() override;
    void tapeGroupEnd() override;
    // True between a group's beginning and its end.
    bool inGroup() const { return groupRows_.has_value(); }
    std::function<void()> groupBegins;
    std::function<void(std::size_t rows)> groupEnded;

    // The local time now (localTapeTime); tests set another clock. A row
    // made while the clock gives none is kept without a time.
    std::function<std::optional<TapeTime>()> clock;

    // The calculation a record belongs to: the records between the
    // dividers around it (none for a divider).
    struct Range {
        std::size_t first = 0;
        std::size_t count = 0;
    };
    Range calculationAt(std::size_t line) const;
    std::vector<TapeRow> rowsIn(Range range) const;
    // The calculation the calculator is still in: recorded in this run,
    // no all clear since.
    bool runningAt(Range range) const;
    // The identity of the calculation the calculator is still in; 0 when
    // it has recorded no row since its last all clear in this run.
    std::uint64_t runningCalculation() const { return recording_ ? calculation_ : 0; }
    // All clears the calculator reported, a divider added or not.
    std::uint64_t allClears() const { return allClears_; }
    // Records dropped from the front to keep the limit, less those put in
    // front (the kept tape), modulo 2^64: a record's line plus shift()
    // stays the same for as long as it is in the list.
    std::uint64_t shift() const { return shift_; }
    // The first line of the calculation with identity `id`, if it is here.
    std::optional<std::size_t> lineOf(std::uint64_t id) const;

    // Replaces `count` records from `first` on (a corrected calculation).
    void replace(std::size_t first, std::size_t count, const std::vector<TapeRecord>& with);

    const std::deque<TapeRecord>& records() const { return records_; }
    // Rows, dividers not counted.
    std::size_t rows() const { return rows_; }

    // Puts the tape kept from earlier runs before what this run recorded;
    // `lead` is what the rows left out before its first calculation left.
    void prepend(std::vector<TapeRecord> kept, std::optional<TapeLead> lead = {});
    // What the rows dropped before the first calculation here left, when
    // it lost its first rows (to the limit, or in the kept tape read).
    const std::optional<TapeLead>& lead() const { return lead_; }
    // The first calculation changed (corrected, or gone): what came before
    // it now.
    void setLead(std::optional<TapeLead> lead) { lead_ = lead; }
    void clear();

    // Called before the first record of this run is added (so the kept tape
    // can be read first), and with every record added.
    std::function<void()> beforeFirstRecord;
    std::function<void(const TapeRecord&)> recorded;

private:
    void add(const TapeRecord& record);
    void trim();
    // The first record of this run: tells the owner, once; true then.
    bool startRun();
    std::uint64_t newIdentity();

    std::deque<TapeRecord> records_;
    std::size_t rows_ = 0;
    std::uint64_t allClears_ = 0;
    std::uint64_t shift_ = 0;
    std::optional<TapeLead> lead_;
    // The calculation this run's rows go to now; 0 until its first row.
    std::uint64_t calculation_ = 0;
    std::mt19937_64 identities_;
    bool seeded_ = false;
    bool recording_ = false;
    // Rows recorded since the group began; nullopt outside a group.
    std::optional<std::size_t> groupRows_;
    Watcher* watcher_ = nullptr;
};

// The local date and time now (or at `moment`), with the offset from UTC
// in force; nullopt where the system cannot tell it or the tape file could
// not keep it (a year past 9999, an offset of a day or more).
std::optional<TapeTime> localTapeTime();
std::optional<TapeTime> localTapeTime(std::time_t moment);
// The moment a row was stamped at as the local clock reads it now: after
// a change of time zone, the same moment in the new zone. The stamp as it
// was where the system cannot tell.
TapeTime tapeTimeHere(const TapeTime& time);
// The same from the two readings of one moment the C library gives.
std::optional<TapeTime> tapeTimeFrom(const std::tm& local, const std::tm& utc);

} // namespace movrelta
