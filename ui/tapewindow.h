// The tape window's model: what the tape window does whatever draws it.
// It owns the tape (store/tapekeeper.h) and tells its window when to try
// again what waits for the tape's lock or the disk, and gives the rows that
// are still waiting a last short chance when the calculator closes.
#pragma once

#include "store/tapekeeper.h"

#include <chrono>
#include <string>

namespace movrelta {

// What only a window can do for its tape.
class TapeWindowHost {
public:
    // Calls TapeWindowModel::retry() once, `delay` from now; a call not yet
    // made is replaced.
    virtual void retryAfter(std::chrono::milliseconds delay) = 0;

protected:
    ~TapeWindowHost() = default;
};

class TapeWindowModel {
public:
    // How long rows still waiting may hold up the calculator's closing.
    static constexpr std::chrono::milliseconds closingGrace{1000};

    // The tape kept in `directory` (TapeStore::defaultDirectory() for the
    // user's own), for the window `host`.
    TapeWindowModel(std::string directory, TapeWindowHost& host);
    // Rows still waiting are tried again for at most closingGrace.
    ~TapeWindowModel();

    TapeWindowModel(const TapeWindowModel&) = delete;
    TapeWindowModel& operator=(const TapeWindowModel&) = delete;

    TapeKeeper& keeper() { return keeper_; }
    const TapeKeeper& keeper() const { return keeper_; }
    TapeList& list() { return keeper_.list(); }
    const TapeList& list() const { return keeper_.list(); }

    // The window's timer came: what waits is tried again (and, when it
    // still cannot be written, the timer asked for anew).
    void retry() { keeper_.retry(); }

private:
    TapeKeeper keeper_;
    TapeWindowHost& host_;
};

} // namespace movrelta
