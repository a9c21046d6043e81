#include "cli/keys.h"

#include "calc/calculator.h"
#include "worktime/convert.h"
#include "worktime/text.h"

#include <cstdio>

namespace movrelta::cli {

std::optional<std::u32string> decodeUtf8(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        std::size_t len = 0;
        char32_t c = 0;
        char32_t min = 0;
        if (b0 < 0x80) {
            len = 1;
            c = b0;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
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
            return std::nullopt;
        }
        if (bytes.size() - i < len) {
            return std::nullopt;
        }
        for (std::size_t k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + k]);
            if ((b & 0xC0u) != 0x80u) {
                return std::nullopt;
            }
            c = (c << 6) | (b & 0x3Fu);
        }
        // Overlong forms, encoded surrogates and code points past U+10FFFF.
        if (c < min || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            return std::nullopt;
        }
        out.push_back(c);
        i += len;
    }
    return out;
}

namespace {

Key plainKey(char32_t c) {
    switch (c) {
    case U'日':
        return {c, u'.', 0};
    case U'時':
        return {c, u'.', 1};
    case U'分':
        return {c, u'.', 2};
    default:
        break;
    }
    if (c > 0xFFFF) {
        return {c, std::nullopt, std::nullopt};
    }
    return {c, static_cast<char16_t>(c), std::nullopt};
}

std::string encodeUtf8(char32_t c) {
    std::u16string units;
    if (c > 0xFFFF) {
        const char32_t v = c - 0x10000;
        units.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
        units.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
        units.push_back(static_cast<char16_t>(c));
    }
    return toUtf8(units);
}

} // namespace

std::vector<Key> parseKeys(std::string_view bytes) {
    const auto chars = decodeUtf8(bytes);
    if (!chars) {
        throw UsageError("input is not valid UTF-8");
    }
    std::vector<Key> keys;
    keys.reserve(chars->size());
    for (std::size_t i = 0; i < chars->size(); ++i) {
        const char32_t c = (*chars)[i];
        if (c != U'\\') {
            keys.push_back(plainKey(c));
            continue;
        }
        if (i + 1 >= chars->size()) {
            throw UsageError("unknown escape '\\' at the end of the keys");
        }
        const char32_t e = (*chars)[++i];
        char16_t code = 0;
        switch (e) {
        case U'b':
            code = key::backspace;
            break;
        case U'r':
            code = key::enter;
            break;
        case U'e':
            code = key::escape;
            break;
        case U't':
            code = u'\t';
            break;
        case U'\\':
            code = u'\\';
            break;
        case U'u': {
            unsigned value = 0;
            for (int k = 0; k < 4; ++k) {
                const auto d = i + 1 < chars->size() ? hexDigit((*chars)[i + 1]) : std::nullopt;
                if (!d) {
                    throw UsageError("unknown escape: \\u needs four hexadecimal digits");
                }
                value = value * 16 + *d;
                ++i;
            }
            code = static_cast<char16_t>(value);
            break;
        }
        default:
            throw UsageError("unknown escape '\\" + encodeUtf8(e) + "'");
        }
        keys.push_back({code, code, std::nullopt});
    }
    return keys;
}

namespace {

void appendEscaped(std::string& out, char32_t c) {
    switch (c) {
    case U'"':
        out += "\\\"";
        return;
    case U'\\':
        out += "\\\\";
        return;
    case U'\b':
        out += "\\b";
        return;
    case U'\f':
        out += "\\f";
        return;
    case U'\n':
        out += "\\n";
        return;
    case U'\r':
        out += "\\r";
        return;
    case U'\t':
        out += "\\t";
        return;
    default:
        break;
    }
    // Control characters and lone surrogates cannot stand raw in JSON text.
    if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF)) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
        out += buf;
        return;
    }
    out += encodeUtf8(c);
}

} // namespace

std::string jsonString(std::u16string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            appendEscaped(out, 0x10000 + ((char32_t{c} - 0xD800) << 10) +
                                   (char32_t{text[i + 1]} - 0xDC00));
            ++i;
        } else {
            appendEscaped(out, c);
        }
    }
    return out + "\"";
}

std::string jsonString(char32_t label) {
    std::string out = "\"";
    appendEscaped(out, label);
    return out + "\"";
}

} // namespace movrelta::cli
