// movrelta-cli: the calculator for scripts and terminals. It drives the same
// key processor as the window, one key per character, and prints what the
// result display shows (or, with --trace, every display after every key).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace movrelta::cli {

enum ExitStatus { exitOk = 0, exitKeyFailed = 1, exitUsage = 2 };

// Runs the front end on the arguments after the program name.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err);

} // namespace movrelta::cli
