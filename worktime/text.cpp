/*
 * Converts text between UTF-8, UTF-16 and code points, and prepares text for messages, number
 * fields and parsing. utf8SequenceAt alone judges UTF-8 input: the decoders, fromUtf8 and the byte
 * version of quotedText step by its answer and differ in how they treat a bad sequence.
 * nextCodePoint plays the same part for UTF-16, pairing surrogates for toUtf8 and the other
 * quotedText. Nothing is kept between calls; progress lives in the index that the caller or the
 * loop advances.
 */
#include "worktime/text.h"

#include <algorithm>
#include <string>

namespace movrelta {

namespace {

constexpr char32_t replacement = 0xFFFD;

bool isLow(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
bool isSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// Any value below 0x110000 in UTF-8's bit pattern, surrogates included.
void appendGeneralisedUtf8(std::string& out, char32_t c) {
    auto byte = [&out](char32_t b) {
        out.push_back(static_cast<char>(b));
    };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | (c >> 6));
        byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+3042 gives E3 81 82: the top four bits go into the lead byte, then six bits into each
        // byte after it.
        byte(0xE0 | (c >> 12));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    } else {
        byte(0xF0 | (c >> 18));
        byte(0x80 | ((c >> 12) & 0x3F));
        byte(0x80 | ((c >> 6) & 0x3F));
        byte(0x80 | (c & 0x3F));
    }
}

} // namespace

Utf8Sequence utf8SequenceAt(std::string_view bytes, std::size_t i) {
    using Kind = Utf8Sequence::Kind;
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    std::size_t len = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        return {Kind::valid, b0, 1};
    }
    // C0 and C1 are left out because they could only begin overlong forms. Lead bytes from F5 up
    // would lie past U+10FFFF, and 80 to BF are continuation bytes; these all fall through to the
    // last branch.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        c = b0 & 0x1Fu;
        // `min` is the smallest code point that needs this many bytes; a smaller result after
        // decoding reveals an overlong form.
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        c = b0 & 0x0Fu;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        c = b0 & 0x07u;
        min = 0x10000;
    } else {
        return {Kind::invalid, replacement, 1};
    }
    std::size_t k = 1;
    for (; k < len && i + k < bytes.size(); ++k) {
        const auto b = static_cast<unsigned char>(bytes[i + k]);
        if ((b & 0xC0u) != 0x80u) {
            // The length excludes the offending byte, which may start a sequence of its own: in E3
            // 81 41 it is 2, and 41 is read next as "A".
            return {Kind::invalid, replacement, k};
        }
        c = (c << 6) | (b & 0x3Fu);
    }
    // The loop leaves `k` short of `len` only when the bytes ran out, as with E3 81 at the very
    // end.
    if (k < len) {
        return {Kind::cut, replacement, k};
    }
    // Overlong forms, encoded surrogates and code points past U+10FFFF.
    if (c < min || isSurrogate(c) || c > 0x10FFFF) {
        // Only the lead byte is consumed, so the continuation bytes after it are then reported as
        // invalid one by one.
        return {Kind::invalid, replacement, 1};
    }
    return {Kind::valid, c, len};
}

std::optional<std::u32string> decodeUtf8(std::string_view bytes) {
    std::u32string out;
    // Enough for any input, since a code point takes at least one byte.
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Sequence seq = utf8SequenceAt(bytes, i);
        // A sequence cut off by the end counts as a failure too, and what was decoded before it is
        // discarded.
        if (seq.kind != Utf8Sequence::Kind::valid) {
            return std::nullopt;
        }
        out.push_back(seq.codePoint);
        i += seq.length;
    }
    return out;
}

std::optional<char32_t> decodeUtf8At(std::string_view bytes, std::size_t& i) {
    // `i` must be below bytes.size(); utf8SequenceAt reads its first byte unchecked.
    const Utf8Sequence seq = utf8SequenceAt(bytes, i);
    if (seq.kind != Utf8Sequence::Kind::valid) {
        return std::nullopt;
    }
    i += seq.length;
    return seq.codePoint;
}

