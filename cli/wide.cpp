#include "cli/wide.h"

#include "worktime/text.h"

namespace movrelta::cli {

namespace {

constexpr char32_t replacement = 0xFFFD;

} // namespace

std::string argumentToUtf8(std::u16string_view text) {
    return toUtf8(text, LoneSurrogates::keep);
}

void Utf8Decoder::decode(std::string_view bytes, std::u16string& out) {
    std::string joined;
    if (!pending_.empty()) {
        joined = pending_ + std::string(bytes);
        bytes = joined;
        pending_.clear();
    }
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Sequence seq = utf8SequenceAt(bytes, i);
        if (seq.kind == Utf8Sequence::Kind::cut) {
            // The rest comes with the next piece.
            pending_.assign(bytes.substr(i));
            return;
        }
        appendUtf16(out, seq.codePoint);
        i += seq.length;
    }
}

void Utf8Decoder::finish(std::u16string& out) {
    if (!pending_.empty()) {
        appendUtf16(out, replacement);
        pending_.clear();
    }
}

void Utf16Encoder::encode(std::u16string_view units, std::string& out) {
    if (pendingHigh_ != 0 && !units.empty()) {
        const char16_t joined[] = {pendingHigh_, units.front()};
        std::size_t used = 0;
        appendUtf8(out, nextCodePoint(std::u16string_view(joined, 2), used));
        // used is 2 when the first unit completed the pair, 1 when it did not.
        units.remove_prefix(used - 1);
        pendingHigh_ = 0;
    }
    if (!units.empty() && isHighSurrogate(units.back())) {
        // Perhaps the first half of a pair that the next piece completes.
        pendingHigh_ = units.back();
        units.remove_suffix(1);
    }
    for (std::size_t i = 0; i < units.size();) {
        appendUtf8(out, nextCodePoint(units, i));
    }
}

void Utf16Encoder::finish(std::string& out) {
    if (pendingHigh_ != 0) {
        appendUtf8(out, replacement);
        pendingHigh_ = 0;
    }
}

} // namespace movrelta::cli
