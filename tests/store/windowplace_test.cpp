// Where a window is put back: a kept place fitted to the screen's
// available area, and a place beside its owner.
#include "store/windowplace.h"

#include <gtest/gtest.h>
#include <string>

using namespace movrelta;

namespace {

struct FitCase {
    const char* name;
    WindowPlace place;
    WindowPlace wanted;
};

class FitWindowPlace : public testing::TestWithParam<FitCase> {};

// The screen's available area 1920 x 1040 from (0, 0), a frame of 10 x 30,
// at least 200 x 120.
TEST_P(FitWindowPlace, FitsTheAvailableArea) {
    const WindowPlace area{0, 0, 1920, 1040};
    EXPECT_EQ(fitWindowPlace(GetParam().place, area, {0, 0, 200, 120}, 10, 30), GetParam().wanted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitWindowPlace,
    testing::Values(FitCase{"fits", {100, 50, 400, 300}, {100, 50, 400, 300}},
                    FitCase{"sizeOne", {100, 50, 1, 1}, {100, 50, 200, 120}},
                    FitCase{"screenSize", {0, 0, 1920, 1040}, {0, 0, 1910, 1010}},
                    FitCase{"huge", {0, 0, 32767, 32767}, {0, 0, 1910, 1010}},
                    FitCase{"million", {-1000000, 1000000, 1000000, 1000000}, {0, 0, 1910, 1010}},
                    FitCase{"offRight", {5000, 100, 400, 300}, {1510, 100, 400, 300}},
                    FitCase{"offLeftAbove", {-5000, -300, 400, 300}, {0, 0, 400, 300}},
                    FitCase{"partlyOffBottom", {100, 900, 400, 300}, {100, 710, 400, 300}},
                    FitCase{"int32Extremes",
                            {-2147483647 - 1, 2147483647, 2147483647, 2147483647},
                            {0, 0, 1910, 1010}}),
    [](const testing::TestParamInfo<FitCase>& param) { return std::string(param.param.name); });

TEST(FitWindowPlace, AnAreaSmallerThanTheMinimum) {
    const WindowPlace fit =
        fitWindowPlace({50, 50, 800, 600}, {10, 20, 150, 100}, {0, 0, 200, 120}, 10, 30);
    EXPECT_EQ(fit, (WindowPlace{10, 20, 140, 70}));
}

struct BesideCase {
    const char* name;
    WindowPlace owner;
    WindowPlace wanted;
};

class PlaceBeside : public testing::TestWithParam<BesideCase> {};

// A 300 x 400 frame beside the owner on a 1920 x 1040 area, 8 apart: to
// the right, else to the left, below or above; where none has room, the
// place covering the least of the owner.
TEST_P(PlaceBeside, TakesTheFirstPlaceWithRoom) {
    EXPECT_EQ(placeBeside(GetParam().owner, 300, 400, {0, 0, 1920, 1040}, 8), GetParam().wanted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceBeside,
    testing::Values(BesideCase{"right", {100, 100, 400, 300}, {508, 100, 300, 400}},
                    BesideCase{"left", {1500, 100, 400, 300}, {1192, 100, 300, 400}},
                    BesideCase{"below", {0, 100, 1920, 300}, {0, 408, 300, 400}},
                    BesideCase{"above", {0, 600, 1920, 300}, {0, 192, 300, 400}},
                    BesideCase{"onTheArea", {1700, 900, 200, 100}, {1392, 640, 300, 400}},
                    BesideCase{"noRoom", {0, 0, 1920, 1040}, {1620, 0, 300, 400}}),
    [](const testing::TestParamInfo<BesideCase>& param) { return std::string(param.param.name); });

} // namespace