void appendUtf8(std::string& out, char32_t c) {
    appendGeneralisedUtf8(out, isSurrogate(c) || c > 0x10FFFF ? replacement : c);
}

void appendUtf16(std::u16string& out, char32_t c) {
    // U+1F600 leaves v = 0xF600, which splits into D83D and DE00. `c` must not exceed U+10FFFF, or
    // the upper part outgrows its ten bits. A lone surrogate passes through the other branch
    // unchanged.
    if (c > 0xFFFF) {
        const char32_t v = c - 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

char32_t nextCodePoint(std::u16string_view text, std::size_t& i) {
    const char32_t c = text[i++];
    // The second unit is consumed only if it completes the pair. Otherwise the high surrogate is
    // returned by itself and the next call starts at the unit after it.
    if (isHighSurrogate(c) && i < text.size() && isLow(text[i])) {
        return 0x10000 + ((c - 0xD800) << 10) + (char32_t{text[i++]} - 0xDC00);
    }
    return c;
}

std::u16string toUtf16(std::u32string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (const char32_t c : text) {
        appendUtf16(out, c);
    }
    return out;
}

std::string toUtf8(std::u16string_view text, LoneSurrogates lone) {
    std::string out;
    // An upper bound: a single unit needs at most three bytes, and a surrogate pair four for its
    // two units.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = nextCodePoint(text, i);
        if (lone == LoneSurrogates::keep) {
            appendGeneralisedUtf8(out, c);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

std::u16string fromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Sequence seq = utf8SequenceAt(text, i);
        appendUtf16(out, seq.codePoint);
        // Moves one byte past a bad sequence whatever its reported length, so E3 81 41 becomes two
        // U+FFFD and "A".
        i += seq.kind == Utf8Sequence::Kind::valid ? seq.length : 1;
    }
    return out;
}

std::u16string quotedText(std::u16string_view text, std::size_t whole) {
    std::size_t i = 0;
    std::size_t count = 0;
    std::size_t cut = 0;
    // Stops at the first character past `whole`: a long text costs no more.
    while (i < text.size()) {
        // Reached only while text remains, so a text of exactly `whole` characters is returned
        // complete. With the default, 41 characters become the first 40 and "…". `whole` should
        // not be below quoteLength, because `cut` would still be 0 here.
        if (count == whole) {
            return std::u16string(text.substr(0, cut)) + u"…";
        }
        nextCodePoint(text, i);
        if (++count == quoteLength) {
            cut = i;
        }
    }
    return std::u16string(text);
}

std::string quotedText(std::string_view bytes, std::size_t whole) {
    std::size_t i = 0;
    std::size_t count = 0;
    std::size_t cut = 0;
    // Stops at the first character past `whole`: a long text costs no more.
    while (i < bytes.size()) {
        if (count == whole) {
            return std::string(bytes.substr(0, cut)) + "…";
        }
        // A bad sequence counts as one character and its bytes are copied as they are. The length
        // is at least 1, so the loop always advances.
        i += utf8SequenceAt(bytes, i).length;
        if (++count == quoteLength) {
            cut = i;
        }
    }
    return std::string(bytes);
}

std::u16string field4(std::int64_t n) {
    const std::string digits = std::to_string(n);
    std::u16string out;
    // The minus sign counts towards the width: -5 becomes two blanks and "-5". The test also keeps
    // the unsigned subtraction from wrapping for longer numbers.
    if (digits.size() < 4) {
        out.assign(4 - digits.size(), u' ');
    }
    out.append(digits.begin(), digits.end());
    return out;
}

std::u16string asciiForms(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        // This block repeats ASCII at a fixed distance, so U+FF13 minus 0xFEE0 is 0x33, "3". One
        // unit replaces one unit, which keeps the length; the ideographic space lies outside the
        // range and stays.
        if (c >= 0xFF01 && c <= 0xFF5E) {
            out.push_back(static_cast<char16_t>(c - 0xFEE0));
        } else if (c == 0x2212) {
            out.push_back(u'-');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace movrelta
