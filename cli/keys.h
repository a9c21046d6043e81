// Turning a string of keys, as written on a command line or a line of
// input, into the key codes the calculator takes.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace movrelta::cli {

// Input that is not a string of keys: the whole argument or line is refused.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Key {
    // The key as the user wrote it: a Unicode code point, or the 16-bit code
    // of a \uXXXX escape (which may be a lone surrogate).
    char32_t label;
    // What reaches the calculator; none for characters beyond 16 bits.
    std::optional<char16_t> code;
    // 0, 1 or 2 for the day, hour and minute buttons, which choose the part
    // before they send "."; nullopt for every other key.
    std::optional<std::int32_t> part;
};

// Every character is one key; 日, 時 and 分 are the unit buttons;
// \b \r \e \t \\ and \uXXXX are escapes. Throws UsageError.
std::vector<Key> parseKeys(std::string_view bytes);

// A JSON string literal (with quotes) for UTF-16 text or one key label.
std::string jsonString(std::u16string_view text);
std::string jsonString(char32_t label);

} // namespace movrelta::cli
