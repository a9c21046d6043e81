// The web page's query, read as its command line.
#include "calc/switches.h"
#include "ui/query.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view query(reinterpret_cast<const char*>(data), size);
    for (const std::u16string& word : movrelta::ui::queryArguments(query)) {
        (void)movrelta::isRpnSwitch(word);
    }
    return 0;
}
