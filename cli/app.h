// movrelta-cli: the calculator for scripts and terminals. It drives the same
// key processor as the window, one key per character, and prints what the
// result display shows (or, with --trace, every display after every key).
#pragma once

#include <cstddef>
#include <iosfwd>
#include <streambuf>
#include <string>
#include <vector>

namespace movrelta::cli {

enum ExitStatus {
    exitOk = 0,
    exitKeyFailed = 1, // a key failed or a line of input was refused
    exitUsage = 2,
    exitIoError = 3,  // a read or write failed; the run stopped there
    exitInternal = 4, // out of memory, or another failure of the program itself
};

// The most keys (characters) a line of standard input may hold, its line end
// not counted: far beyond any use, and small enough to hold. A longer line
// is refused.
inline constexpr std::size_t maxLineKeys = std::size_t{1} << 20;

// A stream buffer over one of the system's standard streams. When a read or
// write fails it keeps the system's reason ("No space left on device"),
// which run() reports; a buffer of any other kind has none to give.
class SystemBuffer : public std::streambuf {
public:
    // Empty while nothing has failed.
    const std::string& failure() const { return failure_; }

protected:
    void setFailure(std::string reason) { failure_ = std::move(reason); }

private:
    std::string failure_;
};

// Runs the front end on the arguments after the program name.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err);

// run() for main(): anything thrown (out of memory) ends in a message and
// exitInternal rather than an abort.
int runGuarded(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               std::ostream& err) noexcept;

} // namespace movrelta::cli
