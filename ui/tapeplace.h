// Where the tape window opens, whatever draws it. Places are in the
// caller's pixels (Qt's device-independent ones, or a Windows window's
// physical ones); `pixelsPerUnit` says how many of them make one
// device-independent unit, in which the tape's sizes and the gap are given.
//
// The rule: a place the user left the tape at is used again, fitted to the
// screen it lands on, while it was kept at the scale there is now and does
// not cover the calculator; else the tape opens beside the calculator (to
// its right, else left, below or above it), shrunk towards its smallest
// size where its first size does not fit there, and covers the calculator
// only when no side has room even for that.
#pragma once

#include "store/windowplace.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace movrelta::ui {

// The tape's size inside its frame when it first opens, and the smallest
// it is made, in device-independent units.
inline constexpr WindowPlace tapeMinimumSize{0, 0, 200, 120};
// Between the calculator and the tape beside it.
inline constexpr std::int32_t tapeGap = 8;

// A place the user left the tape at, and the scale (in percent) the screen
// had then.
struct KeptTapePlace {
    WindowPlace place; // the frame's corner and the size inside the frame
    std::int32_t scalePercent = 100;
};

struct TapePlaceRequest {
    // The available part of every screen (without task bars and panels).
    std::vector<WindowPlace> workAreas;
    // The calculator's frame, and the available part of its screen.
    WindowPlace owner;
    WindowPlace ownerArea;
    // How much wider and taller the tape's frame is than its inside.
    std::int32_t frameWidth = 0;
    std::int32_t frameHeight = 0;
    // The tape's first size inside its frame, in device-independent units.
    std::int32_t firstWidth = 0;
    std::int32_t firstHeight = 0;
    // The caller's pixels in one device-independent unit (1 for Qt, the
    // DPI over 96 for a Windows window), and the scale in percent now.
    double pixelsPerUnit = 1.0;
    std::int32_t scalePercent = 100;
    std::optional<KeptTapePlace> kept;
};

// Where the tape opens: its frame's corner and its size inside the frame,
// in the caller's pixels.
WindowPlace placeTape(const TapePlaceRequest& request);

// Whether the tape now at `place` on a screen at `scalePercent` is worth
// keeping: the place kept (if any) is another, or was kept at another
// scale.
bool tapePlaceChanged(const WindowPlace& place, std::int32_t scalePercent,
                      const std::optional<KeptTapePlace>& kept);

// The scale in percent of a pixel ratio (1.5 → 150).
std::int32_t scalePercentOf(double ratio);

} // namespace movrelta::ui
