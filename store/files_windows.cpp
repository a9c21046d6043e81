// The file operations on Windows, with the Win32 API. Paths are UTF-8 here
// and UTF-16 for the system.
#include "store/files.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>
// After windows.h.
#include <knownfolders.h>
#include <shlobj.h>

namespace movrelta {

namespace {

// The first call has no buffer and only returns how many UTF-16 units are needed; the second fills
// a string of exactly that size. Because the length is passed in, no terminator is counted or
// written into the contents. Empty text is answered before either call, since MultiByteToWideChar
// treats a length of zero as an error.
std::wstring wide(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                          size);
    return result;
}

// The same two calls as in wide(), the other way round. The last two arguments must be null for
// CP_UTF8, which accepts no substitute character.
std::string narrow(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                          size, nullptr, nullptr);
    return result;
}

// Several system errors fold into one fault: a file held open by another process (sharing or lock
// violation) is reported like a denied one, as permission. `otherwise` names the step that failed,
// so an error not listed here still tells the caller whether it was reading, writing or renaming.
FileFault faultOf(DWORD error, FileFault otherwise) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return FileFault::missing;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return FileFault::permission;
    case ERROR_WRITE_PROTECT:
        return FileFault::readOnly;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return FileFault::noSpace;
    case ERROR_FILE_TOO_LARGE:
        return FileFault::tooLarge;
    case ERROR_DIRECTORY:
        return FileFault::notFolder;
    default:
        return otherwise;
    }
}

// Owns one system handle and closes it once, on whichever return path the function takes. Copying
// is deleted because two owners would close the same handle twice.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (valid()) {
            ::CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    // Both values are tested because CreateFileW reports failure with INVALID_HANDLE_VALUE while
    // other calls that return handles use null.
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const { return handle_; }
    // For callers that must let go of the file before the end of the scope, as replaceFile does
    // before it renames or deletes. The handle is then marked invalid, so the destructor does not
    // close it a second time.
    void close() {
        if (valid()) {
            ::CloseHandle(handle_);
        }
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

// Writes in pieces, because WriteFile takes a 32-bit count while a string_view may be longer. On
// false the reason is left in GetLastError, which the caller must read before making another
// system call.
bool writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        // At most 1 GiB at a time: 2.5 GiB goes out as 1, 1 and 0.5 GiB, if each write takes all
        // it is given.
        const DWORD chunk =
            bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
            return false;
        }
        // A write that succeeds but takes nothing would loop forever. It is turned into a full
        // disk, which faultOf maps to noSpace.
        if (written == 0) {
            ::SetLastError(ERROR_DISK_FULL);
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// Cuts the open file back to the end of its last whole line.
FileFault cutPartialLine(HANDLE file) {
    // Searches backwards from the end in blocks of up to 4096 bytes, so only the tail of a long
    // file is read. A file without any line break ends up with length zero; one that already ends
    // in a line break is left untouched.
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size)) {
        return FileFault::readFailed;
    }
    LONGLONG end = size.QuadPart;
    char buffer[4096];
    while (end > 0) {
        const LONGLONG from = end > static_cast<LONGLONG>(sizeof buffer)
                                  ? end - static_cast<LONGLONG>(sizeof buffer)
                                  : 0;
        // For a file of 5000 bytes the first block is 904 to 5000 and, if it holds no line break,
        // the second is 0 to 904. The difference is never above 4096, so it fits both the DWORD
        // and the buffer.
        const auto want = static_cast<DWORD>(end - from);
        LARGE_INTEGER at{};
        at.QuadPart = from;
        DWORD got = 0;
        if (!::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) ||
            !::ReadFile(file, buffer, want, &got, nullptr) || got != want) {
            return FileFault::readFailed;
        }
        // `last` stops one past the line break, which therefore stays in the file. With "ab\ncd"
        // it goes from 5 down to 3, and the file is cut to "ab\n". Zero means that the block has
        // no line break, and the search moves on to the block before it.
        DWORD last = want;
        while (last > 0 && buffer[last - 1] != '\n') {
            --last;
        }
        if (last > 0) {
            end = from + last;
            break;
        }
        end = from;
    }
    if (end == size.QuadPart) {
        return FileFault::none;
    }
    // SetEndOfFile cuts at the current file position, so the pointer has to be moved there first.
    LARGE_INTEGER cut{};
    cut.QuadPart = end;
    if (!::SetFilePointerEx(file, cut, nullptr, FILE_BEGIN) || !::SetEndOfFile(file)) {
        return faultOf(::GetLastError(), FileFault::writeFailed);
    }
    return FileFault::none;
}

