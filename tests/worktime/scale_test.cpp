/*
 * Checks how a number of minutes is multiplied by one factor, divided by another and rounded once
 * to a unit, and how the texts for those settings are read and written. A factor is a fixed-point
 * integer in ten-thousandths plus a percent flag, so the expected values are exact integers. The
 * tests are tables whose rows go through the reader or the calculation, and the outcome is
 * compared as a value and as text. Tables hold UTF-8 while the readers take UTF-16, so the
 * comparisons also rely on the conversions in text.h. Refusals are exceptions, told apart by type
 * or by message.
 */
#include "worktime/scale.h"
#include "worktime/text.h"

#include <climits>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using movrelta::applyScaling;
using movrelta::Factor;
using movrelta::fromUtf8;
using movrelta::readFactor;
using movrelta::readScaling;
using movrelta::ScaleRounding;
using movrelta::Scaling;
using movrelta::toUtf8;

namespace {

constexpr auto down = ScaleRounding::down;
constexpr auto half = ScaleRounding::halfUp;
constexpr auto up = ScaleRounding::up;

// The argument is the number times 10000: 31 is 310000, 38.75 is 387500, and 1 is the smallest
// step, 0.0001.
Factor number(std::int64_t scaled) {
    return Factor{scaled, false};
}
// The argument is the number in front of the percent sign times 10000, so 10% is 100000 and 100%
// is 1000000. The division by 100 is left to the calculation: 465 minutes at percent(100000) give
// 46.5.
Factor percent(std::int64_t scaled) {
    return Factor{scaled, true};
}

} // namespace

// Two outputs of one calculation are compared: the rounded minutes and the text of the amount
// before rounding. The text doesn't depend on the mode: 2400 × 31 ÷ 7 is 10628.571... minutes,
// which becomes 10628 or 10629, while the text stays at 177 h 8 min 34.29 s.
TEST(Scale, ExactArithmeticRoundedOnce) {
    const Factor one{};
    const struct {
        const char* name;
        std::int32_t minutes;
        Factor times;
        Factor divide;
        // The result is a multiple of this many minutes. With 60 and half up, 3630 is 60.5 hours
        // and becomes 61 hours, 3660 minutes, while 3629 falls back to 3600.
        std::int32_t unit;
        ScaleRounding mode;
        std::int32_t result;
        // The amount before rounding. Seconds appear only when there are some, with at most two
        // decimals: 2 × 999999999.9999 leaves 0.9998 of a minute, 59.988 seconds, shown as 59.99.
        // In the last row 59.9999994 seconds would show as 60, so they become one more minute
        // instead.
        const char* exact;
    } cases[] = {
        // A part-timer's leave: 155 h × 31 ÷ 38.75 = 124 h exactly.
        {"leave in hours", 155 * 60, number(310000), number(387500), 1, half, 124 * 60,
         "124時間0分"},
        // A flex-time frame: 40 h × 31 ÷ 7 = 177:08:34.2857...
        {"frame rounded half up", 2400, number(310000), number(70000), 1, half, 10629,
         "177時間8分34.29秒"},
        {"frame rounded down", 2400, number(310000), number(70000), 1, down, 10628,
         "177時間8分34.29秒"},
        {"frame rounded up", 2400, number(310000), number(70000), 1, up, 10629,
         "177時間8分34.29秒"},
        {"a month of working days", 465, number(200000), one, 1, down, 9300, "155時間0分"},
        {"the divisor's first term", 2325, number(520000), one, 1, down, 120900, "2015時間0分"},
        // A tenth of a day, 46.5 minutes, three ways.
        {"10% down", 465, percent(100000), one, 1, down, 46, "0時間46分30秒"},
        {"10% half up", 465, percent(100000), one, 1, half, 47, "0時間46分30秒"},
        {"10% up", 465, percent(100000), one, 1, up, 47, "0時間46分30秒"},
        // Overtime rounded as a total to the hour.
        {"60:29 to the hour", 3629, one, one, 60, half, 3600, "60時間29分"},
        {"60:30 to the hour", 3630, one, one, 60, half, 3660, "60時間30分"},
        {"a clock span up to the hour", 5, one, one, 60, up, 60, "0時間5分"},
        // By magnitude: a negative rounds to minus the rounded magnitude.
        {"-0:30 half up to the hour", -30, one, one, 60, half, -60, "-0時間30分"},
        {"-0:30 down to the hour", -30, one, one, 60, down, 0, "-0時間30分"},
        {"-46.5 half up", -465, percent(100000), one, 1, half, -47, "-0時間46分30秒"},
        {"-46.5 down", -465, percent(100000), one, 1, down, -46, "-0時間46分30秒"},
        {"a negative factor", 90, number(-10000), number(20000), 1, half, -45, "-0時間45分"},
        {"dividing by a negative", 90, one, number(-20000), 1, half, -45, "-0時間45分"},
        // Four decimal places are exact.
        {"four decimals", 10000, number(12345), one, 1, down, 12345, "205時間45分"},
        {"the smallest factor", 10000, number(1), one, 1, half, 1, "0時間1分"},
        {"100 percent", 465, percent(1000000), one, 1, down, 465, "7時間45分"},
        {"percent divisor", 30, one, percent(500000), 1, down, 60, "1時間0分"},
        {"an empty factor is 1", 157, one, one, 1, down, 157, "2時間37分"},
        // The register's limits are reached, not passed.
        {"the largest amount", INT_MAX, one, one, 1, half, INT_MAX, "35791394時間7分"},
        {"the smallest amount", INT_MIN, one, one, 1, up, INT_MIN, "-35791394時間8分"},
        {"the largest factor", 2, number(9999999999999), one, 1, down, 1999999999,
         "33333333時間19分59.99秒"},
        // Seconds that round up to a whole minute carry into it.
        {"seconds carried", 1, number(99990000), number(99990001), 1, half, 1, "0時間1分"},
    };
    for (const auto& c : cases) {
        const Scaling s{c.times, c.divide, c.unit, c.mode};
        const auto out = applyScaling(c.minutes, s);
        // The row's name is the only clue to which case failed, and EXPECT lets the remaining rows
        // run after a failure.
        EXPECT_EQ(out.result, c.result) << c.name;
        EXPECT_EQ(toUtf8(movrelta::exactDurationText(out)), c.exact) << c.name;
    }
}

