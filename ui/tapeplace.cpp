/*
 * Chooses the tape window's opening rectangle from the screens, the calculator's frame and the
 * place kept from before. placeTape first tries the kept place, fitted to the screen it overlaps
 * most; if that fails, it passes a size to beside, which picks a side of the calculator. Places
 * hold the frame's corner but the size inside the frame, so the frame is added before rectangles
 * are compared and taken off again in the result. Sums and products run in 64 bits and are
 * narrowed at the end.
 */
#include "ui/tapeplace.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace movrelta::ui {

namespace {

// In 64 bits: the places come from the screens and the settings file.
using Wide = std::int64_t;

// Rounds to the nearest pixel: the gap of 8 units becomes 10 pixels at 1.25.
std::int32_t pixels(std::int32_t units, double pixelsPerUnit) {
    return static_cast<std::int32_t>(std::lround(units * pixelsPerUnit));
}

// Length shared by two spans: 0 to 100 and 60 to 160 share 40. Spans that are apart would give a
// negative number, hence the floor of 0; spans that only touch share nothing.
Wide overlap(Wide a, Wide aSize, Wide b, Wide bSize) {
    return std::max<Wide>(0, std::min(a + aSize, b + bSize) - std::max(a, b));
}

Wide covered(const WindowPlace& a, const WindowPlace& b) {
    return overlap(a.x, a.width, b.x, b.width) * overlap(a.y, a.height, b.y, b.height);
}

WindowPlace withFrame(const WindowPlace& place, const TapePlaceRequest& request) {
    return {place.x, place.y, place.width + request.frameWidth, place.height + request.frameHeight};
}

// Beside the calculator, its frame `width` by `height` at most and never
// smaller than the tape's smallest size with its frame.
WindowPlace beside(const TapePlaceRequest& request, Wide width, Wide height) {
    const WindowPlace& area = request.ownerArea;
    const WindowPlace& owner = request.owner;
    const Wide gap = pixels(tapeGap, request.pixelsPerUnit);
    // The inner max keeps the upper bound at 1 or more, since std::clamp is undefined when its
    // bounds cross.
    const Wide fullWidth = std::clamp<Wide>(width, 1, std::max<Wide>(area.width, 1));
    const Wide fullHeight = std::clamp<Wide>(height, 1, std::max<Wide>(area.height, 1));
    // Capped at the full size, so on a very small screen the least size cannot exceed the full
    // one.
    const Wide leastWidth = std::min(
        fullWidth, Wide{pixels(tapeMinimumSize.width, request.pixelsPerUnit)} + request.frameWidth);
    const Wide leastHeight =
        std::min(fullHeight,
                 Wide{pixels(tapeMinimumSize.height, request.pixelsPerUnit)} + request.frameHeight);
    const Wide areaRight = Wide{area.x} + area.width;
    const Wide areaBottom = Wide{area.y} + area.height;
    const Wide ownerRight = Wide{owner.x} + owner.width;
    const Wide ownerBottom = Wide{owner.y} + owner.height;
    const auto onArea = [](Wide at, Wide size, Wide low, Wide room) {
        // Keeps the span on the area: at 900, size 300, in a room of 1000 from 0, it moves to 700.
        // A span larger than the room starts at the low edge.
        return std::clamp<Wide>(at, low, std::max<Wide>(low, low + room - size));
    };

    enum class Side { right, left, below, above };
    struct Room {
        Side side;
        Wide room; // along the side's direction
    };
    // The order is the order of preference. A room is negative where the calculator reaches to the
    // area's edge or past it, and such a side is not chosen.
    const std::array<Room, 4> sides{{
        {Side::right, areaRight - (ownerRight + gap)},
        {Side::left, owner.x - gap - area.x},
        {Side::below, areaBottom - (ownerBottom + gap)},
        {Side::above, owner.y - gap - area.y},
    }};
    // The first side the whole tape fits beside; else the one where, shrunk
    // to the room there (never below its smallest), it stays largest.
    const Room* chosen = nullptr;
    Wide largest = 0;
    for (const Room& side : sides) {
        const bool across = side.side == Side::right || side.side == Side::left;
        const Wide full = across ? fullWidth : fullHeight;
        const Wide least = across ? leastWidth : leastHeight;
        // A full fit ends the search even after a shrunk candidate was found: with 300 needed, a
        // left room of 300 beats a right room of 250.
        if (side.room >= full) {
            chosen = &side;
            break;
        }
        if (side.room >= least) {
            // Area left after shrinking along this side's direction only: 250 of room by a height
            // of 400 gives 100000. The strict comparison below leaves a tie with the earlier side.
            const Wide kept = side.room * (across ? fullHeight : fullWidth);
            if (kept > largest) {
                largest = kept;
                chosen = &side;
            }
        }
    }
    if (chosen == nullptr) {
        // No side has room: where it covers the least of the calculator.
        const WindowPlace frame = placeBeside(owner, static_cast<std::int32_t>(fullWidth),
                                              static_cast<std::int32_t>(fullHeight), area,
                                              static_cast<std::int32_t>(gap));
        return {frame.x, frame.y, static_cast<std::int32_t>(fullWidth - request.frameWidth),
                static_cast<std::int32_t>(fullHeight - request.frameHeight)};
    }
    Wide w = fullWidth;
    Wide h = fullHeight;
    Wide x = 0;
    Wide y = 0;
    switch (chosen->side) {
    case Side::right:
    case Side::left:
        // The width is cut before x is worked out, because on the left x depends on it: with the
        // owner at 500, a gap of 8 and the area from 0, a width of 600 becomes 492 and x becomes
        // 0.
        w = std::min(w, chosen->room);
        x = chosen->side == Side::right ? ownerRight + gap : owner.x - gap - w;
        y = onArea(owner.y, h, area.y, area.height);
        break;
    case Side::below:
    case Side::above:
        h = std::min(h, chosen->room);
        y = chosen->side == Side::below ? ownerBottom + gap : owner.y - gap - h;
        x = onArea(owner.x, w, area.x, area.width);
        break;
    }
    return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
            static_cast<std::int32_t>(std::max<Wide>(w - request.frameWidth, 1)),
            static_cast<std::int32_t>(std::max<Wide>(h - request.frameHeight, 1))};
}

} // namespace