// A path that names its drive (C:\Users) or its server (\\server\share): any
// other (tape, \tape) would land wherever the program was started.
bool isFullPath(const std::string& path) {
    // Either kind of slash counts, as Windows takes both. `path[i]` is not checked here, so the
    // size test must come first in each condition below.
    const auto slash = [&](std::size_t i) {
        return path[i] == '\\' || path[i] == '/';
    };
    const bool drive = path.size() >= 3 &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':' && slash(2);
    return drive || (path.size() >= 3 && slash(0) && slash(1));
}

// The folder the shell names for `id`, empty when it names none: the
// environment is not asked, so a missing %APPDATA% changes nothing.
std::string knownFolder(const KNOWNFOLDERID& id) {
    // The shell allocates the path, and it has to be given back with CoTaskMemFree whether or not
    // the call succeeded; that call accepts null.
    PWSTR path = nullptr;
    std::string folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path != nullptr) {
        folder = narrow(path);
    }
    ::CoTaskMemFree(path);
    // A relative answer is treated like none at all, so callers have only the empty string to test
    // for.
    return isFullPath(folder) ? folder : std::string();
}

// Whether no process `id` runs any longer: one that may not be asked
// about runs.
bool processEnded(DWORD id) {
    // Asks for the least access that still allows the exit code to be read. OpenProcess answers
    // ERROR_INVALID_PARAMETER for an id that no process has; another error, such as a denied one,
    // counts as still running.
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (process == nullptr) {
        return ::GetLastError() == ERROR_INVALID_PARAMETER;
    }
    DWORD code = 0;
    // A process that has ended can still be opened while someone holds a handle to it, so opening
    // it proves nothing and the exit code decides. If the code cannot be read, the process counts
    // as running.
    const bool ended = ::GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    ::CloseHandle(process);
    return ended;
}

} // namespace

FileFault faultFromSystemError(int code, FileFault otherwise) {
    return faultOf(static_cast<DWORD>(code), otherwise);
}

// Gives either the whole file or a fault with empty bytes, never a part. A file of exactly
// `maxBytes` is accepted. The limit is tested on what was really read, after each block, so a file
// that grows meanwhile is caught too and at most one block of 16384 bytes is held beyond the
// limit.
FileBytes readRegularFile(const std::string& path, std::size_t maxBytes) {
    FileBytes result;
    if (!isFullPath(path)) {
        result.fault = FileFault::noFolder;
        return result;
    }
    Handle file(::CreateFileW(wide(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        // Saved at once, because GetFileAttributesW below replaces the last error.
        const DWORD error = ::GetLastError();
        // A folder cannot be opened as a file.
        const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
        result.fault =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                ? FileFault::notRegular
                : faultOf(error, FileFault::readFailed);
        return result;
    }
    // Devices and pipes can be opened by name as well, and reading from one might wait without
    // end.
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
        result.fault = FileFault::notRegular;
        return result;
    }
    char buffer[16384];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
            result.fault = FileFault::readFailed;
            result.bytes.clear();
            return result;
        }
        // A successful read of zero bytes is the end of the file.
        if (got == 0) {
            return result;
        }
        result.bytes.append(buffer, got);
        if (result.bytes.size() > maxBytes) {
            result.fault = FileFault::tooLarge;
            result.bytes.clear();
            return result;
        }
    }
}

