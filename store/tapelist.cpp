/*
 * Keeps the tape as a deque of rows and dividers, and turns C library times into the stamps its
 * rows carry. A row coming from the calculator may first start the run, is given an identity and a
 * time, and goes through add(), which appends it, trims the front to the row limit and then
 * reports it. A watcher hears of a change before and after it, so its two calls bracket each edit
 * of the deque. Rows dropped at the front are folded into lead_, so the first calculation can
 * still be worked out from what they left.
 */
#include "store/tapelist.h"

#include "calc/tapefile.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace movrelta {

namespace {

bool isDivider(const TapeRecord& record) {
    return std::holds_alternative<TapeDivider>(record);
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the year before, so a leap day falls last.
    // 1970-01-01 becomes year 1969 with era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 +
    // 135080 - 719468 is 0.
    y -= m <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted by 399 to round down: year -1
    // belongs to era -1, with yoe 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::int64_t minutesOf(const std::tm& t) {
    // The fields as they come, however large: no sum overflows.
    const std::int64_t year = std::int64_t{t.tm_year} + 1900;
    return daysFromCivil(year, static_cast<unsigned>(t.tm_mon + 1),
                         static_cast<unsigned>(t.tm_mday)) *
               1440 +
           std::int64_t{t.tm_hour} * 60 + t.tm_min;
}

} // namespace

std::optional<TapeTime> tapeTimeFrom(const std::tm& local, const std::tm& utc) {
    // Checked before minutesOf(), which casts the month to unsigned and would work out a false day
    // from one out of range.
    if (local.tm_mon < 0 || local.tm_mon > 11 || utc.tm_mon < 0 || utc.tm_mon > 11 ||
        local.tm_year > 9999 - 1900 || local.tm_year < -1900 || utc.tm_year > 9999 - 1900 ||
        utc.tm_year < -1900) {
        return std::nullopt;
    }
    // The offset is what the two readings of the same moment differ by.
    const std::int64_t offset = minutesOf(local) - minutesOf(utc);
    // Whole dates are compared, so midnight between the readings does no harm: 08:30 on 1 January
    // against 23:30 UTC on 31 December gives 540.
    if (offset <= -24 * 60 || offset >= 24 * 60) {
        return std::nullopt;
    }
    // A leap second reads as 60 and is kept as 59.
    return keepableTapeTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                             local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(offset)});
}

std::optional<TapeTime> localTapeTime(std::time_t moment) {
    std::tm local{};
    std::tm utc{};
#if defined(_WIN32)
    const bool read = localtime_s(&local, &moment) == 0 && gmtime_s(&utc, &moment) == 0;
#else
    const bool read = localtime_r(&moment, &local) != nullptr && gmtime_r(&moment, &utc) != nullptr;
#endif
    return read ? tapeTimeFrom(local, utc) : std::nullopt;
}

// Taking the offset off gives UTC: 09:00 on 1970-01-01 with offset 540 is moment 0, which is then
// read in the zone now in force.
TapeTime tapeTimeHere(const TapeTime& time) {
    const std::int64_t minutes = daysFromCivil(time.year, static_cast<unsigned>(time.month),
                                               static_cast<unsigned>(time.day)) *
                                     1440 +
                                 std::int64_t{time.hour} * 60 + time.minute - time.offsetMinutes;
    const auto moment = static_cast<std::time_t>(minutes * 60 + time.second);
    return localTapeTime(moment).value_or(time);
}

std::optional<TapeTime> localTapeTime() {
    return localTapeTime(std::time(nullptr));
}

void TapeList::tapeRow(const TapeRow& row) {
    // A new run starts a new calculation.
    if (startRun() && !records_.empty() && !isDivider(records_.back())) {
        add(TapeDivider{});
    }
    TapeRow stamped = row;
    if (calculation_ == 0) {
        calculation_ = newIdentity();
    }
    if (stamped.calculation == 0) {
        stamped.calculation = calculation_;
    }
    if (!stamped.time) {
        // Only a time the file can keep: the list shows what a load gives.
        const std::optional<TapeTime> now = clock ? clock() : localTapeTime();
        stamped.time = now ? keepableTapeTime(*now) : std::nullopt;
    }
    add(stamped);
    if (groupRows_) {
        ++*groupRows_;
    }
}

void TapeList::tapeGroupBegin() {
    // Zero rather than nullopt marks the group open, so inGroup() already holds when groupBegins
    // is called.
    groupRows_ = 0;
    if (groupBegins) {
        groupBegins();
    }
}

void TapeList::tapeGroupEnd() {
    // The count is taken before the reset, so groupEnded runs with the group already closed. An
    // end without a beginning reports 0 rows.
    const std::size_t rows = groupRows_.value_or(0);
    groupRows_.reset();
    if (groupEnded) {
        groupEnded(rows);
    }
}

void TapeList::tapeDivider() {
    ++allClears_;
    calculation_ = 0;
    // Returning before startRun() means an all clear on an empty list neither begins the run nor
    // calls beforeFirstRecord.
    if (records_.empty() || isDivider(records_.back())) {
        return; // nothing to mark off
    }
    startRun();
    add(TapeDivider{});
}