// The range is checked on the final amount, after rounding as well as after scaling. INT_MAX
// itself fits, but rounding it up to a multiple of 1440 gives 2147484960, which doesn't. INT_MIN ×
// -1 is 2147483648, one past the top. In the last row the product of minutes and scaled factor is
// about 2.1e22, beyond 64 bits, and must still end in the range message rather than a wrapped
// result.
TEST(Scale, RefusedResultsChangeNothingAndSayWhy) {
    const Factor one{};
    const struct {
        const char* name;
        std::int32_t minutes;
        Scaling scaling;
        const char* message;
    } cases[] = {
        {"÷ 0", 60, {one, number(0), 1, half}, "0 で割ることはできません"},
        {"÷ 0%", 60, {one, percent(0), 1, half}, "0 で割ることはできません"},
        {"past the top",
         INT_MAX,
         {number(20000), one, 1, down},
         "計算の結果が扱える範囲（-2147483648〜2147483647 分）を超えます"},
        {"past the bottom",
         INT_MIN,
         {number(-10000), one, 1, down},
         "計算の結果が扱える範囲（-2147483648〜2147483647 分）を超えます"},
        {"rounded up past the top",
         INT_MAX,
         {one, one, 1440, up},
         "計算の結果が扱える範囲（-2147483648〜2147483647 分）を超えます"},
        {"the largest factors",
         INT_MAX,
         {number(9999999999999), percent(1), 1, down},
         "計算の結果が扱える範囲（-2147483648〜2147483647 分）を超えます"},
    };
    for (const auto& c : cases) {
        try {
            applyScaling(c.minutes, c.scaling);
            // Reached only when the call returns normally; without it a row that raised no error
            // would pass unnoticed.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const movrelta::Error& e) {
            EXPECT_EQ(toUtf8(e.message()), c.message) << c.name;
        }
    }
}

