#include "cli/wide.h"

namespace movrelta::cli {

namespace {

constexpr char16_t replacement = 0xFFFD;

bool isHigh(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLow(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Any value below 0x110000, surrogates included.
void appendUtf8(std::string& out, char32_t c) {
    auto byte = [&out](char32_t b) {
        out.push_back(static_cast<char>(b));
    };
    if (c < 0x80) {
        byte(c);
    } else if (c < 0x800) {
        byte(0xC0 | (c >> 6));
        byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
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

char32_t combine(char16_t high, char16_t low) {
    return 0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{low} - 0xDC00);
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        const char32_t v = c - 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
}

} // namespace

std::string argumentToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isHigh(text[i]) && i + 1 < text.size() && isLow(text[i + 1])) {
            appendUtf8(out, combine(text[i], text[i + 1]));
            ++i;
        } else {
            appendUtf8(out, text[i]);
        }
    }
    return out;
}

void Utf8Decoder::decode(std::string_view bytes, std::u16string& out) {
    std::string joined;
    if (!pending_.empty()) {
        joined = pending_ + std::string(bytes);
        bytes = joined;
        pending_.clear();
    }
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        std::size_t len = 0;
        char32_t c = 0;
        char32_t min = 0;
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
            c = b0 & 0x1Fu;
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
            out.push_back(replacement);
            ++i;
            continue;
        }
        std::size_t k = 1;
        for (; k < len && i + k < bytes.size(); ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + k]);
            if ((b & 0xC0u) != 0x80u) {
                break;
            }
            c = (c << 6) | (b & 0x3Fu);
        }
        if (k < len && i + k == bytes.size()) {
            // Cut by the end of this piece: wait for the rest.
            pending_.assign(bytes.substr(i));
            return;
        }
        if (k < len) {
            // The start of a sequence that a byte of another kind broke off.
            out.push_back(replacement);
            i += k;
            continue;
        }
        if (c < min || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            out.push_back(replacement);
            ++i;
            continue;
        }
        appendUtf16(out, c);
        i += len;
    }
}

void Utf8Decoder::finish(std::u16string& out) {
    if (!pending_.empty()) {
        out.push_back(replacement);
        pending_.clear();
    }
}

void Utf16Encoder::encode(std::u16string_view units, std::string& out) {
    for (const char16_t unit : units) {
        if (pendingHigh_ != 0) {
            const char16_t high = pendingHigh_;
            pendingHigh_ = 0;
            if (isLow(unit)) {
                appendUtf8(out, combine(high, unit));
                continue;
            }
            appendUtf8(out, replacement);
        }
        if (isHigh(unit)) {
            pendingHigh_ = unit;
        } else if (isLow(unit)) {
            appendUtf8(out, replacement);
        } else {
            appendUtf8(out, unit);
        }
    }
}

void Utf16Encoder::finish(std::string& out) {
    if (pendingHigh_ != 0) {
        appendUtf8(out, replacement);
        pendingHigh_ = 0;
    }
}

} // namespace movrelta::cli
