// The window icon's images as pixels compiled into the program (generated
// at build time from data/icons by make_icon_pixels): nothing is decoded
// when the icon is set.
#pragma once

#include <cstdint>
#include <span>

namespace movrelta {

struct IconPixels {
    int size;                    // width and height
    const std::uint32_t* argb;   // size * size pixels, 0xAARRGGBB, row by row
};

// Smallest first.
std::span<const IconPixels> iconPixels();

} // namespace movrelta
