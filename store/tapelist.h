// The tape as a window keeps it: every record the calculator reports,
// oldest first, at most tapeRowLimit rows, and a divider where a new run
// or an all clear begins a calculation. A window hands it to the
// calculator as its TapeObserver; it holds plain records, so it costs
// nothing until a window shows it. A window's list widget follows it
// through a Watcher; whoever keeps the tape on disk listens through
// `recorded`.
#pragma once

#include "calc/tape.h"

#include <cstddef>
#include <deque>
#include <functional>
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

    protected:
        ~Watcher() = default;
    };

    void setWatcher(Watcher* watcher) { watcher_ = watcher; }

    // TapeObserver
    void tapeRow(const TapeRow& row) override;
    void tapeDivider() override;

    const std::deque<TapeRecord>& records() const { return records_; }
    // Rows, dividers not counted.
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
    // The first record of this run: tells the owner, once; true then.
    bool startRun();

    std::deque<TapeRecord> records_;
    std::size_t rows_ = 0;
    bool recording_ = false;
    Watcher* watcher_ = nullptr;
};

} // namespace movrelta
