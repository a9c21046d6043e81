#include "store/tapekeeper.h"

#include "calc/correction.h"
#include "store/tapetext.h"
#include "worktime/errors.h"
#include "worktime/forms.h"
#include "worktime/scale.h"
#include "worktime/text.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace movrelta {

namespace {
// The keeper's own messages (about the kept file and the other windows on it)
// stand beside the code that meets them; every other text is in ui/texts.h.
constexpr std::u16string_view tapeChangedNoUndo = u"テープが変わったため元に戻せません";
} // namespace

TapeKeeper::TapeKeeper(std::string directory) : store_(std::move(directory)) {
    list_.beforeFirstRecord = [this] {
        ensureLoaded();
    };
    list_.recorded = [this](const TapeRecord& r) {
        record(r);
    };
    list_.groupBegins = [this] {
        grouping_ = true;
    };
    list_.groupEnded = [this](std::size_t rows) {
        grouping_ = false;
        if (!grouped_.empty()) {
            run({Task::append, std::exchange(grouped_, {})});
        }
        grouped(rows);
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
    baseFailure_ = false;
    if (on) {
        run({Task::adopt, {list_.records().begin(), list_.records().end()}, list_.lead()});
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

void TapeKeeper::reload() {
    if (!loaded_) {
        ensureLoaded();
        return;
    }
    if (saving()) {
        run({Task::reread, {}});
    }
}

void TapeKeeper::record(const TapeRecord& record) {
    if (!saving()) {
        return;
    }
    if (grouping_) {
        grouped_.push_back(record);
    } else {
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

bool TapeKeeper::replaceWith(std::string_view fileText) {
    if (fileText.size() > TapeStore::maxFileBytes) {
        return false;
    }
    TapeFileContents contents = readTapeFile(fileText);
    if (contents.damaged) {
        return false;
    }
    changes_.clear();
    list_.clear();
    list_.prepend(groupCalculations(contents.records), contents.lead);
    loaded_ = true;
    drop();
    if (saving()) {
        run({Task::rewrite, {list_.records().begin(), list_.records().end()}, list_.lead()});
    }
    return true;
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
                baseFailure_ = true;
                failed_ = true;
            }
            break;
        }
        if (!store_.damagedPath().empty() && task.kind != Task::remove) {
            base_ = "読めないテープを " + store_.damagedPath() + " に移しました";
            baseFailure_ = false;
        } else if (!store_.error().empty() ||
                   (task.kind != Task::append && task.kind != Task::rewrite) || baseFailure_) {
            // A failure said before is over once a task after it is done:
            // the rows that waited are in the file now.
            base_ = store_.error();
            baseFailure_ = !base_.empty();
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

namespace {

bool ofCalculation(const TapeRecord& record, std::uint64_t calculation) {
    const TapeRow* row = std::get_if<TapeRow>(&record);
    return row != nullptr && row->calculation == calculation;
}

// The rows of `calculation` moved behind every other (with a divider
// before them), where the calculator's next rows follow them.
void putLast(std::vector<TapeRecord>& records, std::uint64_t calculation) {
    if (calculation == 0) {
        return;
    }
    const auto first = std::find_if(records.begin(), records.end(), [&](const TapeRecord& r) {
        return ofCalculation(r, calculation);
    });
    const auto end = std::find_if_not(
        first, records.end(), [&](const TapeRecord& r) { return ofCalculation(r, calculation); });
    if (first == records.end() || end == records.end()) {
        return;
    }
    std::vector<TapeRecord> rows(first, end);
    // The divider after them goes with them.
    const auto last = std::holds_alternative<TapeDivider>(*end) ? end + 1 : end;
    records.erase(first, last);
    if (!records.empty() && !std::holds_alternative<TapeDivider>(records.back())) {
        records.emplace_back(TapeDivider{});
    }
    records.insert(records.end(), rows.begin(), rows.end());
}

} // namespace

bool TapeKeeper::perform(const Task& task) {
    switch (task.kind) {
    case Task::load: {
        std::optional<std::vector<TapeRecord>> kept = store_.load();
        if (!kept) {
            return false;
        }
        loadedBehind_ = !kept->empty() && std::holds_alternative<TapeRow>(kept->back()) &&
                        !list_.records().empty();
        // Rows two windows wrote in turn, each calculation together.
        list_.prepend(groupCalculations(*kept), store_.lead());
        // A file that could not be mended still gave its rows.
        return true;
    }
    case Task::reread: {
        std::optional<std::vector<TapeRecord>> kept = store_.load();
        if (!kept) {
            return false;
        }
        std::vector<TapeRecord> records = groupCalculations(*kept);
        if (!store_.lead()) {
            putLast(records, list_.runningCalculation());
        }
        list_.clear();
        list_.prepend(std::move(records), store_.lead());
        return true;
    }
    case Task::append:
        return store_.append(task.records);
    case Task::rewrite:
        return store_.rewrite(task.records, task.lead);
    case Task::adopt:
        return store_.adopt(task.records, task.lead);
    case Task::remove:
        return store_.remove();
    }
    return true;
}

namespace {

// The rows from `from` on.
std::vector<TapeRecord> recordsOf(const std::vector<TapeRow>& rows, std::size_t from = 0) {
    return {rows.begin() + static_cast<std::ptrdiff_t>(std::min(from, rows.size())), rows.end()};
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

// What a calculation's first `count` rows left, `lead` before them; none
// when nothing came before the rows after them.
std::optional<TapeLead> leadThrough(std::optional<TapeLead> lead, const std::vector<TapeRow>& rows,
                                    std::size_t count) {
    for (std::size_t k = 0; k < count && k < rows.size(); ++k) {
        lead = leadAfter(lead.value_or(TapeLead{}), rows[k]);
    }
    return lead;
}

} // namespace

void TapeKeeper::grouped(std::size_t rows) {
    const auto& records = list_.records();
    if (rows == 0 || records.empty() || !std::holds_alternative<TapeRow>(records.back())) {
        return;
    }
    // The group's rows are the newest, the last of their calculation.
    const TapeList::Range range = list_.calculationAt(records.size() - 1);
    const std::vector<TapeRow> all = list_.rowsIn(range);
    if (rows > all.size()) {
        return;
    }
    Change change;
    change.place = range.first + list_.shift();
    change.calculation = all.back().calculation;
    change.before = recordsOf({all.begin(), all.end() - static_cast<std::ptrdiff_t>(rows)});
    change.after = recordsOf(all);
    change.lead = leadFor(range);
    change.running = list_.runningAt(range);
    change.allClears = list_.allClears();
    changes_.push_back(std::move(change));
}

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

void TapeKeeper::inFile(const std::vector<TapeRow>& copy, const std::optional<TapeRow>& anchor,
                        const std::optional<TapeLead>& lead,
                        const TapeStore::CalculationWork& work) {
    if (!saving()) {
        work(copy, lead); // the list is all there is
        return;
    }
    // The file as it stands now, with this window's own rows in it.
    flush();
    if (waiting()) {
        throw Error(u"テープの書き込みを待っているため、いまは変えられません");
    }
    // Another window holds the lock for a moment only.
    for (int attempt = 0; !store_.changeCalculation(copy, anchor, work, lead); ++attempt) {
        if (!store_.busy()) {
            throw Error(fromUtf8(store_.error()));
        }
        if (attempt == 20) {
            throw Error(u"ほかのウィンドウがテープを使っているため、いまは変えられません");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::size_t TapeKeeper::beyondLimit(TapeList::Range range, std::size_t rows) const {
    const std::size_t total = list_.rows() - range.count + rows;
    return total > tapeRowLimit ? std::min(rows, total - tapeRowLimit) : 0;
}

void TapeKeeper::follow(TapeList::Range range, const std::vector<TapeRow>& kept,
                        const std::optional<TapeLead>& lead) {
    const bool running = list_.runningAt(range);
    const std::size_t excess = beyondLimit(range, kept.size());
    list_.replace(range.first, range.count, recordsOf(kept, excess));
    if (range.first == 0) {
        list_.setLead(leadThrough(lead, kept, excess));
    }
    if (running) {
        showResult(kept.back().result);
    }
}

std::optional<TapeLead> TapeKeeper::leadFor(TapeList::Range range) const {
    return range.first == 0 && range.count > 0 ? list_.lead() : std::nullopt;
}

void TapeKeeper::edit(std::size_t line, std::optional<std::int32_t> entry,
                      const std::optional<Scaling>& scaling) {
    const TapeList::Range range = list_.calculationAt(line);
    const std::vector<TapeRow> rows = list_.rowsIn(range);
    const std::size_t index = line - range.first;
    const TapeRow target = rows[index];
    // Worked out on this window's copy first: a failure changes nothing.
    const auto work = [&entry, &scaling](const std::vector<TapeRow>& kept, std::size_t at,
                                         const TapeLead& lead) {
        return scaling ? rescaleCalculation(kept, at, *scaling, lead)
                       : recomputeCalculation(kept, at, entry, lead);
    };
    const std::optional<TapeLead> listLead = leadFor(range);
    static_cast<void>(work(rows, index, listLead.value_or(TapeLead{})));

    // The calculation as the file holds it now: another window may have
    // added rows to it or corrected it since this window read it, or
    // compacted the file.
    std::vector<TapeRow> standing = rows;
    std::vector<TapeRow> corrected;
    std::optional<TapeLead> lead; // what came before `standing`
    bool changedElsewhere = false;
    try {
        inFile(rows, std::nullopt, listLead,
               [&](const std::vector<TapeRow>& kept, const std::optional<TapeLead>& keptLead) {
                   lead = keptLead;
                   const auto at = std::find(kept.begin(), kept.end(), target);
                   if (at == kept.end()) {
                       changedElsewhere = !kept.empty();
                       standing = kept;
                       throw Error(
                           kept.empty()
                               ? u"この計算はテープのファイルにもうないため、変えられません"
                               : u"この計算はほかのウィンドウで変わっていました。いまの内容を"
                                 u"表示したので、もう一度やり直してください");
                   }
                   standing = kept;
                   corrected = work(kept, static_cast<std::size_t>(at - kept.begin()),
                                    keptLead.value_or(TapeLead{}));
                   return corrected;
               });
    } catch (const Error&) {
        if (changedElsewhere) {
            follow(range, standing, lead);
        }
        throw;
    }

    // The file may hold rows of the calculation the list has dropped.
    const std::size_t excess = beyondLimit(range, corrected.size());
    Change change;
    change.place = range.first + list_.shift();
    change.calculation = target.calculation;
    change.before = recordsOf(standing, std::min(excess, standing.size()));
    change.after = recordsOf(corrected, excess);
    if (range.first == 0) {
        // The rows in front of the list's first calculation are the same
        // before and after: the change is on a row the list shows.
        change.lead = leadThrough(lead, standing, excess);
        list_.setLead(corrected.size() > excess ? change.lead : std::nullopt);
    }
    change.running = list_.runningAt(range);
    change.allClears = list_.allClears();
    TapeList::Range replaced = range;
    // A calculation left without rows takes the divider after it along.
    if (corrected.empty() && range.first + range.count < list_.records().size()) {
        change.before.emplace_back(TapeDivider{});
        ++replaced.count;
    }
    list_.replace(replaced.first, replaced.count, change.after);
    if (change.running) {
        showResult(corrected.empty() ? 0 : corrected.back().result);
    }
    changes_.push_back(std::move(change));
}

std::optional<TapeList::Range> TapeKeeper::locate(const Change& change) const {
    // By the calculation's identity; rows kept without one, and a
    // calculation whose only row was deleted, by where it stood, moved by
    // the rows dropped from the front since.
    if (const std::optional<std::size_t> line = list_.lineOf(change.calculation)) {
        return list_.calculationAt(*line);
    }
    const std::uint64_t line = change.place - list_.shift();
    const auto& records = list_.records();
    if (line > records.size()) {
        return std::nullopt;
    }
    const auto at = static_cast<std::size_t>(line);
    if (change.after.empty()) {
        return TapeList::Range{at, 0};
    }
    if (at == records.size() || !std::holds_alternative<TapeRow>(records[at])) {
        return std::nullopt;
    }
    return list_.calculationAt(at);
}

void TapeKeeper::undo() {
    if (changes_.empty()) {
        return;
    }
    const Change& change = changes_.back();
    std::vector<TapeRow> before = rowsAmong(change.before);
    std::vector<TapeRow> after = rowsAmong(change.after);
    const std::optional<TapeList::Range> range = locate(change);
    std::vector<TapeRow> standing;
    if (range) {
        standing = list_.rowsIn(*range);
    }
    // Rows dropped at the front since: the first of the changed rows may
    // be gone, as long as the changed row itself is not.
    std::size_t gone = 0;
    if (!standing.empty()) {
        const auto first = std::find(after.begin(), after.end(), standing.front());
        gone = first == after.end() ? 0 : static_cast<std::size_t>(first - after.begin());
    }
    const bool goneUnchanged =
        gone <= before.size() &&
        std::equal(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(gone),
                   before.begin());
    if (goneUnchanged) {
        after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(gone));
        before.erase(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(gone));
    }
    if (!range || !goneUnchanged || standing.size() < after.size() ||
        !std::equal(after.begin(), after.end(), standing.begin())) {
        changes_.clear();
        throw Error(std::u16string(tapeChangedNoUndo));
    }
    // The calculation as it stands now, rows typed since included: the
    // rows put back, and those after them worked out again. The file may
    // hold rows of it the list has dropped, which stay in front.
    std::vector<TapeRow> restored = before;
    restored.insert(restored.end(), standing.begin() + static_cast<std::ptrdiff_t>(after.size()),
                    standing.end());

    // Put back where it stood: after the row before it.
    std::optional<TapeRow> anchor;
    for (std::size_t at = range->first; standing.empty() && at-- > 0;) {
        if (const TapeRow* row = std::get_if<TapeRow>(&list_.records()[at])) {
            anchor = *row;
            break;
        }
    }
    // A calculation put back brings what came before it, when it was the
    // list's first and had lost its first rows.
    const bool putBack = standing.empty();
    const std::optional<TapeLead> listLead =
        putBack ? (range->first == 0 ? change.lead : std::nullopt) : leadFor(*range);
    std::optional<TapeLead> lead; // what came before the rows the list shows
    std::size_t extra = 0;
    bool changedElsewhere = false;
    try {
        inFile(standing, anchor, listLead,
               [&](const std::vector<TapeRow>& kept, const std::optional<TapeLead>& keptLead) {
                   const std::optional<TapeLead> from = putBack ? listLead : keptLead;
                   extra = kept.size() >= standing.size() ? kept.size() - standing.size() : 0;
                   if (kept.size() < standing.size() ||
                       !std::equal(standing.begin(), standing.end(),
                                   kept.begin() + static_cast<std::ptrdiff_t>(extra))) {
                       changedElsewhere = true;
                       throw Error(std::u16string(tapeChangedNoUndo));
                   }
                   std::vector<TapeRow> whole(kept.begin(),
                                              kept.begin() + static_cast<std::ptrdiff_t>(extra));
                   whole.insert(whole.end(), restored.begin(), restored.end());
                   whole =
                       reworkCalculation(whole, extra + before.size(), from.value_or(TapeLead{}));
                   restored.assign(whole.begin() + static_cast<std::ptrdiff_t>(extra), whole.end());
                   lead = leadThrough(from, whole, extra);
                   return whole;
               });
    } catch (const Error&) {
        if (changedElsewhere) {
            changes_.clear();
        }
        throw;
    }

    std::vector<TapeRecord> with = recordsOf(restored);
    // A calculation whose only row was deleted comes back with its divider.
    if (!change.before.empty() && std::holds_alternative<TapeDivider>(change.before.back())) {
        with.emplace_back(TapeDivider{});
    }
    // One that a pasted list began is left without rows: the divider after
    // it goes too, as after deleting its only row.
    std::size_t replaced = range->count;
    if (restored.empty() && range->first + replaced < list_.records().size()) {
        ++replaced;
    }
    const bool running = change.running && list_.allClears() == change.allClears;
    list_.replace(range->first, replaced, with);
    if (range->first == 0) {
        list_.setLead(restored.empty() ? std::nullopt : lead);
    }
    if (running && restored.empty()) {
        showResult(0);
    } else if (running && list_.runningAt({range->first, restored.size()})) {
        showResult(restored.back().result);
    }
    changes_.pop_back();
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
