// The files a session keeps between runs, where a front end keeps them
// somewhere else as well: a web page's files last for the visit only, and
// the browser's storage holds their texts. The page puts back what its
// storage holds before the session starts and whenever another tab of the
// page wrote there, and after every event hands its storage what the
// session changed. The mirror knows what each file held when a text last
// went either way, so that a text goes only where it changes something.
#pragma once

#include "store/files.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace movrelta::ui {

// A kept file at the user's own place, and the name its text is kept
// under elsewhere.
struct KeptFile {
    std::string path;
    std::string storageKey;

    friend bool operator==(const KeptFile&, const KeptFile&) = default;
};
// The settings, then the tape.
std::vector<KeptFile> keptFiles();

class KeptFileMirror {
public:
    explicit KeptFileMirror(std::vector<KeptFile> files = keptFiles());

    const std::vector<KeptFile>& files() const { return files_; }

    // The storage holds `text` under `storageKey` (none: nothing there):
    // the file is made to hold the same, its folder made where it is
    // missing. The file's path when that changed the file (the first time,
    // always); none for a text the file already holds, a key of no kept
    // file, or a file that could not be written.
    std::optional<std::string> putBack(std::string_view storageKey,
                                       const std::optional<std::string>& text);

    // What a file holds now (none: it is gone), for the storage.
    struct Change {
        std::string storageKey;
        std::optional<std::string> text;

        friend bool operator==(const Change&, const Change&) = default;
    };
    // Every file whose text changed since the mirror last knew it. A file
    // whose time and size stay the same is not read.
    std::vector<Change> changes();

private:
    struct Known {
        bool known = false;
        std::optional<FileStamp> stamp;
        std::optional<std::string> text;
    };

    std::vector<KeptFile> files_;
    std::vector<Known> known_;
};

} // namespace movrelta::ui
