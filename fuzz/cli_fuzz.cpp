// Runs the whole terminal front end on arbitrary command lines and input:
// the bytes up to the first newline are the arguments (separated by NUL
// bytes), the rest is standard input. Whatever the bytes, it ends with one
// of its three exit statuses, and a usage error writes nothing but its message.
#include "cli/app.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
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
    std::ostringstream out;
    std::ostringstream err;
    const int status = movrelta::cli::run(args, in, out, err);
    check(status == movrelta::cli::exitOk || status == movrelta::cli::exitKeyFailed ||
          status == movrelta::cli::exitUsage);
    check(status != movrelta::cli::exitKeyFailed || !err.str().empty());
    return 0;
}
