#include "store/tapekeeper.h"

#include "calc/correction.h"
#include "worktime/errors.h"
#include "worktime/forms.h"

#include <algorithm>

namespace movrelta {

TapeKeeper::TapeKeeper(std::string directory) : store_(std::move(directory)) {
    list_.beforeFirstRecord = [this] {
        ensureLoaded();
    };
    list_.recorded = [this](const TapeRecord& r) {
        record(r);
    };
}

void TapeKeeper::setSaving(bool on) {
    if (saving_ == on) {
        return;
    }
    saving_ = on;
    loaded_ = true;
    const bool done =
        on ? store_.rewrite({list_.records().begin(), list_.records().end()}) : store_.remove();
    setNotice(done ? std::string() : store_.error());
}

void TapeKeeper::ensureLoaded() {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    if (!saving()) {
        return;
    }
    list_.prepend(store_.load());
    if (!store_.damagedPath().empty()) {
        setNotice("読めないテープを " + store_.damagedPath() + " に移しました");
    } else {
        setNotice(store_.error());
    }
}

void TapeKeeper::record(const TapeRecord& record) {
    if (saving() && !store_.append(record)) {
        setNotice(store_.error());
    }
}

void TapeKeeper::clear() {
    changes_.clear();
    list_.clear();
    if (saving() && !store_.rewrite({})) {
        setNotice(store_.error());
    }
}

namespace {

std::vector<TapeRecord> recordsOf(const std::vector<TapeRow>& rows) {
    return {rows.begin(), rows.end()};
}

std::vector<TapeRow> rowsOf(const std::vector<TapeRecord>& records) {
    std::vector<TapeRow> rows;
    for (const TapeRecord& record : records) {
        if (const TapeRow* row = std::get_if<TapeRow>(&record)) {
            rows.push_back(*row);
        }
    }
    return rows;
}

} // namespace

const TapeRow* TapeKeeper::rowAt(std::size_t line) const {
    return line < list_.records().size() ? std::get_if<TapeRow>(&list_.records()[line]) : nullptr;
}

void TapeKeeper::correct(std::size_t line, std::u16string_view text) {
    if (const TapeRow* row = rowAt(line)) {
        edit(line, readAmount(text, row->dayMinutes));
    }
}

void TapeKeeper::remove(std::size_t line) {
    if (rowAt(line) != nullptr) {
        edit(line, std::nullopt);
    }
}

void TapeKeeper::recall(std::size_t line) {
    if (const TapeRow* row = rowAt(line); row != nullptr && calculator_ != nullptr) {
        calculator_->recall(row->result);
    }
}

void TapeKeeper::edit(std::size_t line, std::optional<std::int32_t> entry) {
    const TapeList::Range range = list_.calculationAt(line);
    const std::vector<TapeRow> rows = list_.rowsIn(range);
    // Worked out before anything changes: a failure leaves all as it was.
    const std::vector<TapeRow> corrected = recomputeCalculation(rows, line - range.first, entry);

    Change change;
    change.first = range.first;
    change.before = recordsOf(rows);
    change.after = recordsOf(corrected);
    change.running = list_.runningAt(range);
    change.allClears = list_.allClears();
    TapeList::Range replaced = range;
    // A calculation left without rows takes the divider after it along.
    if (corrected.empty() && range.first + range.count < list_.records().size()) {
        change.before.emplace_back(TapeDivider{});
        ++replaced.count;
    }
    apply(replaced, change.after, rows, corrected);
    if (change.running) {
        showResult(corrected.empty() ? 0 : corrected.back().result);
    }
    changes_.push_back(std::move(change));
}

void TapeKeeper::undo() {
    if (changes_.empty()) {
        return;
    }
    const Change& change = changes_.back();
    const auto& records = list_.records();
    const std::size_t size = change.after.size();
    if (change.first + size > records.size() ||
        !std::equal(change.after.begin(), change.after.end(),
                    records.begin() + static_cast<std::ptrdiff_t>(change.first))) {
        // Rows dropped from the front to keep the limit moved everything.
        changes_.clear();
        throw Error(u"テープが変わったため元に戻せません");
    }
    const bool running = change.running && list_.allClears() == change.allClears;
    if (change.after.empty()) {
        // A calculation whose only row was deleted comes back as it was.
        const std::vector<TapeRow> back = rowsOf(change.before);
        apply({change.first, 0}, change.before, {}, back);
        if (running && change.first + change.before.size() == records.size()) {
            showResult(back.back().result);
        }
        changes_.pop_back();
        return;
    }
    // The calculation as it stands now, rows typed since included: the
    // rows put back, and those after them worked out again.
    const TapeList::Range range = list_.calculationAt(change.first);
    const std::vector<TapeRow> standing = list_.rowsIn(range);
    const std::size_t offset = change.first - range.first;
    const std::vector<TapeRow> before = rowsOf(change.before);
    std::vector<TapeRow> restored(standing.begin(),
                                  standing.begin() + static_cast<std::ptrdiff_t>(offset));
    restored.insert(restored.end(), before.begin(), before.end());
    restored.insert(restored.end(), standing.begin() + static_cast<std::ptrdiff_t>(offset + size),
                    standing.end());
    restored = reworkCalculation(restored, offset + before.size());
    apply(range, recordsOf(restored), standing, restored);
    if (running) {
        showResult(restored.back().result);
    }
    changes_.pop_back();
}

void TapeKeeper::apply(TapeList::Range range, const std::vector<TapeRecord>& with,
                       const std::vector<TapeRow>& before, const std::vector<TapeRow>& after) {
    list_.replace(range.first, range.count, with);
    if (saving() &&
        !store_.replaceRows(before, after, {list_.records().begin(), list_.records().end()})) {
        setNotice(store_.error());
    }
}

void TapeKeeper::showResult(std::int32_t minutes) {
    if (calculator_ != nullptr) {
        calculator_->setResult(minutes);
    }
}

void TapeKeeper::setNotice(const std::string& text) {
    notice_ = text;
    if (noticeChanged) {
        noticeChanged(text);
    }
}

} // namespace movrelta
