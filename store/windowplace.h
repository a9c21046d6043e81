// Where a window was, as the settings file keeps it, and where it may go
// again on the screens there are now.
#pragma once

#include <cstdint>

namespace movrelta {

// Where a window was: its frame's top left corner and its size.
struct WindowPlace {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

// Far beyond any screen; a place outside is not one a window had.
inline constexpr std::int32_t maxWindowPlace = 1000000;

// `place` (a window's frame position and its size inside the frame)
// moved and, where it must be, shrunk so that the window with its frame
// (`frameWidth` and `frameHeight` beyond the size) lies within `area`, the
// available part of the screen it lands on, and is at least `minimum`
// (unless the area itself is smaller).
WindowPlace fitWindowPlace(const WindowPlace& place, const WindowPlace& area,
                           const WindowPlace& minimum, std::int32_t frameWidth = 0,
                           std::int32_t frameHeight = 0);

// Where a window whose frame is `width` by `height` first opens beside
// `owner` (another window's frame): to its right, else to its left, below
// or above it, `gap` pixels apart, each moved onto `area` (the available
// part of the owner's screen) where it would stand off it; of these the
// first that covers the least of the owner. The result is the new frame.
WindowPlace placeBeside(const WindowPlace& owner, std::int32_t width, std::int32_t height,
                        const WindowPlace& area, std::int32_t gap);

} // namespace movrelta