// Reading accepts several spellings, full-width digits and the U+2212 minus among them, and
// writing gives one plain form. At most nine integer digits and four decimals carry a value:
// 1.23450 passes because its fifth decimal is zero, 1.23456 doesn't. A blank field gives the
// default factor, written as 1.
TEST(Scale, FactorFields) {
    const struct {
        const char* text;
        std::optional<Factor> factor; // nullopt: refused
        // The normal form: no plus sign, a zero before a bare point, no padding zeros and no space
        // before the percent sign.
        const char* written;
    } cases[] = {
        {"31", number(310000), "31"},
        {"38.75", number(387500), "38.75"},
        {".5", number(5000), "0.5"},
        {"0.0001", number(1), "0.0001"},
        {"1.23450", number(12345), "1.2345"},
        {"-1", number(-10000), "-1"},
        {"−0.5", number(-5000), "-0.5"},
        {"+2", number(20000), "2"},
        {"10%", percent(100000), "10%"},
        {"100 %", percent(1000000), "100%"},
        {"１２．５％", percent(125000), "12.5%"},
        {"  7  ", number(70000), "7"},
        {"", Factor{}, "1"},
        {"　", Factor{}, "1"},
        {"999999999.9999", number(9999999999999), "999999999.9999"},
        {"0001", number(10000), "1"},
        {"1.23456", std::nullopt, ""},
        {"1000000000", std::nullopt, ""},
        {"abc", std::nullopt, ""},
        {"1..2", std::nullopt, ""},
        {"1e3", std::nullopt, ""},
        {"1,5", std::nullopt, ""},
        {".", std::nullopt, ""},
        {"-", std::nullopt, ""},
        {"%", std::nullopt, ""},
        {"5%%", std::nullopt, ""},
        {"1 2", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        if (!c.factor) {
            EXPECT_THROW(readFactor(fromUtf8(c.text)), movrelta::FactorError) << c.text;
            // A refused row has no factor, so the dereference below must not be reached.
            continue;
        }
        const Factor f = readFactor(fromUtf8(c.text));
        EXPECT_EQ(f, *c.factor) << c.text;
        EXPECT_EQ(toUtf8(movrelta::factorText(f)), c.written) << c.text;
    }
    // The table already requires both of these texts to throw; here the wording is compared, which
    // differs between too many decimals and something that is no number.
    try {
        readFactor(u"1.23456");
    } catch (const movrelta::Error& e) {
        EXPECT_EQ(toUtf8(e.message()), "'1.23456' は小数点以下が 4 桁を超えています");
    }
    try {
        readFactor(u"abc");
    } catch (const movrelta::Error& e) {
        EXPECT_EQ(toUtf8(e.message()), "'abc' は数として読めません");
    }
}

// A unit is a whole number from 1 to 1440, and a blank field means 1. The eleven-digit text
// doesn't fit in 32 bits and must be refused, not cut down to a value that happens to be in range.
TEST(Scale, UnitFields) {
    EXPECT_EQ(movrelta::readScaleUnit(u""), 1);
    EXPECT_EQ(movrelta::readScaleUnit(u" 60 "), 60);
    EXPECT_EQ(movrelta::readScaleUnit(u"１５"), 15);
    EXPECT_EQ(movrelta::readScaleUnit(u"1440"), 1440);
    for (const char* bad : {"0", "1441", "-15", "1.5", "x", "99999999999"}) {
        EXPECT_THROW(movrelta::readScaleUnit(fromUtf8(bad)), movrelta::ScaleUnitError) << bad;
    }
}

// Factors come first, in either order and at most one of each kind, then an optional unit and an
// optional mode. A missing unit is 1 and a missing mode is half up. The written form puts × before
// ÷, leaves out a unit of 1, and shows "× 1" only when there is no other factor.
TEST(Scale, ScalingTexts) {
    const Factor one{};
    const struct {
        const char* text;
        std::optional<Scaling> scaling; // nullopt: refused
        const char* written;
    } cases[] = {
        {"×31÷7 四捨五入", Scaling{number(310000), number(70000), 1, half}, "× 31 ÷ 7 四捨五入"},
        {"÷ 7 × 31", Scaling{number(310000), number(70000), 1, half}, "× 31 ÷ 7 四捨五入"},
        {"*31/38.75 切り捨て", Scaling{number(310000), number(387500), 1, down},
         "× 31 ÷ 38.75 切り捨て"},
        {"×10%切り上げ", Scaling{percent(100000), one, 1, up}, "× 10% 切り上げ"},
        {"× 100 % 切り捨て", Scaling{percent(1000000), one, 1, down}, "× 100% 切り捨て"},
        {"60分単位で四捨五入", Scaling{one, one, 60, half}, "× 1 60分単位で四捨五入"},
        {"÷7 60分", Scaling{one, number(70000), 60, half}, "÷ 7 60分単位で四捨五入"},
        {"×2 15 分 単位で 切り上げ", Scaling{number(20000), one, 15, up}, "× 2 15分単位で切り上げ"},
        {"＊２ ６０分切り捨て", Scaling{number(20000), one, 60, down}, "× 2 60分単位で切り捨て"},
        {"×-1", Scaling{number(-10000), one, 1, half}, "× -1 四捨五入"},
        {"", std::nullopt, ""},
        {"  ", std::nullopt, ""},
        {"×", std::nullopt, ""},
        {"×31×2", std::nullopt, ""},
        {"四捨五入 ×2", std::nullopt, ""},
        {"×31 丸め", std::nullopt, ""},
        {"×31 四捨五入 切り捨て", std::nullopt, ""},
        {"×31 60", std::nullopt, ""},
        {"31", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        if (!c.scaling) {
            EXPECT_THROW(readScaling(fromUtf8(c.text)), movrelta::ScalingTextError) << c.text;
            continue;
        }
        const Scaling s = readScaling(fromUtf8(c.text));
        EXPECT_EQ(s, *c.scaling) << c.text;
        const std::u16string written = movrelta::scalingText(s);
        EXPECT_EQ(toUtf8(written), c.written) << c.text;
        // The written form must read back to an equal scaling, so that storing the text loses
        // nothing.
        EXPECT_EQ(readScaling(written), s) << c.written;
    }
    // A readable text with a bad number says what is wrong with the number.
    EXPECT_THROW(readScaling(u"×1..2"), movrelta::FactorError);
    EXPECT_THROW(readScaling(u"×1.00001"), movrelta::FactorError);
    // The unit 0 is outside 1 to 1440, so the error is the unit's own type, not the one for an
    // unreadable text.
    EXPECT_THROW(readScaling(u"×2 0分 切り捨て"), movrelta::ScaleUnitError);
}
