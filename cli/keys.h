// Turning a string of keys, as written on a command line or a line of
// input, into the key codes the calculator takes.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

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

// The keys of one argument or line. Every character is one key; 日, 時 and
// 分 are the unit buttons; \b \r \e \t \\ and \uXXXX are escapes.
class KeyString {
public:
    // Checks the whole string, so that a bad byte or escape refuses it before
    // any key runs. Throws UsageError.
    explicit KeyString(std::string_view bytes);

    // Calls press(key) for every key in turn.
    template <typename Press> void forEach(Press press) const {
        for (std::size_t i = 0; i < chars_.size();) {
            press(next(i));
        }
    }

private:
    // The key that starts at chars_[i]; moves i past it.
    Key next(std::size_t& i) const;

    std::u32string chars_;
};

// A JSON string literal (with quotes) for UTF-16 text or one key label.
std::string jsonString(std::u16string_view text);
std::string jsonString(char32_t label);

} // namespace movrelta::cli
