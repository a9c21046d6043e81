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
    std::optional<std::int32_t> part = std::nullopt;
    // The text between the braces of a \{...} escape: 結果の計算, read
    // (and refused, as a failing key) when the key runs.
    std::optional<std::u16string> scaling = std::nullopt;
};

// Reads the keys of one argument or line in turn. Every character is one
// key; 日, 時 and 分 are the unit buttons; \b \r \e \t \\ and \uXXXX are
// escapes, and \{...} (up to the first "}") is 結果の計算. The bytes must
// outlive the reader.
class KeyReader {
public:
    explicit KeyReader(std::string_view bytes) : bytes_(bytes) {}

    bool done() const { return pos_ == bytes_.size(); }
    // How many bytes have been read.
    std::size_t position() const { return pos_; }
    // Throws UsageError at a byte or escape that is not a key.
    Key next();

private:
    char32_t nextChar();

    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// Checks a whole argument or line: invalid UTF-8 anywhere first, then the
// escapes in turn. Throws UsageError.
void checkKeys(std::string_view bytes);

// Calls press(key) for every key of an argument or line, once the whole
// string is known to be keys, so that a bad byte or escape refuses it before
// any key runs. Throws UsageError.
template <typename Press> void forEachKey(std::string_view bytes, Press press) {
    checkKeys(bytes);
    for (KeyReader keys(bytes); !keys.done();) {
        press(keys.next());
    }
}

// A JSON string literal (with quotes) for UTF-16 text or one key label.
std::string jsonString(std::u16string_view text);
std::string jsonString(char32_t label);

} // namespace movrelta::cli