std::uint64_t TapeList::newIdentity() {
    if (!seeded_) {
        // Another window, or another run, must never draw the same: the
        // system's randomness, with the time and this list's address in
        // case it has none of its own.
        std::random_device random;
        const auto now = static_cast<std::uint64_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count());
        std::seed_seq seed{random(),
                           random(),
                           random(),
                           random(),
                           static_cast<std::uint32_t>(now),
                           static_cast<std::uint32_t>(now >> 32),
                           static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this))};
        identities_.seed(seed);
        seeded_ = true;
    }
    std::uint64_t id = 0;
    // 0 stands for no identity in calculation_ and in rows, so it is drawn again.
    while (id == 0) {
        id = identities_();
    }
    return id;
}

std::optional<std::size_t> TapeList::lineOf(std::uint64_t id) const {
    if (id != 0) {
        for (std::size_t line = 0; line < records_.size(); ++line) {
            const TapeRow* row = std::get_if<TapeRow>(&records_[line]);
            if (row != nullptr && row->calculation == id) {
                return line;
            }
        }
    }
    return std::nullopt;
}

bool TapeList::startRun() {
    if (recording_) {
        return false;
    }
    // Set before the callback, so a record added from inside it does not call it a second time.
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
    // Trimming waits until the watcher has been told of the insertion, so the two changes are
    // announced one after the other, not nested.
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
    // A divider left at the front would mark off nothing, so it goes with the rows before it. With
    // drop at 0 the list is within the limit and a leading divider stays.
    while (drop < size && drop > 0 && isDivider(records_[drop])) {
        ++drop;
    }
    if (drop == 0) {
        return;
    }
    if (watcher_ != nullptr) {
        watcher_->removingFront(drop);
    }
    // A calculation that loses its first rows is worked out from what they
    // left.
    for (std::size_t at = 0; at < drop; ++at) {
        // Must run before the erase, while the rows can still be read. A divider ends a
        // calculation that is now wholly gone, so its lead is forgotten: dropping row, divider,
        // row leaves only the last row's effect.
        if (const TapeRow* row = std::get_if<TapeRow>(&records_[at])) {
            lead_ = leadAfter(lead_.value_or(TapeLead{}), *row);
        } else {
            lead_.reset();
        }
    }
    records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(drop));
    rows_ = rows;
    shift_ += drop;
    if (watcher_ != nullptr) {
        watcher_->removed();
    }
}

void TapeList::prepend(std::vector<TapeRecord> kept, std::optional<TapeLead> lead) {
    // The kept tape's first calculation becomes the list's first, so its lead replaces the present
    // one. It is set before trim() below, which may drop more rows and builds on it.
    if (!kept.empty()) {
        lead_ = lead;
    }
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
    shift_ -= kept.size();
    // Walked backwards because each push_front lands before the last one, which leaves `kept` in
    // its own order.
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

TapeList::Range TapeList::calculationAt(std::size_t line) const {
    auto isRow = [this](std::size_t at) {
        return !isDivider(records_[at]);
    };
    if (line >= records_.size() || !isRow(line)) {
        return {line, 0};
    }
    std::size_t first = line;
    while (first > 0 && isRow(first - 1)) {
        --first;
    }
    std::size_t end = line + 1;
    while (end < records_.size() && isRow(end)) {
        ++end;
    }
    return {first, end - first};
}

std::vector<TapeRow> TapeList::rowsIn(Range range) const {
    std::vector<TapeRow> rows;
    for (std::size_t at = range.first; at < range.first + range.count; ++at) {
        // std::get throws on a divider, so the range must hold rows alone, as one from
        // calculationAt() does.
        rows.push_back(std::get<TapeRow>(records_[at]));
    }
    return rows;
}

bool TapeList::runningAt(Range range) const {
    // A divider at the end means no calculation is running, and before the run starts the last one
    // on a kept tape is not counted as running either.
    return recording_ && range.count > 0 && range.first + range.count == records_.size();
}

void TapeList::replace(std::size_t first, std::size_t count, const std::vector<TapeRecord>& with) {
    if (watcher_ != nullptr) {
        watcher_->replacing(first, count, with.size());
    }
    // Positions are worked out anew for each use, since erasing from a deque can invalidate its
    // iterators. The caller must keep first + count within the list.
    const auto at = [this](std::size_t line) {
        return records_.begin() + static_cast<std::ptrdiff_t>(line);
    };
    records_.erase(at(first), at(first + count));
    records_.insert(at(first), with.begin(), with.end());
    // Counted afresh, as dividers may be among the records taken out or put in.
    rows_ = static_cast<std::size_t>(std::count_if(
        records_.begin(), records_.end(), [](const TapeRecord& r) { return !isDivider(r); }));
    if (watcher_ != nullptr) {
        watcher_->replaced(first, count, with.size());
    }
}

void TapeList::clear() {
    if (watcher_ != nullptr) {
        watcher_->resetting();
    }
    // The run itself goes on: recording_ and calculation_ are untouched, so the next row keeps the
    // running identity and beforeFirstRecord is not called again.
    records_.clear();
    rows_ = 0;
    lead_.reset();
    if (watcher_ != nullptr) {
        watcher_->reset();
    }
}

} // namespace movrelta
