// Where the tape window opens, at the scales users run at: every place of
// a case is given in device-independent units and multiplied by the
// scale, as a Windows window sees it in physical pixels (a Qt window sees
// the units themselves, which is the case at 1 with a smaller screen).
#include "ui/tapeplace.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using movrelta::WindowPlace;
using movrelta::ui::KeptTapePlace;
using movrelta::ui::placeTape;
using movrelta::ui::TapePlaceRequest;

namespace {

// The tape's frame beyond its inside, and its first size, in units.
constexpr int frameWidth = 16;
constexpr int frameHeight = 39;
constexpr int firstWidth = 576;
constexpr int firstHeight = 250;

enum class Want {
    right,  // beside at its right, its first size
    below,  // under the calculator, shrunk to the room there
    above,  // over the calculator's top, shrunk to the room there
    kept,   // where it was kept, fitted to the screen
    covers, // no side has room: over the calculator, as little as can be
};

struct Case {
    const char* name;
    WindowPlace area;  // the one screen's available part
    WindowPlace owner; // the calculator's frame
    std::optional<WindowPlace> kept;
    int keptAtPercent; // the scale the place was kept at, 0: as now
    Want want;
};

// The calculator's frame, as both windows have it at 100 %.
constexpr int ownerWidth = 262;
constexpr int ownerHeight = 300;

const Case cases[] = {
    {"room at the right",
     {0, 0, 1920, 1040},
     {100, 100, ownerWidth, ownerHeight},
     {},
     0,
     Want::right},
    // 1920×1080 at 2: 960×540 units, the calculator in the middle; no side
    // takes the whole tape, but under it the smallest tape fits.
    {"only below, shrunk",
     {0, 0, 960, 520},
     {349, 20, ownerWidth, ownerHeight},
     {},
     0,
     Want::below},
    {"only above, shrunk",
     {0, 0, 960, 520},
     {349, 200, ownerWidth, ownerHeight},
     {},
     0,
     Want::above},
    {"kept clear of it",
     {0, 0, 1920, 1040},
     {100, 100, ownerWidth, ownerHeight},
     WindowPlace{900, 500, 400, 200},
     0,
     Want::kept},
    {"kept partly off the screen",
     {0, 0, 1920, 1040},
     {100, 100, ownerWidth, ownerHeight},
     WindowPlace{1800, 900, 400, 200},
     0,
     Want::kept},
    // 1280×1024 at 1.5 kept it beside; at 1 the same pixels are over the
    // calculator.
    {"kept at another scale",
     {0, 0, 1920, 1040},
     {100, 100, ownerWidth, ownerHeight},
     WindowPlace{900, 500, 400, 200},
     125,
     Want::right},
    {"kept over it",
     {0, 0, 1920, 1040},
     {100, 100, ownerWidth, ownerHeight},
     WindowPlace{150, 150, 400, 200},
     0,
     Want::right},
    {"kept on no screen",
     {0, 0, 1920, 1040},
     {100, 100, ownerWidth, ownerHeight},
     WindowPlace{5000, 5000, 400, 200},
     0,
     Want::right},
    {"no room anywhere", {0, 0, 400, 400}, {60, 40, ownerWidth, ownerHeight}, {}, 0, Want::covers},
};

struct Param {
    Case c;
    double scale;
};

std::ostream& operator<<(std::ostream& out, const Param& p) {
    return out << p.c.name << " at " << p.scale;
}

class TapePlace : public testing::TestWithParam<Param> {
protected:
    int px(int units) const { return static_cast<int>(std::lround(units * GetParam().scale)); }
    WindowPlace px(const WindowPlace& p) const {
        return {px(p.x), px(p.y), px(p.width), px(p.height)};
    }
};

bool overlaps(const WindowPlace& a, const WindowPlace& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

bool within(const WindowPlace& frame, const WindowPlace& area) {
    return frame.x >= area.x && frame.y >= area.y && frame.x + frame.width <= area.x + area.width &&
           frame.y + frame.height <= area.y + area.height;
}

} // namespace

TEST_P(TapePlace, NeverOverTheCalculatorWhereASideHasRoom) {
    const Case& c = GetParam().c;
    const double scale = GetParam().scale;
    const int percent = static_cast<int>(std::lround(scale * 100));
    TapePlaceRequest request;
    request.workAreas = {px(c.area)};
    request.owner = px(c.owner);
    request.ownerArea = px(c.area);
    request.frameWidth = px(frameWidth);
    request.frameHeight = px(frameHeight);
    request.firstWidth = firstWidth;
    request.firstHeight = firstHeight;
    request.pixelsPerUnit = scale;
    request.scalePercent = percent;
    if (c.kept) {
        request.kept = KeptTapePlace{px(*c.kept), c.keptAtPercent != 0 ? c.keptAtPercent : percent};
    }

    const WindowPlace got = placeTape(request);
    const WindowPlace frame{got.x, got.y, got.width + request.frameWidth,
                            got.height + request.frameHeight};
    EXPECT_TRUE(within(frame, request.ownerArea)) << frame.x << "," << frame.y;
    // Never smaller than its smallest size, never larger than its first.
    EXPECT_GE(got.width, px(200) - 1);
    EXPECT_GE(got.height, px(120) - 1);
    const auto near = [](int a, int b) {
        return std::abs(a - b) <= 1;
    };
    switch (c.want) {
    case Want::right:
        EXPECT_FALSE(overlaps(frame, request.owner));
        EXPECT_TRUE(near(got.x, request.owner.x + request.owner.width + px(8))) << got.x;
        EXPECT_TRUE(near(got.y, request.owner.y)) << got.y;
        if (c.kept && c.keptAtPercent == 0) {
            // The size the user chose stays.
            EXPECT_EQ(got.width, px(c.kept->width));
            EXPECT_EQ(got.height, px(c.kept->height));
        } else {
            EXPECT_TRUE(near(got.width, px(firstWidth))) << got.width;
            EXPECT_TRUE(near(got.height, px(firstHeight))) << got.height;
        }
        break;
    case Want::below:
    case Want::above:
        EXPECT_FALSE(overlaps(frame, request.owner));
        EXPECT_TRUE(near(got.width, px(firstWidth))) << got.width;
        EXPECT_LT(got.height, px(firstHeight));
        if (c.want == Want::below) {
            EXPECT_TRUE(near(got.y, request.owner.y + request.owner.height + px(8))) << got.y;
            EXPECT_EQ(frame.y + frame.height, request.ownerArea.y + request.ownerArea.height);
        } else {
            EXPECT_EQ(frame.y, request.ownerArea.y);
            EXPECT_TRUE(near(frame.y + frame.height, request.owner.y - px(8)));
        }
        break;
    case Want::kept:
        EXPECT_FALSE(overlaps(frame, request.owner));
        EXPECT_EQ(got.width, px(c.kept->width));
        EXPECT_EQ(got.height, px(c.kept->height));
        if (within({request.kept->place.x, request.kept->place.y,
                    request.kept->place.width + request.frameWidth,
                    request.kept->place.height + request.frameHeight},
                   request.ownerArea)) {
            EXPECT_EQ(got.x, request.kept->place.x);
            EXPECT_EQ(got.y, request.kept->place.y);
        }
        break;
    case Want::covers:
        EXPECT_TRUE(overlaps(frame, request.owner));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, TapePlace, testing::ValuesIn([] {
                             std::vector<Param> all;
                             for (const double scale : {1.0, 1.5, 2.0}) {
                                 for (const Case& c : cases) {
                                     all.push_back({c, scale});
                                 }
                             }
                             return all;
                         }()),
                         [](const testing::TestParamInfo<Param>& param) {
                             std::string name =
                                 std::string(param.param.c.name) + "_" +
                                 std::to_string(static_cast<int>(param.param.scale * 100));
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

// A place is kept when it is new, moved or resized, or kept at another
// scale; not again as it was.
TEST(TapePlaceKept, OnlyWhenItChanged) {
    const WindowPlace at{10, 20, 300, 200};
    const KeptTapePlace kept{at, 150};
    EXPECT_TRUE(movrelta::ui::tapePlaceChanged(at, 150, std::nullopt));
    EXPECT_FALSE(movrelta::ui::tapePlaceChanged(at, 150, kept));
    EXPECT_TRUE(movrelta::ui::tapePlaceChanged(at, 100, kept));
    EXPECT_TRUE(movrelta::ui::tapePlaceChanged({11, 20, 300, 200}, 150, kept));
    EXPECT_TRUE(movrelta::ui::tapePlaceChanged({10, 20, 300, 201}, 150, kept));
}
