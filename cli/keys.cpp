/*
 * Decodes the bytes of an argument or line into keys, and writes text and key labels out as JSON
 * string literals. checkKeys passes over the whole string before forEachKey reads it again with a
 * second KeyReader; both passes go through next(), so they share one set of escape rules. A
 * reader's only changing state is its byte position, which decodeUtf8At moves past each character
 * it decodes.
 */
#include "cli/keys.h"

#include "calc/calculator.h"
#include "worktime/convert.h"
#include "worktime/text.h"

#include <cstdio>

namespace movrelta::cli {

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
    // Narrowing would turn such a character into another key: U+1F600 would arrive as 0xF600. It
    // keeps its label but has no code.
    if (c > 0xFFFF) {
        return {c, std::nullopt, std::nullopt};
    }
    return {c, static_cast<char16_t>(c), std::nullopt};
}

} // namespace

void checkKeys(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        if (!decodeUtf8At(bytes, i)) {
            throw UsageError("input is not valid UTF-8");
        }
    }
    // In UTF-8 a backslash byte is always the character itself, so only the
    // escapes need reading.
    for (std::size_t at = bytes.find('\\'); at != std::string_view::npos;) {
        KeyReader escape(bytes.substr(at));
        escape.next();
        // Resuming after the whole escape keeps its second character from starting another: in
        // `\\b` the reader takes two bytes, and the b is a plain key.
        at = bytes.find('\\', at + escape.position());
    }
}

char32_t KeyReader::nextChar() {
    const auto c = decodeUtf8At(bytes_, pos_);
    if (!c) {
        throw UsageError("input is not valid UTF-8");
    }
    return *c;
}

Key KeyReader::next() {
    const char32_t c = nextChar();
    if (c != U'\\') {
        return plainKey(c);
    }
    if (done()) {
        throw UsageError("unknown escape '\\' at the end of the keys");
    }
    const char32_t e = nextChar();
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
    case U'{': {
        std::u16string text;
        for (;;) {
            if (done()) {
                throw UsageError("unclosed escape '\\{': the calculation needs a closing '}'");
            }
            const char32_t t = nextChar();
            if (t == U'}') {
                break;
            }
            appendUtf16(text, t);
        }
        // Only the label and the text are set. The first '}' has been consumed but not stored, so
        // `\{}` gives an empty text, not a missing one.
        return {U'{', std::nullopt, std::nullopt, std::move(text)};
    }
    case U'u': {
        unsigned value = 0;
        for (int k = 0; k < 4; ++k) {
            const auto d = done() ? std::nullopt : hexDigit(nextChar());
            if (!d) {
                throw UsageError("unknown escape: \\u needs four hexadecimal digits");
            }
            // Each digit shifts the earlier ones up by four bits: 0041 goes 0, 0, 4, 65, which is
            // 'A'. Four digits cannot exceed 0xFFFF, so the cast below loses nothing.
            value = value * 16 + *d;
        }
        code = static_cast<char16_t>(value);
        break;
    }
    default: {
        std::string escape = "\\";
        appendUtf8(escape, e);
        throw UsageError("unknown escape '" + escape + "'");
    }
    }
    return {code, code, std::nullopt};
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
        // The values that get here are at most 0xDFFF, so the escape is six characters and, with
        // the terminator, fits the eight bytes.
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
        out += buf;
        return;
    }
    appendUtf8(out, c);
}

} // namespace

std::string jsonString(std::u16string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        appendEscaped(out, nextCodePoint(text, i));
    }
    return out + "\"";
}

std::string jsonString(char32_t label) {
    std::string out = "\"";
    appendEscaped(out, label);
    return out + "\"";
}

} // namespace movrelta::cli
