#include "store/tapekeeper.h"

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
    }
    return true;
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
