// What a window's tape does apart from drawing: the list the calculator
// feeds, kept on disk while テープを保存する is on. The kept tape is read
// once, when the window asks (after it has painted) or at the first record
// of the run, whichever comes first; every record is then appended to the
// file, クリア empties it, and switching the box writes or deletes it.
// Failures never stop the tape: they become the notice a window shows in
// its status line.
#pragma once

#include "store/tapelist.h"
#include "store/tapestore.h"

#include <functional>
#include <string>

namespace movrelta {

class TapeKeeper {
public:
    // The tape kept in `directory` (TapeStore::defaultDirectory() for the
    // user's own).
    explicit TapeKeeper(std::string directory);

    TapeKeeper(const TapeKeeper&) = delete;
    TapeKeeper& operator=(const TapeKeeper&) = delete;

    TapeList& list() { return list_; }
    const TapeList& list() const { return list_; }

    // テープを保存する, as the user settings say at start (on until told).
    void useSaving(bool on) { saving_ = on; }
    bool saving() const { return saving_; }
    // The user changes it: switching it on writes the tape as it is now,
    // switching it off deletes the kept file.
    void setSaving(bool on);

    // Reads the kept tape in front of this run's records, once.
    void ensureLoaded();
    // クリア: the list and the kept file emptied.
    void clear();

    // The last failure to keep the tape, for the status line (UTF-8);
    // empty when all is well.
    const std::string& notice() const { return notice_; }
    std::function<void(const std::string&)> noticeChanged;

private:
    void record(const TapeRecord& record);
    void setNotice(const std::string& text);

    TapeList list_;
    TapeStore store_;
    bool saving_ = true;
    bool loaded_ = false;
    std::string notice_;
};

} // namespace movrelta