// Falls back to the given path at each step that fails, so the caller always has a name to work
// with. Only the last part of the path is tested for being a link; a plain file inside a linked
// folder is returned as given.
std::string linkTarget(const std::string& path) {
    if (!isFullPath(path)) {
        return path;
    }
    const std::wstring name = wide(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return path;
    }
    // Opened through the link (or junction) to ask where it ends.
    Handle file(::CreateFileW(name.c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) {
        return path;
    }
    std::wstring target(MAX_PATH, L'\0');
    for (;;) {
        // On success the length excludes the terminator and is below the buffer size. If the
        // buffer is too small, the result is the size needed with the terminator; the buffer is
        // enlarged to at least that and the call repeated, as the name may have changed in
        // between.
        const DWORD length = ::GetFinalPathNameByHandleW(file.get(), target.data(),
                                                         static_cast<DWORD>(target.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            return path;
        }
        if (length < target.size()) {
            target.resize(length);
            break;
        }
        target.resize(length + 1);
    }
    // "\\?\C:\..." and "\\?\UNC\server\..." as the rest of this file names them.
    const std::wstring local = L"\\\\?\\";
    const std::wstring server = L"\\\\?\\UNC\\";
    // The server form has to be tested first, because it begins with the local prefix too.
    // `\\?\UNC\srv\share\a.ini` becomes `\\srv\share\a.ini`, and `\\?\C:\a.ini` becomes
    // `C:\a.ini`.
    if (target.rfind(server, 0) == 0) {
        target = L"\\\\" + target.substr(server.size());
    } else if (target.rfind(local, 0) == 0) {
        target = target.substr(local.size());
    }
    const std::string resolved = narrow(target);
    // A target with neither a drive nor a server would be refused by the other functions here, so
    // the link's own path is used instead.
    return isFullPath(resolved) ? resolved : path;
}

// The bytes go into a new file beside the target, are flushed, and only then is that file renamed
// over the target. Until the rename the old contents stay whole, and on each failure after the new
// file is created it is deleted again.
FileFault replaceFile(const std::string& given, std::string_view bytes) {
    // Written where the link leads: renamed over the link, the new file
    // would leave the link's target behind, no longer written.
    const std::string path = linkTarget(given);
    if (!isFullPath(path)) {
        return FileFault::noFolder;
    }
    const std::wstring target = wide(path);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return FileFault::notRegular;
        }
        // Answered before anything is written, rather than after a whole copy has been made.
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            return FileFault::permission;
        }
    }
    std::wstring temporary;
    HANDLE created = INVALID_HANDLE_VALUE;
    // The name is the target's with ".new-", the process id and a counter, such as
    // `a.ini.new-4711-0`. It lies in the target's folder, so the rename stays on one volume.
    // removeLeftoverCopies relies on this pattern; the two must change together.
    for (unsigned n = 0; created == INVALID_HANDLE_VALUE; ++n) {
        temporary = target + L".new-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                    std::to_wstring(n);
        // CREATE_NEW fails when the name is taken, so an existing file is never overwritten; the
        // next number is tried instead. Share mode 0 keeps others from opening the copy while it
        // is being written.
        created = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created == INVALID_HANDLE_VALUE && (::GetLastError() != ERROR_FILE_EXISTS || n > 100)) {
            return faultOf(::GetLastError(), FileFault::writeFailed);
        }
    }
    Handle file(created);
    // The flush puts the contents on the disk before the rename gives them the real name. The
    // fault is worked out before the clean-up, whose calls may replace the last error.
    if (!writeAll(file.get(), bytes) || !::FlushFileBuffers(file.get())) {
        const FileFault fault = faultOf(::GetLastError(), FileFault::writeFailed);
        file.close();
        ::DeleteFileW(temporary.c_str());
        return fault;
    }
    // The file was opened without sharing, so it could not be renamed while this handle is open.
    file.close();
    if (!::MoveFileExW(temporary.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const FileFault fault = faultOf(::GetLastError(), FileFault::rename);
        ::DeleteFileW(temporary.c_str());
        return fault;
    }
    return FileFault::none;
}

