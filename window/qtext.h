// The shared layer's texts (ui/texts.h, UTF-8) and the engine's (UTF-16)
// as Qt draws them.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace movrelta {

inline QString qtext(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline QString qtext(std::u16string_view utf16) {
    return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

inline QString qtext(const std::u16string& utf16) {
    return QString::fromStdU16String(utf16);
}

} // namespace movrelta
