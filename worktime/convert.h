// Text to 32-bit integer, as used for the rounding unit and for the typed
// day, hour and minute parts.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace movrelta {

// Leading blanks, then an optional "+" or "-", then either decimal digits
// (value within the 32-bit signed range) or a "$", "x", "X", "0x", "0X"
// prefix and up to 32 bits of hexadecimal digits, read as a signed bit
// pattern. Anything else, trailing blanks included, throws ConvertError.
std::int32_t strtoint(std::u16string_view text);

// The value of one hexadecimal digit (0-9, A-F, a-f), nullopt for others.
std::optional<unsigned> hexDigit(char32_t c);

} // namespace movrelta
