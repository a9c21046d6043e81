// movrelta-cli's entry point on Windows. Everything that differs from other
// systems is here: the arguments come as UTF-16 through the wide entry point
// (the ANSI code page would lose every Japanese key), a console is written
// and read in UTF-16, and files and pipes get the same UTF-8 bytes and bare
// LF line ends as on other systems, with no text-mode translation.
#include "cli/app.h"
#include "cli/wide.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

// The system's reason for a failed read or write, in the words the other
// systems use for the same failure, so that a script sees one message.
std::string reason(DWORD error) {
    switch (error) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
        return "Broken pipe";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "No space left on device";
    case ERROR_INVALID_HANDLE:
        return "Bad file descriptor";
    case ERROR_ACCESS_DENIED:
        return "Permission denied";
    case ERROR_INVALID_FUNCTION: // reading a directory, for one
        return "Incorrect function";
    default:
        return "Windows error " + std::to_string(error);
    }
}

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// Standard output or error: UTF-16 to a console, the bytes as they are to
// anything else.
class OutputBuffer : public movrelta::cli::SystemBuffer {
public:
    explicit OutputBuffer(DWORD which)
        : handle_(GetStdHandle(which)), console_(isConsole(handle_)) {
        setp(buffer_, buffer_ + sizeof buffer_);
    }
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    ~OutputBuffer() override {
        sync();
        if (console_) {
            std::u16string rest;
            decoder_.finish(rest);
            writeConsole(rest);
        }
    }

protected:
    int_type overflow(int_type c) override {
        if (!writeBuffered()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return writeBuffered() ? 0 : -1; }

private:
    bool writeBuffered() {
        const std::string_view bytes(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        setp(buffer_, buffer_ + sizeof buffer_);
        // After one failure nothing more is tried: a broken pipe stays broken.
        if (!failure().empty()) {
            return false;
        }
        if (bytes.empty()) {
            return true;
        }
        if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) {
            // No such stream was given to the program (a closed handle).
            setFailure(reason(ERROR_INVALID_HANDLE));
            return false;
        }
        if (!console_) {
            return writeAll(bytes.data(), bytes.size());
        }
        std::u16string units;
        decoder_.decode(bytes, units);
        return writeConsole(units);
    }

    bool writeAll(const char* data, std::size_t size) {
        while (size > 0) {
            DWORD written = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 20));
            if (!WriteFile(handle_, data, chunk, &written, nullptr)) {
                setFailure(reason(GetLastError()));
                return false;
            }
            if (written == 0) {
                setFailure(reason(ERROR_DISK_FULL));
                return false;
            }
            data += written;
            size -= written;
        }
        return true;
    }

    bool writeConsole(std::u16string_view units) {
        while (!units.empty()) {
            DWORD written = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(units.size(), 8192));
            // wchar_t is a UTF-16 unit on Windows.
            if (!WriteConsoleW(handle_, reinterpret_cast<const wchar_t*>(units.data()), chunk,
                               &written, nullptr) ||
                written == 0) {
                setFailure(reason(GetLastError()));
                return false;
            }
            units.remove_prefix(written);
        }
        return true;
    }

    HANDLE handle_;
    bool console_;
    movrelta::cli::Utf8Decoder decoder_;
    char buffer_[8192];
};

// Standard input: a console is read as UTF-16 and handed on as UTF-8; a file
// or pipe is read byte for byte (a CR before LF is dropped by the reader, as
// on other systems).
class InputBuffer : public movrelta::cli::SystemBuffer {
public:
    InputBuffer() : handle_(GetStdHandle(STD_INPUT_HANDLE)), console_(isConsole(handle_)) {
        setg(buffer_.data(), buffer_.data(), buffer_.data());
    }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) {
            return traits_type::to_int_type(*gptr());
        }
        buffer_.clear();
        while (buffer_.empty() && !ended_) {
            if (console_) {
                readConsole();
            } else {
                readFile();
            }
        }
        if (buffer_.empty()) {
            return traits_type::eof();
        }
        setg(buffer_.data(), buffer_.data(), buffer_.data() + buffer_.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    void readFile() {
        buffer_.resize(8192);
        DWORD got = 0;
        // No standard input reads as an empty one, and a pipe closed by the
        // writer ends the input like the end of a file.
        if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) {
            got = 0;
        } else if (!ReadFile(handle_, buffer_.data(), static_cast<DWORD>(buffer_.size()), &got,
                             nullptr)) {
            if (const DWORD error = GetLastError(); error != ERROR_BROKEN_PIPE) {
                setFailure(reason(error));
            }
            got = 0;
        }
        if (got == 0) {
            ended_ = true;
        }
        buffer_.resize(got);
    }

    void readConsole() {
        wchar_t units[4096];
        DWORD got = 0;
        if (!ReadConsoleW(handle_, units, 4096, &got, nullptr)) {
            setFailure(reason(GetLastError()));
            got = 0;
        }
        if (got == 0 || units[0] == L'\x1a') {
            // Ctrl+Z at the start of a line is the console's end of input.
            ended_ = true;
            encoder_.finish(buffer_);
            return;
        }
        std::u16string text;
        text.reserve(got);
        for (DWORD i = 0; i < got; ++i) {
            text.push_back(static_cast<char16_t>(units[i]));
        }
        encoder_.encode(text, buffer_);
    }

    HANDLE handle_;
    bool console_;
    bool ended_ = false;
    movrelta::cli::Utf16Encoder encoder_;
    std::string buffer_;
};

} // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::u16string arg;
        for (const wchar_t* p = argv[i]; *p != L'\0'; ++p) {
            arg.push_back(static_cast<char16_t>(*p));
        }
        args.push_back(movrelta::cli::argumentToUtf8(arg));
    }

    InputBuffer inBuffer;
    OutputBuffer outBuffer(STD_OUTPUT_HANDLE);
    OutputBuffer errBuffer(STD_ERROR_HANDLE);
    std::istream in(&inBuffer);
    std::ostream out(&outBuffer);
    std::ostream err(&errBuffer);
    // Messages appear when written, as standard error does elsewhere.
    err.setf(std::ios::unitbuf);
    return movrelta::cli::runGuarded(args, in, out, err);
}
