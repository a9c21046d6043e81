// Small text helpers shared by the engine and its front ends: the one
// UTF-8/UTF-16 codec, and the right-aligned four-character number field of
// the displays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace movrelta {

// Strict UTF-8 decoding to code points; nullopt for anything that is not
// valid UTF-8 (stray or missing continuation bytes, overlong forms, encoded
// surrogates, code points past U+10FFFF).
std::optional<std::u32string> decodeUtf8(std::string_view bytes);

// Appends one code point as UTF-8; a lone surrogate (or anything past
// U+10FFFF) is written as U+FFFD.
void appendUtf8(std::string& out, char32_t c);

// The code point at text[i] (a surrogate pair taken together; a lone
// surrogate as itself), and moves i past it.
char32_t nextCodePoint(std::u16string_view text, std::size_t& i);

// Code points to UTF-16: the ones past U+FFFF as surrogate pairs.
std::u16string toUtf16(std::u32string_view text);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view text);

// UTF-8 to UTF-16 for text known to be valid (literals, checked input);
// should it not be, each byte that starts no valid sequence becomes U+FFFD.
std::u16string fromUtf8(std::string_view text);

// A decimal integer right-aligned in a field of four characters; wider
// numbers are not cut, negative ones have a leading "-".
std::u16string field4(std::int32_t n);

} // namespace movrelta
