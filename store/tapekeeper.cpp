#include "store/tapekeeper.h"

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
    list_.clear();
    if (saving() && !store_.rewrite({})) {
        setNotice(store_.error());
    }
}

void TapeKeeper::setNotice(const std::string& text) {
    notice_ = text;
    if (noticeChanged) {
        noticeChanged(text);
    }
}

} // namespace movrelta
