// The file operations on Linux and other POSIX systems.
#include "store/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace movrelta {

namespace {

// Carries out the file operations with POSIX calls and turns errno into a FileFault through one
// mapping, where the caller's `otherwise` covers codes without an entry. Reading, appending and
// cutting open the file first and check its type on the open descriptor, so the file checked is
// the file used. Replacing goes through a new file beside the old one: write, sync, close, then
// rename, in that order. The lock is the one object that keeps a descriptor between calls. Since
// later calls may overwrite errno, it is read straight after the call that failed.
FileFault faultOf(int error, FileFault otherwise) {
    switch (error) {
    case ENOENT:
        return FileFault::missing;
    case ENOTDIR:
        return FileFault::notFolder;
    case EACCES:
    case EPERM:
        return FileFault::permission;
    case EROFS:
        return FileFault::readOnly;
    case ENOSPC:
    case EDQUOT:
        return FileFault::noSpace;
    case EFBIG:
        return FileFault::tooLarge;
    case EISDIR:
    case ENXIO:
    case ENODEV:
        return FileFault::notRegular;
    default:
        return otherwise;
    }
}

// Closes on every way out.
class Descriptor {
public:
    // Takes ownership of `fd`. A negative one from a failed open is accepted, and the destructor
    // then has nothing to close.
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    // Closes now; false (errno set) when closing reported an error.
    bool close() {
        const int fd = fd_;
        // Cleared before closing, so the destructor cannot close the same number again, even when
        // this close fails; by then the number may belong to another file.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Writes all of `bytes`, going on after a short write; errno set when not.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A write of nothing sets no errno, and trying again could loop forever, so it is reported
        // as a full disk.
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Cuts the file open at `fd` (`size` bytes) back to the end of its last
// whole line.
FileFault cutPartialLine(int fd, off_t size) {
    off_t end = size;
    char buffer[4096];
    while (end > 0) {
        const off_t from =
            end > static_cast<off_t>(sizeof buffer) ? end - static_cast<off_t>(sizeof buffer) : 0;
        const auto want = static_cast<std::size_t>(end - from);
        const ssize_t got = ::pread(fd, buffer, want, from);
        if (got != static_cast<ssize_t>(want)) {
            return FileFault::readFailed;
        }
        std::size_t at = want;
        while (at > 0 && buffer[at - 1] != '\n') {
            --at;
        }
        // `at` counts the bytes up to and including the line end: in "ab\ncd" it stops at 3, so
        // the file keeps "ab\n".
        if (at > 0) {
            end = from + static_cast<off_t>(at);
            break;
        }
        end = from;
    }
    // The last byte is already a line end, or the file is empty, so the file is not touched.
    if (end == size) {
        return FileFault::none;
    }
    if (::ftruncate(fd, end) != 0) {
        return faultOf(errno, FileFault::writeFailed);
    }
    return FileFault::none;
}

// "a" gives ".", "/a" gives "/" and "/b/a" gives "/b". A trailing slash counts as a separator, so
// "/b/a/" gives "/b/a".
std::string parentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// $NAME, else $HOME/fallback.
std::string xdgDirectory(const char* name, const char* fallback) {
    std::string base = environment(name);
    if (base.empty()) {
        const std::string home = environment("HOME");
        // A HOME of "/" is dropped so that the result starts with "/.config" and not with
        // "//.config". An XDG variable that is set but empty counts as unset.
        base = (home.empty() || home == "/" ? "" : home) + fallback;
    }
    return base + "/movrelta";
}

} // namespace

FileFault faultFromSystemError(int code, FileFault otherwise) {
    return faultOf(code, otherwise);
}

FileBytes readRegularFile(const std::string& path, std::size_t maxBytes) {
    FileBytes result;
    // O_NONBLOCK lets a pipe without a writer open at once instead of waiting for one, and
    // O_NOCTTY keeps a terminal from becoming the controlling one. The type check below then
    // refuses both.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        result.fault = faultOf(errno, FileFault::readFailed);
        return result;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        result.fault = FileFault::readFailed;
        return result;
    }
    if (!S_ISREG(status.st_mode)) {
        result.fault = FileFault::notRegular;
        return result;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.fault = FileFault::readFailed;
            result.bytes.clear();
            return result;
        }
        if (got == 0) {
            return result;
        }
        result.bytes.append(buffer, static_cast<std::size_t>(got));
        // Checked after each block, so at most one block beyond the limit is held in memory. A
        // file of exactly `maxBytes` bytes passes. The bytes are dropped, so a caller never gets a
        // cut-off text along with the fault.
        if (result.bytes.size() > maxBytes) {
            result.fault = FileFault::tooLarge;
            result.bytes.clear();
            return result;
        }
    }
}

