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

// What a UTF-8 reader finds at one place in a run of bytes.
struct Utf8Sequence {
    enum class Kind {
        valid,   // the `length` bytes encode codePoint
        invalid, // the `length` bytes stand for one U+FFFD
        cut,     // a sequence begun well that the end of the bytes cuts off
    };
    Kind kind;
    char32_t codePoint; // U+FFFD unless valid
    std::size_t length;
};

// The sequence that starts at bytes[i] (i < bytes.size()). An invalid one is
// a lead byte with the continuation bytes that follow it when another kind
// of byte breaks them off; otherwise (a stray byte, an overlong form, an
// encoded surrogate, a code point past U+10FFFF) just its first byte.
Utf8Sequence utf8SequenceAt(std::string_view bytes, std::size_t i);

// Strict UTF-8 decoding to code points; nullopt for anything that is not
// valid UTF-8 (stray or missing continuation bytes, overlong forms, encoded
// surrogates, code points past U+10FFFF).
std::optional<std::u32string> decodeUtf8(std::string_view bytes);

// One step of it: the code point that starts at bytes[i], moving i past it;
// nullopt (and i unchanged) when no valid sequence starts there.
std::optional<char32_t> decodeUtf8At(std::string_view bytes, std::size_t& i);

// Appends one code point as UTF-8; a lone surrogate (or anything past
// U+10FFFF) is written as U+FFFD.
void appendUtf8(std::string& out, char32_t c);

// Appends one code point as UTF-16, a surrogate pair past U+FFFF.
void appendUtf16(std::u16string& out, char32_t c);

constexpr bool isHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

// The code point at text[i] (a surrogate pair taken together; a lone
// surrogate as itself), and moves i past it.
char32_t nextCodePoint(std::u16string_view text, std::size_t& i);

// Code points to UTF-16: the ones past U+FFFF as surrogate pairs.
std::u16string toUtf16(std::u32string_view text);

// What an unpaired surrogate becomes in UTF-8: U+FFFD, or its own three
// bytes (the generalised form, not valid UTF-8) for a reader that must see
// that the text was not Unicode.
enum class LoneSurrogates { replace, keep };

// UTF-16 to UTF-8.
std::string toUtf8(std::u16string_view text, LoneSurrogates lone = LoneSurrogates::replace);

// UTF-8 to UTF-16 for text known to be valid (literals, checked input);
// should it not be, each byte that starts no valid sequence becomes U+FFFD.
std::u16string fromUtf8(std::string_view text);

// A user's text as a message quotes it: the whole text when it has at most
// `whole` characters (a surrogate pair is one), else its first `quoteLength`
// characters and "…". A message then stays readable and small whatever was
// pasted or typed.
inline constexpr std::size_t quoteLength = 40;
std::u16string quotedText(std::u16string_view text, std::size_t whole = quoteLength);

// The same for UTF-8 bytes, counted in characters (sequences), never cutting
// one: what the terminal front end quotes from its arguments and input.
std::string quotedText(std::string_view bytes, std::size_t whole = quoteLength);

// A decimal integer right-aligned in a field of four characters; wider
// numbers are not cut, negative ones have a leading "-". Wide enough for a
// part of the display and for the magnitude of any 32-bit amount.
std::u16string field4(std::int64_t n);

// What a user types or pastes, with full-width ASCII (U+FF01 ... U+FF5E)
// and the minus sign U+2212 in their ASCII forms; everything else as it is.
std::u16string asciiForms(std::u16string_view text);

} // namespace movrelta
