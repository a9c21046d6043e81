#include "store/windowplace.h"

#include <algorithm>
#include <utility>

namespace movrelta {

WindowPlace fitWindowPlace(const WindowPlace& place, const WindowPlace& area,
                           const WindowPlace& minimum, std::int32_t frameWidth,
                           std::int32_t frameHeight) {
    // In 64 bits: a kept place may be far outside, a size huge.
    const auto fit = [](std::int64_t at, std::int64_t size, std::int64_t low, std::int64_t room,
                        std::int64_t frame, std::int64_t least) {
        const std::int64_t most = std::max<std::int64_t>(room - frame, 1);
        size =
            std::clamp<std::int64_t>(size, std::min(std::max<std::int64_t>(least, 1), most), most);
        at = std::clamp<std::int64_t>(at, low, std::max(low, low + room - (size + frame)));
        return std::pair{static_cast<std::int32_t>(at), static_cast<std::int32_t>(size)};
    };
    const auto [x, width] =
        fit(place.x, place.width, area.x, area.width, frameWidth, minimum.width);
    const auto [y, height] =
        fit(place.y, place.height, area.y, area.height, frameHeight, minimum.height);
    return {x, y, width, height};
}

} // namespace movrelta
