/*
 * Splits first and decodes each word afterwards, so an escaped "%26" ends up as an "&" inside its
 * word instead of dividing it.
 */
#include "ui/query.h"

#include "worktime/text.h"

namespace movrelta::ui {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::u16string decodedWord(std::string_view word) {
    std::string bytes;
    bytes.reserve(word.size());
    for (std::size_t i = 0; i < word.size(); ++i) {
        // Both digits must lie inside the word: "%2" at its end is copied as it stands.
        if (word[i] == '%' && i + 2 < word.size()) {
            const int high = hexValue(word[i + 1]);
            const int low = hexValue(word[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes.push_back(static_cast<char>(static_cast<unsigned char>(high * 16 + low)));
                i += 2;
                continue;
            }
        }
        bytes.push_back(word[i]);
    }
    // UTF-8 is read only once all bytes are gathered, since one character may take several
    // escapes: "%E5%88%86" is 分.
    return fromUtf8(bytes);
}

} // namespace

std::vector<std::u16string> queryArguments(std::string_view query) {
    std::vector<std::u16string> words;
    if (query.empty()) {
        return words;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = query.find('&', start);
        // At the last word end is npos and substr cuts the excess length. Empty words are kept:
        // "a&&b" gives three.
        words.push_back(decodedWord(query.substr(start, end - start)));
        if (end == std::string_view::npos) {
            return words;
        }
        start = end + 1;
    }
}

} // namespace movrelta::ui
