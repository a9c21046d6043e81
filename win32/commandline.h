// The command line's words, without loading the shell for a line that has
// none but the program's name (the common case: started from a shortcut).
// Windows-free, so the rule is tested on every platform.
#pragma once

#include <string_view>

namespace movrelta::win32 {

// Whether anything but blanks follows the program's name on `line`, the
// name read as CommandLineToArgvW reads it: up to the closing quote when it
// starts with one, else up to the first blank.
bool hasArguments(std::wstring_view line);

} // namespace movrelta::win32
