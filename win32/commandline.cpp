/*
 * Finds where the program's name ends, then looks for a non-blank after it.
 */
#include "win32/commandline.h"

namespace movrelta::win32 {

bool hasArguments(std::wstring_view line) {
    std::size_t at = 0;
    if (!line.empty() && line.front() == L'"') {
        const std::size_t close = line.find(L'"', 1);
        // With no closing quote the whole line is the name, so nothing follows.
        at = close == std::wstring_view::npos ? line.size() : close + 1;
    } else {
        at = line.find_first_of(L" \t");
        if (at == std::wstring_view::npos) {
            return false;
        }
    }
    return line.find_first_not_of(L" \t", at) != std::wstring_view::npos;
}

} // namespace movrelta::win32