std::string linkTarget(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        return path;
    }
    // realpath allocates the result, which must be freed here. It fails for a link that leads to
    // nothing, and the link's own path is then returned.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return path;
    }
    std::string target = resolved;
    std::free(resolved);
    return target;
}

FileFault replaceFile(const std::string& given, std::string_view bytes) {
    // Written where the link leads: renamed over the link, the new file
    // would leave the link's target behind, no longer written.
    const std::string path = linkTarget(given);
    // Read before the new file is made, because its mode is used twice: to refuse a read-only file
    // here and to set the new file's permissions later.
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        return FileFault::notRegular;
    }
    // A file or folder made read-only is left alone, by the superuser too.
    if (exists && (::access(path.c_str(), W_OK) != 0 || (existing.st_mode & 0222) == 0)) {
        return FileFault::permission;
    }
    // Renaming needs a writable folder, not a writable file. The mode bits are looked at because
    // the system's own check lets the superuser through.
    struct stat folder {};
    if (::stat(parentOf(path).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) &&
        (folder.st_mode & 0222) == 0) {
        return FileFault::permission;
    }
    std::string temporary;
    int fd = -1;
    // O_EXCL makes the open fail on a name already taken, so no existing file is overwritten. Only
    // that failure moves on to the next number, and after n = 101 it is given up; any other error
    // returns at once.
    for (unsigned n = 0; fd < 0; ++n) {
        temporary = path + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(n);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || n > 100)) {
            return faultOf(errno, FileFault::writeFailed);
        }
    }
    Descriptor file(fd);
    // The fault is worked out by the caller before this runs, so closing and unlinking here cannot
    // change the errno it came from.
    const auto giveUp = [&](FileFault fault) {
        file.close();
        ::unlink(temporary.c_str());
        return fault;
    };
    // The mode given to open is reduced by the process's umask, so an existing file's bits have to
    // be set explicitly. A new file keeps the reduced 0666.
    if (exists) {
        // The permissions of the file replaced, as far as we may set them.
        (void)::fchmod(fd, existing.st_mode & 07777);
    }
    // Synced before the rename; otherwise a crash could leave the final name on a file whose
    // contents never reached the disk.
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        return giveUp(faultOf(errno, FileFault::writeFailed));
    }
    // Some file systems report a failed write only at close, so the old file is not replaced until
    // this succeeds.
    if (!file.close()) {
        const FileFault fault = faultOf(errno, FileFault::writeFailed);
        ::unlink(temporary.c_str());
        return fault;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return error == EISDIR ? FileFault::notRegular : faultOf(error, FileFault::rename);
    }
    return FileFault::none;
}

void removeLeftoverCopies(const std::string& path) {
    // Both places are searched because a copy lies beside the link's target when `path` is a link,
    // but beside the link itself when it led nowhere at the time.
    std::vector<std::string> places{path};
    if (const std::string target = linkTarget(path); target != path) {
        places.push_back(target);
    }
    for (const std::string& beside : places) {
        const std::string folder = parentOf(beside);
        // Without a slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole path is
        // the name: "tape" gives the prefix "tape.new-".
        const std::string prefix = beside.substr(beside.find_last_of('/') + 1) + ".new-";
        DIR* entries = ::opendir(folder.c_str());
        if (entries == nullptr) {
            continue;
        }
        while (const dirent* entry = ::readdir(entries)) {
            const std::string name = entry->d_name;
            if (name.rfind(prefix, 0) != 0) {
                continue;
            }
            const std::optional<unsigned long> process =
                leftoverCopyProcess(name.substr(prefix.size()));
            // A process that runs (or may, where asking is not allowed)
            // may still rename its file.
            if (!process || ::kill(static_cast<pid_t>(*process), 0) == 0 || errno != ESRCH) {
                continue;
            }
            const std::string file = folder + "/" + name;
            struct stat status {};
            // lstat looks at the entry itself, so a link or folder that happens to have such a
            // name stays.
            if (::lstat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
                ::unlink(file.c_str());
            }
        }
        ::closedir(entries);
    }
}

