// Feeds arbitrary bytes to the INI reader and to its changes in place:
// every line's offsets lie within the text and in order, the values read
// are the lines' own, and a change either reads back as made, with the
// rest of the text meaning what it meant (checked inside), or is refused;
// one made again changes nothing. A text without quotes is never refused.
#include "store/ini.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<movrelta::IniLine> lines = movrelta::iniLines(text);
    movrelta::IniValues values;
    std::size_t after = 0;
    for (const movrelta::IniLine& line : lines) {
        check(after <= line.start && line.start < line.end && line.end <= size);
        if (!line.header) {
            check(line.start <= line.valueStart && line.valueStart <= line.valueEnd &&
                  line.valueEnd <= line.end);
            if (line.general && line.nameRead) {
                values[line.name] = line.value;
            }
        }
        after = line.end;
    }
    check(movrelta::iniGeneralValues(text) == values);

    const std::vector<movrelta::IniChange> changes = {
        {"dayMinutes", "540"}, {"aaa", "1"}, {"zzz", "2"}, {"tapeX", std::nullopt}};
    const std::optional<std::string> changed = movrelta::withIniChanges(text, changes);
    if (text.find('"') == std::string_view::npos) {
        check(changed.has_value());
    }
    if (changed) {
        check(movrelta::withIniChanges(*changed, changes) == changed);
    }
    check(movrelta::withIniChanges(text, {}) == std::string(text));
    return 0;
}
