/*
 * Works out where windows go, from plain rectangles and without asking the window system. One
 * function brings a kept place back inside an area, the other puts a window next to its owner so
 * that it covers as little of it as possible. Both work on each axis in 64 bits and narrow the
 * result at the end.
 */
#include "store/windowplace.h"

#include <algorithm>
#include <array>
#include <utility>

namespace movrelta {

WindowPlace fitWindowPlace(const WindowPlace& place, const WindowPlace& area,
                           const WindowPlace& minimum, std::int32_t frameWidth,
                           std::int32_t frameHeight) {
    // In 64 bits: a kept place may be far outside, a size huge.
    const auto fit = [](std::int64_t at, std::int64_t size, std::int64_t low, std::int64_t room,
                        std::int64_t frame, std::int64_t least) {
        // At least 1, so the bounds below stay in order even when the frame is wider than the
        // room. A minimum larger than the room gives way to it.
        const std::int64_t most = std::max<std::int64_t>(room - frame, 1);
        size =
            std::clamp<std::int64_t>(size, std::min(std::max<std::int64_t>(least, 1), most), most);
        // The size is settled first because the last allowed position depends on it. With an area
        // from 0, 1920 wide, and a frame of 16, a place at 1800 with width 800 moves to 1920 - 816
        // = 1104.
        at = std::clamp<std::int64_t>(at, low, std::max(low, low + room - (size + frame)));
        return std::pair{static_cast<std::int32_t>(at), static_cast<std::int32_t>(size)};
    };
    const auto [x, width] =
        fit(place.x, place.width, area.x, area.width, frameWidth, minimum.width);
    const auto [y, height] =
        fit(place.y, place.height, area.y, area.height, frameHeight, minimum.height);
    return {x, y, width, height};
}

WindowPlace placeBeside(const WindowPlace& owner, std::int32_t width, std::int32_t height,
                        const WindowPlace& area, std::int32_t gap) {
    // In 64 bits, as the places come from the screens.
    using Wide = std::int64_t;
    const Wide left = owner.x;
    const Wide top = owner.y;
    const Wide right = left + owner.width;
    const Wide bottom = top + owner.height;
    // In order of preference: right, left, below, above.
    const std::array<std::pair<Wide, Wide>, 4> places{{
        {right + gap, top},
        {left - gap - width, top},
        {left, bottom + gap},
        {left, top - gap - height},
    }};
    // A window larger than the area starts at the area's low edge; its size is not reduced.
    const auto onArea = [](Wide at, Wide size, Wide low, Wide room) {
        return std::clamp<Wide>(at, low, std::max<Wide>(low, low + room - size));
    };
    const auto overlap = [](Wide a, Wide aSize, Wide b, Wide bSize) {
        // Without the floor at 0, two negative overlaps would multiply into a positive covered
        // area for windows that are apart on both axes.
        return std::max<Wide>(0, std::min(a + aSize, b + bSize) - std::max(a, b));
    };
    WindowPlace best{0, 0, width, height};
    // Negative means nothing measured yet, so the first place is always taken.
    Wide least = -1;
    for (const auto& [px, py] : places) {
        const Wide x = onArea(px, width, area.x, area.width);
        const Wide y = onArea(py, height, area.y, area.height);
        const Wide covered =
            overlap(x, width, left, owner.width) * overlap(y, height, top, owner.height);
        // Strictly less, so a tie keeps the earlier place. For an owner at 1500, 400 wide, on a
        // 1920 wide area from 0, with gap 8 and width 300, the right side is pushed back to 1620
        // and covers 280 across; the left side at 1192 covers nothing and wins.
        if (least < 0 || covered < least) {
            least = covered;
            best.x = static_cast<std::int32_t>(x);
            best.y = static_cast<std::int32_t>(y);
        }
    }
    return best;
}

} // namespace movrelta
