/*
 * Keeps files and a second storage in step by remembering the text and stamp each file last had.
 * putBack carries a text from storage to file, changes() from file to storage, and both update the
 * same records, so a text put back is not reported as a change.
 */
#include "ui/keptfiles.h"

#include "store/settings.h"
#include "store/tapestore.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace movrelta::ui {

std::vector<KeptFile> keptFiles() {
    std::vector<KeptFile> files;
    for (std::string path :
         {userSettingsPath(), TapeStore(TapeStore::defaultDirectory()).filePath()}) {
        files.push_back({path, "movrelta:" + path});
    }
    return files;
}

// known_ takes its size from files_, so files_ must stay declared first. Both share one index.
KeptFileMirror::KeptFileMirror(std::vector<KeptFile> files)
    : files_(std::move(files)), known_(files_.size()) {}

std::optional<std::string> KeptFileMirror::putBack(std::string_view storageKey,
                                                   const std::optional<std::string>& text) {
    const auto file = std::find_if(files_.begin(), files_.end(), [storageKey](const KeptFile& f) {
        return f.storageKey == storageKey;
    });
    if (file == files_.end()) {
        return std::nullopt;
    }
    Known& known = known_[static_cast<std::size_t>(file - files_.begin())];
    if (known.known && known.text == text) {
        return std::nullopt;
    }
    const std::string& path = file->path;
    if (text) {
        const std::size_t slash = path.find_last_of("/\\");
        // "/a/b" needs folder "/a"; a file directly under the root needs none made.
        if ((slash != std::string::npos && slash > 0 &&
             makeDirectories(path.substr(0, slash)) != FileFault::none) ||
            replaceFile(path, *text) != FileFault::none) {
            // The record stays as it was, so the same text is tried again next time.
            return std::nullopt;
        }
    } else if (pathExists(path) && removeFile(path) != FileFault::none) {
        return std::nullopt;
    }
    // Stamped after the write, so that changes() skips this file.
    known = {true, fileStamp(path), text};
    return path;
}

std::vector<KeptFileMirror::Change> KeptFileMirror::changes() {
    std::vector<Change> changed;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        Known& known = known_[i];
        const std::optional<FileStamp> stamp = fileStamp(files_[i].path);
        if (known.known && stamp == known.stamp) {
            continue;
        }
        std::optional<std::string> text;
        if (stamp) {
            FileBytes read = readRegularFile(files_[i].path, TapeStore::maxFileBytes);
            if (read.fault != FileFault::none) {
                // Also leaves the record alone; the next call reads again.
                continue;
            }
            text = std::move(read.bytes);
        }
        known.stamp = stamp;
        // Rewritten with the same text: the new stamp is kept, but nothing is reported.
        if (known.known && text == known.text) {
            continue;
        }
        known.known = true;
        known.text = text;
        changed.push_back({files_[i].storageKey, std::move(text)});
    }
    return changed;
}

} // namespace movrelta::ui
