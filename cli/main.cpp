// movrelta-cli's entry point on POSIX systems. The standard streams are read
// and written straight through their file descriptors, so that every failed
// read or write is seen with the system's reason for it.
#include "cli/app.h"

#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string reason(int error) {
    return std::strerror(error);
}

// Collects output in a fixed buffer and writes it when the buffer fills or the stream is flushed.
// There is no flush on destruction, so whoever writes must flush before the buffer goes away.
class OutputBuffer : public movrelta::cli::SystemBuffer {
public:
    explicit OutputBuffer(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

protected:
    int_type overflow(int_type c) override {
        // The buffer has to be emptied first: that resets the put pointer, which makes room to
        // store c below.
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
        // The start and size are taken before setp() moves the pointers back. The reset comes
        // before any failure check, so held bytes are dropped after a failure and the buffer never
        // stays full.
        const char* data = pbase();
        auto size = static_cast<std::size_t>(pptr() - pbase());
        setp(buffer_, buffer_ + sizeof buffer_);
        // After one failure nothing more is tried: a broken pipe stays broken.
        if (!failure().empty()) {
            return false;
        }
        while (size > 0) {
            // write() may take only part of the data: if 5000 of 8192 bytes go out, the loop tries
            // again with the remaining 3192.
            const ssize_t written = ::write(fd_, data, size);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                // A write that returns 0 sets no errno, so EIO stands in for it; a stale errno
                // could name the wrong reason.
                setFailure(reason(written < 0 ? errno : EIO));
                return false;
            }
            data += written;
            size -= static_cast<std::size_t>(written);
        }
        return true;
    }

    int fd_;
    char buffer_[8192];
};

class InputBuffer : public movrelta::cli::SystemBuffer {
public:
    // An empty get area makes the first read call underflow().
    InputBuffer() { setg(buffer_, buffer_, buffer_); }
    InputBuffer(const InputBuffer&) = delete;
    InputBuffer& operator=(const InputBuffer&) = delete;

protected:
    int_type underflow() override {
        if (gptr() < egptr()) {
            return traits_type::to_int_type(*gptr());
        }
        // Once input has ended or failed it stays ended. Without this a terminal would be read
        // again after its end-of-file key.
        if (ended_) {
            return traits_type::eof();
        }
        ssize_t got = 0;
        do {
            // One successful read is enough, however short, so a line typed at a terminal is
            // handed on without waiting for the buffer to fill.
            got = ::read(STDIN_FILENO, buffer_, sizeof buffer_);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            ended_ = true;
            // A plain end of input leaves failure() empty, which is how it differs from a failed
            // read.
            if (got < 0) {
                setFailure(reason(errno));
            }
            return traits_type::eof();
        }
        setg(buffer_, buffer_, buffer_ + got);
        return traits_type::to_int_type(*gptr());
    }

private:
    bool ended_ = false;
    char buffer_[64 * 1024];
};

} // namespace

int main(int argc, char** argv) {
    // With argc 0 there is no program name to skip, and both ends of the range are argv, giving no
    // arguments.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    InputBuffer inBuffer;
    OutputBuffer outBuffer(STDOUT_FILENO);
    OutputBuffer errBuffer(STDERR_FILENO);
    std::istream in(&inBuffer);
    std::ostream out(&outBuffer);
    std::ostream err(&errBuffer);
    // Messages appear when written, as standard error does everywhere.
    err.setf(std::ios::unitbuf);
    return movrelta::cli::runGuarded(args, in, out, err);
}
