#include "store/tapelist.h"

#include "calc/tapefile.h"

namespace movrelta {

namespace {

bool isDivider(const TapeRecord& record) {
    return std::holds_alternative<TapeDivider>(record);
}

} // namespace

void TapeList::tapeRow(const TapeRow& row) {
    // A new run starts a new calculation.
    if (startRun() && !records_.empty() && !isDivider(records_.back())) {
        add(TapeDivider{});
    }
    add(row);
}

void TapeList::tapeDivider() {
    if (records_.empty() || isDivider(records_.back())) {
        return; // nothing to mark off
    }
    startRun();
    add(TapeDivider{});
}

bool TapeList::startRun() {
    if (recording_) {
        return false;
    }
    recording_ = true;
    if (beforeFirstRecord) {
        beforeFirstRecord();
    }
    return true;
}

void TapeList::add(const TapeRecord& record) {
    const std::size_t at = records_.size();
    if (watcher_ != nullptr) {
        watcher_->inserting(at, at);
    }
    records_.push_back(record);
    if (!isDivider(record)) {
        ++rows_;
    }
    if (watcher_ != nullptr) {
        watcher_->inserted();
    }
    trim();
    if (recorded) {
        recorded(record);
    }
}

void TapeList::trim() {
    std::size_t drop = 0;
    std::size_t rows = rows_;
    const std::size_t size = records_.size();
    while (drop < size && rows > tapeRowLimit) {
        if (!isDivider(records_[drop])) {
            --rows;
        }
        ++drop;
    }
    while (drop < size && drop > 0 && isDivider(records_[drop])) {
        ++drop;
    }
    if (drop == 0) {
        return;
    }
    if (watcher_ != nullptr) {
        watcher_->removingFront(drop);
    }
    records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(drop));
    rows_ = rows;
    if (watcher_ != nullptr) {
        watcher_->removed();
    }
}

void TapeList::prepend(std::vector<TapeRecord> kept) {
    // What this run recorded so far begins a calculation of its own.
    if (!kept.empty() && !records_.empty() && !isDivider(kept.back()) &&
        !isDivider(records_.front())) {
        kept.emplace_back(TapeDivider{});
    }
    if (kept.empty()) {
        return;
    }
    if (watcher_ != nullptr) {
        watcher_->inserting(0, kept.size() - 1);
    }
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        records_.push_front(*it);
        if (!isDivider(*it)) {
            ++rows_;
        }
    }
    if (watcher_ != nullptr) {
        watcher_->inserted();
    }
    trim();
}

void TapeList::clear() {
    if (watcher_ != nullptr) {
        watcher_->resetting();
    }
    records_.clear();
    rows_ = 0;
    if (watcher_ != nullptr) {
        watcher_->reset();
    }
}

} // namespace movrelta
