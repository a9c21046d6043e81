// The few file operations the settings file and the kept tape need, one
// implementation per platform (files_posix.cpp, files_windows.cpp). Paths
// are UTF-8. Nothing here throws: a failure comes back as a FileFault,
// which faultText() words for the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace movrelta {

enum class FileFault {
    none,
    missing,    // no such file, or a folder on the way is missing
    permission, // not allowed
    readOnly,   // on a read-only file system
    noSpace,    // the disk (or the user's quota) is full
    notRegular, // a folder, a pipe, a device: nothing this program keeps
    notFolder,  // a file stands where a folder should be
    tooLarge,   // more bytes than the caller reads
    rename,     // written, but not put in place under its name
    readFailed,
    writeFailed,
    noFolder, // the system names no folder for the user's files
    unended,  // the file's last line has no line end: nothing was added
    locked,   // another program holds the file's lock and does not let go
};

// Why, in the words the error box and the tape window's status line use.
std::string faultText(FileFault fault);

// The fault for a system error code: errno on POSIX, GetLastError() on
// Windows; `otherwise` for one without a fault of its own.
FileFault faultFromSystemError(int code, FileFault otherwise = FileFault::writeFailed);

struct FileBytes {
    FileFault fault = FileFault::none;
    std::string bytes;
};

// The whole of a regular file of at most `maxBytes` bytes. The file is
// opened without waiting (a pipe or a device never stops the caller) and
// anything that is not a regular file is `notRegular`; the limit holds for
// what is read, whatever size the file claims.
FileBytes readRegularFile(const std::string& path, std::size_t maxBytes);

// The file a symbolic link at `path` leads to (through links to links),
// for writing it where it is; `path` itself when it is no link, or a link
// that leads to nothing.
std::string linkTarget(const std::string& path);

// Writes `bytes` to a new file beside `path` and renames it over `path`
// only once all of them are on disk, so a file half written never
// replaces the one there. An existing file keeps its permissions; one that
// may not be written is not replaced. Where `path` is a symbolic link, the
// file it leads to is replaced in the same way (the new file beside that
// one) and the link stays; a link that leads to nothing is replaced.
// The new file is named "<name>.new-<process>-<n>".
FileFault replaceFile(const std::string& path, std::string_view bytes);

// Removes what replaceFile left beside `path` (or beside the file a link
// there leads to) in processes that ended between writing and renaming:
// only the files of processes that no longer run. The caller holds the
// lock every writer of `path` holds while replacing it.
void removeLeftoverCopies(const std::string& path);

// The process named in the rest of the name replaceFile gives its new
// file, "<process>-<n>" after ".new-"; nullopt for any other text.
std::optional<unsigned long> leftoverCopyProcess(std::string_view rest);

// Appends `bytes` with one write to the regular file at `path`, created
// when missing, so they are never glued to a line without its line end:
// such a last line is given its line end first, in the same write, with
// `endLastLine`; without it nothing is written and `unended` comes back,
// for the caller to look at that line. A write cut short is taken back,
// so the file ends where it ended before.
FileFault appendToFile(const std::string& path, std::string_view bytes, bool endLastLine = false);

// What appendToFile writes after a file whose last byte is `last`: the
// bytes themselves after a line end; after any other byte nothing
// (`unended`, the bytes left as they are), or with `endLastLine` a line end
// and the bytes in one write, kept in `ended`, since a line end written
// alone could be glued to by another writer.
FileFault afterLastByte(char last, bool endLastLine, std::string_view& bytes, std::string& ended);

// Cuts off a last line without its line end, in place: no copy, no new
// file, so it works in a full disk or a read-only folder. Only a regular
// file at `path` itself (no link is followed) that is still `size` bytes
// long, as the caller read it, is cut; one changed since is left alone.
FileFault cutPartialLine(const std::string& path, std::uint64_t size);

// Whether anything (a file, a folder, a dangling link) is at `path`.
bool pathExists(const std::string& path);

// When a file was last written and how long it is, to tell that it changed
// without reading it; none where there is no file.
struct FileStamp {
    std::int64_t written = 0; // in the platform's units
    std::uint64_t size = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
std::optional<FileStamp> fileStamp(const std::string& path);
// The folder and its parents.
FileFault makeDirectories(const std::string& path);
FileFault removeFile(const std::string& path);
FileFault renameFile(const std::string& from, const std::string& to);

// The user's folders for this program: settings (XDG_CONFIG_HOME; the
// roaming application data folder on Windows) and data (XDG_DATA_HOME; the
// local application data folder), with "movrelta" (Movrelta on Windows) at
// the end. Empty where the system names no such folder: nothing is kept
// then. On Windows every operation refuses (noFolder) a path that names no
// drive or server, so no file lands in the folder the program started in.
std::string userConfigDirectory();
std::string userDataDirectory();
// The separator this platform writes between folders.
char pathSeparator();

// The local time as "yyyyMMdd-HHmmss", for names of files set aside.
std::string localTimeStamp();

// An exclusive lock on a file of its own (created when missing) that the
// system lets go when its holder ends: flock(2) on POSIX, LockFileEx on
// Windows. Never blocks.
class FileLock {
public:
    explicit FileLock(std::string path);
    ~FileLock();

    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // True when this lock is held now (taken or already held).
    bool tryLock();
    void unlock();
    bool held() const { return held_; }
    // False when the lock file itself could not be opened or made.
    bool opened() const;

private:
    std::string path_;
    bool held_ = false;
#if defined(_WIN32)
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

} // namespace movrelta