bool tapePlaceChanged(const WindowPlace& place, std::int32_t scalePercent,
                      const std::optional<KeptTapePlace>& kept) {
    return !kept || kept->place != place || kept->scalePercent != scalePercent;
}

std::int32_t scalePercentOf(double ratio) {
    // Rounding to a whole percent lets scales be compared with ==, undisturbed by small
    // floating-point errors.
    return static_cast<std::int32_t>(std::lround(ratio * 100));
}

WindowPlace placeTape(const TapePlaceRequest& request) {
    Wide width = pixels(request.firstWidth, request.pixelsPerUnit);
    Wide height = pixels(request.firstHeight, request.pixelsPerUnit);
    // Kept places are in pixels, so at another scale both the kept position and the kept size are
    // dropped and the first size is used.
    if (request.kept && request.kept->scalePercent == request.scalePercent) {
        const WindowPlace& kept = request.kept->place;
        // Fitted to the screen it covers most, while it covers one.
        const WindowPlace* best = nullptr;
        Wide most = 0;
        for (const WindowPlace& area : request.workAreas) {
            // Starting from 0 with a strict comparison, a screen the tape does not touch is never
            // picked.
            if (const Wide part = covered(withFrame(kept, request), area); part > most) {
                most = part;
                best = &area;
            }
        }
        if (best != nullptr) {
            const WindowPlace least{0, 0, pixels(tapeMinimumSize.width, request.pixelsPerUnit),
                                    pixels(tapeMinimumSize.height, request.pixelsPerUnit)};
            const WindowPlace fit =
                fitWindowPlace(kept, *best, least, request.frameWidth, request.frameHeight);
            // Tested after fitting, since the fitting can itself move the tape over the
            // calculator.
            if (covered(withFrame(fit, request), request.owner) == 0) {
                return fit;
            }
        }
        // On no screen now, or over the calculator: only its size is kept.
        width = kept.width;
        height = kept.height;
    }
    // Never asked for smaller than its smallest size.
    width = std::max<Wide>(width, pixels(tapeMinimumSize.width, request.pixelsPerUnit));
    height = std::max<Wide>(height, pixels(tapeMinimumSize.height, request.pixelsPerUnit));
    // The sizes so far are inside the frame, while beside expects the whole frame.
    return beside(request, width + request.frameWidth, height + request.frameHeight);
}

} // namespace movrelta::ui
