// Runs the whole terminal front end on arbitrary command lines and input:
// the first byte says after how many bytes standard output fails (0: never),
// the bytes up to the first newline are the arguments (separated by NUL
// bytes), the rest is standard input. Whatever the bytes, it ends with one
// of its exit statuses, a failed write ends with its message, and no message
// line grows with the input (long texts are quoted by their start).
#include "cli/app.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// Standard output that fails after `room` bytes, as a full disk does.
class FailingOutput : public movrelta::cli::SystemBuffer {
public:
    explicit FailingOutput(std::size_t room) : room_(room) {}

protected:
    int_type overflow(int_type c) override {
        if (written_ == room_) {
            setFailure("No space left on device");
            return traits_type::eof();
        }
        ++written_;
        return c;
    }

private:
    std::size_t room_;
    std::size_t written_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t room = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t newline = bytes.find('\n');
    const std::string_view command = bytes.substr(0, newline);
    const std::string_view input =
        newline == std::string_view::npos ? std::string_view() : bytes.substr(newline + 1);

    std::vector<std::string> args;
    if (!command.empty()) {
        for (std::size_t start = 0;;) {
            const std::size_t nul = command.find('\0', start);
            args.emplace_back(
                command.substr(start, nul == std::string_view::npos ? nul : nul - start));
            if (nul == std::string_view::npos) {
                break;
            }
            start = nul + 1;
        }
    }

    std::istringstream in{std::string(input)};
    std::ostringstream held;
    FailingOutput failing(room);
    std::ostream out(room == 0 ? static_cast<std::streambuf*>(held.rdbuf()) : &failing);
    std::ostringstream err;
    const int status = movrelta::cli::run(args, in, out, err);
    const std::string messages = err.str();
    check(status == movrelta::cli::exitOk || status == movrelta::cli::exitKeyFailed ||
          status == movrelta::cli::exitUsage ||
          (room != 0 && status == movrelta::cli::exitIoError));
    check(status != movrelta::cli::exitKeyFailed || !messages.empty());
    check(status != movrelta::cli::exitIoError ||
          messages.ends_with("movrelta-cli: write error: No space left on device\n"));
    // 256 characters of four bytes at the most, and the words around them.
    for (std::size_t start = 0; start < messages.size();) {
        const std::size_t end = std::min(messages.find('\n', start), messages.size());
        check(end - start < 1200);
        start = end + 1;
    }
    return 0;
}