// Deletes copies that replaceFile left behind when its process ended between creating and
// renaming. Failures are passed over: a copy that cannot be removed simply stays.
void removeLeftoverCopies(const std::string& path) {
    if (!isFullPath(path)) {
        return;
    }
    // replaceFile writes beside the link's target, so copies may lie there rather than beside the
    // link. Both places are searched when they differ.
    std::vector<std::string> places{path};
    if (const std::string target = linkTarget(path); target != path) {
        places.push_back(target);
    }
    for (const std::string& beside : places) {
        // isFullPath has made sure that there is a slash. For `C:\d\a.ini` the folder is `C:\d\`
        // and the prefix `a.ini.new-`.
        const std::size_t slash = beside.find_last_of("\\/");
        const std::string folder = beside.substr(0, slash + 1);
        const std::string prefix = beside.substr(slash + 1) + ".new-";
        WIN32_FIND_DATAW found{};
        const HANDLE search = ::FindFirstFileW(wide(beside + ".new-*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            continue;
        }
        do {
            const std::string name = narrow(found.cFileName);
            // The prefix is compared again because the system's wildcard search also matches short
            // 8.3 names. The `continue` goes to the loop condition, so the next entry is still
            // fetched.
            if ((found.dwFileAttributes &
                 (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
                name.rfind(prefix, 0) != 0) {
                continue;
            }
            // What is left after the prefix is, for replaceFile's own names, the process id and
            // the counter, such as `4711-0`. A copy whose process still runs may be in use and is
            // kept.
            const std::optional<unsigned long> process =
                leftoverCopyProcess(std::string_view(name).substr(prefix.size()));
            if (process && processEnded(static_cast<DWORD>(*process))) {
                ::DeleteFileW(wide(folder + name).c_str());
            }
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
}

// Adds the bytes in a single write at the end and creates the file when it is missing, though not
// its folder. After a short write the old length is restored, so a reader does not find half an
// entry.
FileFault appendToFile(const std::string& path, std::string_view bytes, bool endLastLine) {
    if (!isFullPath(path)) {
        return FileFault::noFolder;
    }
    Handle file(::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        return faultOf(::GetLastError(), FileFault::writeFailed);
    }
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
        return FileFault::notRegular;
    }
    LARGE_INTEGER before{};
    if (!::GetFileSizeEx(file.get(), &before)) {
        return FileFault::writeFailed;
    }
    // Declared outside the block below, so that it still exists when the bytes are written.
    std::string ended;
    if (before.QuadPart > 0) {
        // The last byte tells whether the file ends in a whole line; afterLastByte decides from it
        // what to do. An empty file has no last byte and skips this step.
        LARGE_INTEGER lastAt{};
        lastAt.QuadPart = before.QuadPart - 1;
        char last = '\n';
        DWORD got = 0;
        if (!::SetFilePointerEx(file.get(), lastAt, nullptr, FILE_BEGIN) ||
            !::ReadFile(file.get(), &last, 1, &got, nullptr) || got != 1) {
            return FileFault::readFailed;
        }
        if (const FileFault fault = afterLastByte(last, endLastLine, bytes, ended);
            fault != FileFault::none) {
            return fault;
        }
    }
    // Reading the last byte moved the file pointer, and the write starts wherever it stands.
    if (!::SetFilePointerEx(file.get(), before, nullptr, FILE_BEGIN)) {
        return FileFault::writeFailed;
    }
    DWORD written = 0;
    const BOOL ok =
        ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    if (ok && written == bytes.size()) {
        return FileFault::none;
    }
    // A write that succeeds but falls short is taken as a full disk. The fault is fixed before the
    // clean-up below, whose calls may replace the last error.
    const FileFault fault =
        ok ? FileFault::noSpace : faultOf(::GetLastError(), FileFault::writeFailed);
    if (written > 0 && ::SetFilePointerEx(file.get(), before, nullptr, FILE_BEGIN)) {
        // Take back a partial line, which would spoil the next one.
        ::SetEndOfFile(file.get());
    }
    return fault;
}

// `size` is the length the caller saw when it read the file. The cut is made only if the file
// still has that length; otherwise someone has written since, and the end may be a whole line by
// now.
FileFault cutPartialLine(const std::string& path, std::uint64_t size) {
    if (!isFullPath(path)) {
        return FileFault::noFolder;
    }
    // The link itself, when it is one: never cut through it.
    Handle file(::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                              nullptr));
    if (!file.valid()) {
        return faultOf(::GetLastError(), FileFault::writeFailed);
    }
    BY_HANDLE_FILE_INFORMATION information{};
    // The attributes are taken from the open handle rather than the path, so they belong to the
    // very file that would be cut.
    if (::GetFileType(file.get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(file.get(), &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return FileFault::notRegular;
    }
    LARGE_INTEGER now{};
    if (!::GetFileSizeEx(file.get(), &now)) {
        return FileFault::readFailed;
    }
    if (static_cast<std::uint64_t>(now.QuadPart) != size) {
        return FileFault::none; // changed since it was read: the next read sees it
    }
    return cutPartialLine(file.get());
}

// True for folders as well as files. False also covers a path that is not full and one whose
// attributes cannot be read.
bool pathExists(const std::string& path) {
    return isFullPath(path) && ::GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<FileStamp> fileStamp(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!isFullPath(path) ||
        ::GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data) == 0) {
        return std::nullopt;
    }
    // The halves are widened before the shift, as a DWORD has only 32 bits. High 1 and low 5 give
    // 4294967301.
    const auto join = [](DWORD high, DWORD low) {
        return static_cast<std::uint64_t>(high) << 32 | static_cast<std::uint64_t>(low);
    };
    return FileStamp{
        static_cast<std::int64_t>(
            join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)),
        join(data.nFileSizeHigh, data.nFileSizeLow)};
}

// Works from the top down by calling itself for the parent first: for `C:\a\b` it makes `C:\a`,
// then `C:\a\b`. Folders made before a failure are left in place.
FileFault makeDirectories(const std::string& path) {
    if (!isFullPath(path)) {
        return FileFault::noFolder;
    }
    const std::wstring folder = wide(path);
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileFault::none
                                                            : FileFault::notFolder;
    }
    const std::size_t slash = path.find_last_of("\\/");
    // Stops at a drive: in `C:\a` the slash follows the colon, and there is nothing above to make.
    // An unreachable `\\srv\share` goes up to `\\srv` and then to a single backslash, which is not
    // a full path, so the result is noFolder.
    if (slash != std::string::npos && slash > 0 && path[slash - 1] != ':') {
        if (const FileFault fault = makeDirectories(path.substr(0, slash));
            fault != FileFault::none) {
            return fault;
        }
    }
    // Already existing is no failure: another process may have made the folder since the test
    // above. A trailing slash leads here as well, as `C:\a\` makes `C:\a` as its own parent.
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        return faultOf(::GetLastError(), FileFault::writeFailed);
    }
    return FileFault::none;
}

FileFault removeFile(const std::string& path) {
    if (!isFullPath(path)) {
        return FileFault::noFolder;
    }
    if (!::DeleteFileW(wide(path).c_str())) {
        const DWORD error = ::GetLastError();
        // A file that is already gone counts as removed.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            return faultOf(error, FileFault::writeFailed);
        }
    }
    return FileFault::none;
}