FileFault appendToFile(const std::string& path, std::string_view bytes, bool endLastLine) {
    // Opened for reading as well, since the last byte must be looked at. With O_APPEND the system
    // puts the write at the file's end at that moment, wherever another writer has moved it.
    Descriptor file(::open(path.c_str(),
                           O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (file.get() < 0) {
        return faultOf(errno, FileFault::writeFailed);
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return FileFault::notRegular;
    }
    std::string ended;
    // An empty or newly created file has no last line to check, so the bytes go in as they are.
    if (status.st_size > 0) {
        char last = '\n';
        if (::pread(file.get(), &last, 1, status.st_size - 1) != 1) {
            return FileFault::readFailed;
        }
        if (const FileFault fault = afterLastByte(last, endLastLine, bytes, ended);
            fault != FileFault::none) {
            return fault;
        }
    }
    // Not repeated after a short write, unlike writeAll: a second write could land behind another
    // writer's line and split this one.
    const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
    if (written == static_cast<ssize_t>(bytes.size())) {
        return FileFault::none;
    }
    // A short write sets no errno, so it is taken as a full disk. The fault is fixed before the
    // calls below can change errno.
    const FileFault fault =
        written < 0 ? faultOf(errno, FileFault::writeFailed) : FileFault::noSpace;
    if (written > 0) {
        // Take back a partial line, which would spoil the next one.
        struct stat after {};
        if (::fstat(file.get(), &after) == 0) {
            (void)::ftruncate(file.get(), after.st_size - written);
        }
    }
    return fault;
}

FileFault cutPartialLine(const std::string& path, std::uint64_t size) {
    Descriptor file(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        // O_NOFOLLOW makes the open fail with ELOOP when `path` is a link, which is reported as
        // not regular.
        return errno == ELOOP ? FileFault::notRegular : faultOf(errno, FileFault::writeFailed);
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return FileFault::notRegular;
    }
    if (static_cast<std::uint64_t>(status.st_size) != size) {
        return FileFault::none; // changed since it was read: the next read sees it
    }
    return cutPartialLine(file.get(), status.st_size);
}

bool pathExists(const std::string& path) {
    struct stat status {};
    // lstat does not follow a link, so one that leads to nothing still counts as present.
    return ::lstat(path.c_str(), &status) == 0;
}

std::optional<FileStamp> fileStamp(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    // Seconds and nanoseconds are joined into one count: 2 s and 5 ns give 2000000005. A link is
    // followed, so the stamp is that of the file it leads to.
    return FileStamp{static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 +
                         static_cast<std::int64_t>(status.st_mtim.tv_nsec),
                     static_cast<std::uint64_t>(status.st_size)};
}

FileFault makeDirectories(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        return S_ISDIR(status.st_mode) ? FileFault::none : FileFault::notFolder;
    }
    const std::string parent = parentOf(path);
    // Recursion ends at the first folder that exists, or at "." or "/", which are never created.
    if (parent != path && parent != "." && parent != "/") {
        if (const FileFault fault = makeDirectories(parent); fault != FileFault::none) {
            return fault;
        }
    }
    // EEXIST is accepted because another process may have made the folder since the check above.
    // It also covers a path ending in a slash, whose folder the recursion has just made.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
        return faultOf(errno, FileFault::writeFailed);
    }
    return FileFault::none;
}

FileFault removeFile(const std::string& path) {
    // A file that is already gone counts as removed.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return faultOf(errno, FileFault::writeFailed);
    }
    return FileFault::none;
}

FileFault renameFile(const std::string& from, const std::string& to) {
    // An existing file at `to` is replaced without a question, so a caller that wants to keep it
    // must check first.
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return faultOf(errno, FileFault::rename);
    }
    return FileFault::none;
}

std::string userConfigDirectory() {
    return xdgDirectory("XDG_CONFIG_HOME", "/.config");
}

std::string userDataDirectory() {
    return xdgDirectory("XDG_DATA_HOME", "/.local/share");
}

char pathSeparator() {
    return '/';
}

std::string localTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

FileLock::FileLock(std::string path) : path_(std::move(path)) {}

FileLock::~FileLock() {
    unlock();
}

// After a failed attempt the descriptor stays open: the next call tries the same file again, and
// opened() can tell a lock held elsewhere from a lock file that could not be opened.
bool FileLock::tryLock() {
    if (held_) {
        return true;
    }
    if (fd_ < 0) {
        // O_CLOEXEC matters here: a program started from this one would otherwise inherit the
        // descriptor and keep the lock after this process ends.
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            return false;
        }
    }
    // LOCK_NB makes flock fail at once when another holder has the lock; only an interruption by a
    // signal is tried again.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    held_ = true;
    return true;
}

bool FileLock::opened() const {
    return fd_ >= 0;
}

// May be called at any time, held or not, and again by the destructor. The lock file itself stays
// on disk, and opened() is false until the next tryLock().
void FileLock::unlock() {
    if (fd_ >= 0) {
        ::close(fd_); // lets the lock go
        fd_ = -1;
    }
    held_ = false;
}

} // namespace movrelta
