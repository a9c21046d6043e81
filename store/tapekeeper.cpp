#include "store/tapekeeper.h"

#include "calc/correction.h"
#include "store/tapetext.h"
#include "worktime/errors.h"
#include "worktime/forms.h"
#include "worktime/scale.h"

#include <algorithm>
#include <thread>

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
    // What waited belongs to the file as it was; it is replaced now.
    drop();
    base_.clear();
    if (on) {
        run({Task::adopt, {list_.records().begin(), list_.records().end()}});
    } else {
        run({Task::remove, {}});
    }
}

void TapeKeeper::ensureLoaded() {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    if (saving()) {
        run({Task::load, {}});
    }
}

void TapeKeeper::record(const TapeRecord& record) {
    if (saving()) {
        run({Task::append, {record}});
    }
}

void TapeKeeper::clear() {
    changes_.clear();
    list_.clear();
    loaded_ = true;
    drop();
    if (saving()) {
        run({Task::rewrite, {}});
    }
}

std::size_t TapeKeeper::rowsOf(const Task& task) {
    std::size_t rows = 0;
    for (const TapeRecord& record : task.records) {
        rows += std::holds_alternative<TapeRow>(record) ? 1U : 0U;
    }
    return rows;
}

void TapeKeeper::drop() {
    queue_.clear();
    waitingRows_ = 0;
}

void TapeKeeper::run(Task task) {
    waitingRows_ += rowsOf(task);
    queue_.push_back(std::move(task));
    // Rows beyond the limit would never be shown again: the oldest waiting
    // appends give way.
    while (waitingRows_ > tapeRowLimit && queue_.front().kind == Task::append) {
        waitingRows_ -= rowsOf(queue_.front());
        queue_.pop_front();
    }
    flush();
}

void TapeKeeper::retry() {
    flush();
}

void TapeKeeper::finish(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    flush();
    while (waiting() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        flush();
    }
}

std::chrono::milliseconds TapeKeeper::retryDelay() const {
    return std::chrono::milliseconds(failed_ ? 2000 : 250);
}

void TapeKeeper::flush() {
    failed_ = false;
    while (!queue_.empty()) {
        const Task& task = queue_.front();
        if (!perform(task)) {
            if (!store_.busy()) {
                base_ = store_.error();
                failed_ = true;
            }
            break;
        }
        if (task.kind != Task::append && task.kind != Task::rewrite) {
            base_ = !store_.damagedPath().empty() && task.kind != Task::remove
                        ? "読めないテープを " + store_.damagedPath() + " に移しました"
                        : store_.error();
        }
        const bool deferredLoad = task.kind == Task::load && loadedBehind_;
        waitingRows_ -= rowsOf(task);
        queue_.pop_front();
        // The kept tape came in behind rows this run wrote into the queue:
        // the file too gets the divider the list put between them.
        if (deferredLoad && !queue_.empty() && queue_.front().kind == Task::append &&
            std::holds_alternative<TapeRow>(queue_.front().records.front())) {
            queue_.push_front({Task::append, {TapeDivider{}}});
        }
        loadedBehind_ = false;
    }
    std::string text = base_;
    if (!queue_.empty()) {
        const std::string waitingText =
            waitingRows_ > 0
                ? "テープの " + std::to_string(waitingRows_) + " 行が書き込みを待っています"
                : "テープの書き込みを待っています";
        text = text.empty() ? waitingText : text + "  " + waitingText;
    }
    setNotice(text);
    if (!queue_.empty() && retryLater) {
        retryLater();
    }
}

bool TapeKeeper::perform(const Task& task) {
    switch (task.kind) {
    case Task::load: {
        std::optional<std::vector<TapeRecord>> kept = store_.load();
        if (!kept) {
            return false;
        }
        loadedBehind_ = !kept->empty() && std::holds_alternative<TapeRow>(kept->back()) &&
                        !list_.records().empty();
        list_.prepend(std::move(*kept));
        // A file that could not be mended still gave its rows.
        return true;
    }
    case Task::append:
        return store_.append(task.records.front());
    case Task::rewrite:
        return store_.rewrite(task.records);
    case Task::adopt:
        return store_.adopt(task.records);
    case Task::remove:
        return store_.remove();
    case Task::replace:
        // Where the file does not hold the rows as they were, it gets the
        // list as it is, when nothing else waits to be written after it.
        return store_.replaceRows(
            task.before, task.after,
            queue_.size() == 1 ? std::optional<std::vector<TapeRecord>>(
                                     std::in_place, list_.records().begin(), list_.records().end())
                               : std::nullopt);
    }
    return true;
}

namespace {

std::vector<TapeRecord> recordsOf(const std::vector<TapeRow>& rows) {
    return {rows.begin(), rows.end()};
}

std::vector<TapeRow> rowsAmong(const std::vector<TapeRecord>& records) {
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
    // The text the correction started from, unchanged, is a cancel.
    if (const TapeRow* row = rowAt(line); row != nullptr && text != tapeEntryText(*row)) {
        if (row->scaling) {
            edit(line, std::nullopt, readScaling(text));
        } else {
            edit(line, readAmount(text, row->dayMinutes));
        }
    }
}

void TapeKeeper::removeRow(std::size_t line) {
    if (rowAt(line) != nullptr) {
        edit(line, std::nullopt);
    }
}

void TapeKeeper::recall(std::size_t line) {
    if (const TapeRow* row = rowAt(line); row != nullptr && calculator_ != nullptr) {
        calculator_->recall(row->result);
    }
}

void TapeKeeper::edit(std::size_t line, std::optional<std::int32_t> entry,
                      const std::optional<Scaling>& scaling) {
    const TapeList::Range range = list_.calculationAt(line);
    const std::vector<TapeRow> rows = list_.rowsIn(range);
    // Worked out before anything changes: a failure leaves all as it was.
    const std::vector<TapeRow> corrected =
        scaling ? rescaleCalculation(rows, line - range.first, *scaling)
                : recomputeCalculation(rows, line - range.first, entry);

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
        const std::vector<TapeRow> back = rowsAmong(change.before);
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
    const std::vector<TapeRow> before = rowsAmong(change.before);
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
                       std::vector<TapeRow> before, std::vector<TapeRow> after) {
    list_.replace(range.first, range.count, with);
    if (saving()) {
        run({Task::replace, {}, std::move(before), std::move(after)});
    }
}

void TapeKeeper::showResult(std::int32_t minutes) {
    if (calculator_ != nullptr) {
        calculator_->setResult(minutes);
    }
}

void TapeKeeper::setNotice(const std::string& text) {
    if (text == notice_) {
        return;
    }
    notice_ = text;
    if (noticeChanged) {
        noticeChanged(text);
    }
}

} // namespace movrelta