FileFault renameFile(const std::string& from, const std::string& to) {
    if (!isFullPath(from) || !isFullPath(to)) {
        return FileFault::noFolder;
    }
    // Replaces an existing `to`. Without MOVEFILE_COPY_ALLOWED a file cannot be moved to another
    // volume; that error falls through to FileFault::rename.
    if (!::MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return faultOf(::GetLastError(), FileFault::rename);
    }
    return FileFault::none;
}

std::string userConfigDirectory() {
    const std::string folder = knownFolder(FOLDERID_RoamingAppData);
    // An empty folder stays empty: with the name added it would look like a path from the root of
    // the current drive. The folder is only named here, not created.
    return folder.empty() ? folder : folder + "\\Movrelta";
}

std::string userDataDirectory() {
    const std::string folder = knownFolder(FOLDERID_LocalAppData);
    return folder.empty() ? folder : folder + "\\Movrelta";
}

char pathSeparator() {
    return '\\';
}

std::string localTimeStamp() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    char text[32];
    // Fixed widths with leading zeros, so the order of the texts is the order of the times. That
    // makes 15 characters and the terminator.
    std::snprintf(text, sizeof text, "%04u%02u%02u-%02u%02u%02u", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond);
    return text;
}

FileLock::FileLock(std::string path) : path_(std::move(path)) {}

FileLock::~FileLock() {
    unlock();
}

// Never waits. A denied lock leaves the file open, so a later try asks only for the lock, and
// opened() can tell "held by someone else" from "could not be opened".
bool FileLock::tryLock() {
    if (held_) {
        return true;
    }
    if (handle_ == nullptr) {
        if (!isFullPath(path_)) {
            return false;
        }
        const HANDLE opened = ::CreateFileW(wide(path_).c_str(), GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (opened == INVALID_HANDLE_VALUE) {
            return false;
        }
        handle_ = opened;
    }
    // Locks one byte at offset 0; Windows allows that even past the end, so an empty file will do.
    // The lock belongs to the handle, so a second FileLock on the same path is refused within this
    // process too.
    OVERLAPPED at{};
    if (!::LockFileEx(static_cast<HANDLE>(handle_),
                      LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        return false;
    }
    held_ = true;
    return true;
}

bool FileLock::opened() const {
    return handle_ != nullptr;
}

// May be called at any time, also twice or without a lock. It closes the file too, so opened() is
// false afterwards and the next tryLock opens it anew. The file itself stays on the disk.
void FileLock::unlock() {
    if (handle_ != nullptr) {
        if (held_) {
            OVERLAPPED at{};
            ::UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &at);
        }
        ::CloseHandle(static_cast<HANDLE>(handle_));
        handle_ = nullptr;
    }
    held_ = false;
}

} // namespace movrelta
