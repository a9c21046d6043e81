// Feeds arbitrary bytes, cut at an arbitrary point, to the text conversions
// between the Windows console's UTF-16 and UTF-8: where a piece ends must
// not change the text, whatever comes back is valid UTF-8, and valid UTF-8
// comes back unchanged.
#include "cli/wide.h"
#include "worktime/text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using movrelta::cli::Utf16Encoder;
using movrelta::cli::Utf8Decoder;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t cut = data[0] % size;

    std::u16string whole;
    Utf8Decoder wholeDecoder;
    wholeDecoder.decode(bytes, whole);
    wholeDecoder.finish(whole);

    std::u16string pieces;
    Utf8Decoder pieceDecoder;
    pieceDecoder.decode(bytes.substr(0, cut), pieces);
    pieceDecoder.decode(bytes.substr(cut), pieces);
    pieceDecoder.finish(pieces);
    if (pieces != whole) {
        std::abort();
    }

    std::string back;
    Utf16Encoder encoder;
    const std::size_t unitCut = cut % (whole.size() + 1);
    encoder.encode(std::u16string_view(whole).substr(0, unitCut), back);
    encoder.encode(std::u16string_view(whole).substr(unitCut), back);
    encoder.finish(back);
    if (!movrelta::decodeUtf8(back)) {
        std::abort();
    }
    if (movrelta::decodeUtf8(bytes) && back != bytes) {
        std::abort();
    }
    return 0;
}
