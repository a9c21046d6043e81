#include "cli/app.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // Reading a line would flush every result on its own; run() flushes
    // when it is about to wait for input instead.
    std::cin.tie(nullptr);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return movrelta::cli::run(args, std::cin, std::cout, std::cerr);
}
