/*
 * Reads an integer from text by peeling it from the left: blanks, sign, prefix, then digits.
 * strtoint picks the base and the limit, and parseDigits has to accept everything that remains, so
 * a single stray character fails the whole text. Either failure ends in a ConvertError built from
 * the full input, blanks and sign included.
 */
#include "worktime/convert.h"

#include "worktime/errors.h"

#include <optional>

namespace movrelta {

namespace {

// Parses all of digits as an unsigned magnitude no larger than
// limit; nullopt for no digits, a stray character or a larger value.
std::optional<std::uint32_t> parseDigits(std::u16string_view digits, unsigned base,
                                         std::uint64_t limit) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t n = 0;
    for (const char16_t c : digits) {
        const auto d = hexDigit(c);
        // hexDigit accepts letters whatever the base, so the comparison is what turns "1a" away in
        // base 10.
        if (!d || *d >= base) {
            return std::nullopt;
        }
        n = n * base + *d;
        // Tested after every digit, so n is at most 32 bits wide before the next multiplication
        // and cannot wrap; the final cast loses nothing.
        if (n > limit) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(n);
}

} // namespace

std::optional<unsigned> hexDigit(char32_t c) {
    if (c >= U'0' && c <= U'9') {
        return static_cast<unsigned>(c - U'0');
    }
    if (c >= U'a' && c <= U'f') {
        return static_cast<unsigned>(c - U'a' + 10);
    }
    if (c >= U'A' && c <= U'F') {
        return static_cast<unsigned>(c - U'A' + 10);
    }
    return std::nullopt;
}

std::int32_t strtoint(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == u' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const std::u16string_view rest = text.substr(i);

    std::size_t hexPrefix = 0;
    if (rest.starts_with(u"0x") || rest.starts_with(u"0X")) {
        hexPrefix = 2;
    } else if (rest.starts_with(u"$") || rest.starts_with(u"x") || rest.starts_with(u"X")) {
        hexPrefix = 1;
    }

    if (hexPrefix != 0) {
        // The 32 bits are a two's complement pattern; "-" negates it, wrapping.
        const auto bits = parseDigits(rest.substr(hexPrefix), 16, 0xFFFFFFFFu);
        if (!bits) {
            throw ConvertError(text);
        }
        // "$FFFFFFFF" gives -1, "-$FFFFFFFF" gives 1.
        const std::uint32_t pattern = negative ? 0u - *bits : *bits;
        return static_cast<std::int32_t>(pattern);
    }

    // The negative side reaches one further: "-2147483648" passes, and the unsigned subtraction
    // yields 0x80000000, its bit pattern.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    const auto magnitude = parseDigits(rest, 10, limit);
    if (!magnitude) {
        throw ConvertError(text);
    }
    return static_cast<std::int32_t>(negative ? 0u - *magnitude : *magnitude);
}

} // namespace movrelta
