// The text conversions the Windows front end needs between the system's
// UTF-16 (command line, console) and the UTF-8 the rest of movrelta-cli
// speaks. They use no Windows header, so that every platform tests them.
#pragma once

#include <string>
#include <string_view>

namespace movrelta::cli {

// A UTF-16 command-line argument as UTF-8. An unpaired surrogate keeps its
// own three-byte form, which is not valid UTF-8: the key reader then refuses
// the argument as it refuses invalid bytes on other systems, instead of
// quietly reading U+FFFD.
std::string argumentToUtf8(std::u16string_view text);

// UTF-8 to UTF-16 one piece at a time: a sequence cut at the end of a piece
// is completed by the next one. Bytes that are not UTF-8 become U+FFFD.
class Utf8Decoder {
public:
    void decode(std::string_view bytes, std::u16string& out);
    // No more bytes come: a cut sequence still held becomes U+FFFD.
    void finish(std::u16string& out);

private:
    std::string pending_;
};

// UTF-16 to UTF-8 one piece at a time: a surrogate pair cut at the end of a
// piece is completed by the next one. Unpaired surrogates become U+FFFD.
class Utf16Encoder {
public:
    void encode(std::u16string_view units, std::string& out);
    void finish(std::string& out);

private:
    char16_t pendingHigh_ = 0;
};

} // namespace movrelta::cli
