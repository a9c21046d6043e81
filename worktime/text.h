// Small text helpers shared by the engine and its front ends: UTF-16 to
// UTF-8, and the right-aligned four-character number field of the displays.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace movrelta {

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view text);

// UTF-8 to UTF-16 for text known to be valid (literals, checked input).
std::u16string fromUtf8(std::string_view text);

// A decimal integer right-aligned in a field of four characters; wider
// numbers are not cut, negative ones have a leading "-".
std::u16string field4(std::int32_t n);

} // namespace movrelta
