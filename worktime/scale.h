// Arithmetic on an amount beyond adding and subtracting: multiplying and
// dividing it by decimal numbers or percentages, and rounding the outcome
// once, from the exact value. Everything is integer arithmetic on 128 bits:
// an amount of minutes times a factor of at most 13 significant digits,
// divided by another, never leaves that range, so no floating point and no
// rounding happens before the one the user chose.
//
// A scaling is written as a short text, "× 31 ÷ 38.75 四捨五入" or
// "÷ 7 60分単位で切り上げ": the terminal's escape, the tape's row and the
// tape's correction all read and write that one form.
#pragma once

#include "worktime/errors.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace movrelta {

// A decimal number with up to four decimal places, or a percentage of one:
// `scaled` is the number times 10^4 (38.75 is 387500; "10%" is 100000 with
// `percent`). Its magnitude stays below 10^13 (nine digits before the point).
struct Factor {
    static constexpr std::int64_t one = 10000;
    static constexpr int maxDecimals = 4;
    static constexpr int maxWholeDigits = 9;

    std::int64_t scaled = one;
    bool percent = false;

    // Exactly 1, written as 1: what an empty field stands for.
    bool isOne() const { return scaled == one && !percent; }

    friend bool operator==(const Factor&, const Factor&) = default;
};

// How the exact outcome becomes whole minutes (or whole units): by its
// magnitude, so -0:30 rounded half up to the hour is -1:00.
enum class ScaleRounding { down, halfUp, up };

struct Scaling {
    Factor times;
    Factor divide;
    // Round to a multiple of this many minutes (1: to the minute).
    std::int32_t unit = 1;
    ScaleRounding mode = ScaleRounding::halfUp;

    friend bool operator==(const Scaling&, const Scaling&) = default;
};

// A number that is not a factor: "'<text>' は数として読めません" and its
// kin for too many decimals and too many digits.
class FactorError : public Error {
public:
    using Error::Error;
};

// Division by a factor of 0.
class DivideByZeroError : public Error {
public:
    DivideByZeroError();
};

// The outcome does not fit the register's 32 bits; nothing is wrapped.
class ScaleRangeError : public Error {
public:
    ScaleRangeError();
};

// A rounding unit that is not a whole number of minutes from 1 up.
class ScaleUnitError : public Error {
public:
    explicit ScaleUnitError(std::u16string_view text);
};

// A text that is not a scaling at all.
class ScalingTextError : public Error {
public:
    explicit ScalingTextError(std::u16string_view text);
};

// Reads a factor field: "31", "38.75", ".5", "-1", "10%", "12.5 %", full-width
// digits and signs too; blanks around it are dropped, and an empty (or
// blank) field is 1. Throws FactorError.
Factor readFactor(std::u16string_view text);

// The factor as readFactor reads it back: "31", "38.75", "10%", "-0.5".
std::u16string factorText(const Factor& factor);

// Reads a rounding unit field: a whole number of minutes from 1 to 1440 in
// ASCII or full-width digits; empty is 1. Throws ScaleUnitError.
inline constexpr std::int32_t maxScaleUnit = 1440;
std::int32_t readScaleUnit(std::u16string_view text);

// "切り捨て", "四捨五入", "切り上げ" (rounding::names).
std::u16string scaleRoundingName(ScaleRounding mode);

// Wide enough for any amount times any two factors' digits.
__extension__ typedef __int128 Int128;

// The exact outcome of a scaling, before and after rounding.
struct ScaleOutcome {
    // The exact value is numerator / denominator minutes, denominator > 0.
    Int128 numerator = 0;
    Int128 denominator = 1;
    std::int32_t result = 0;
};

// minutes × times ÷ divide, rounded once as `scaling` says. Throws
// DivideByZeroError, or ScaleRangeError when the rounded value lies outside
// -2147483648 ... 2147483647.
ScaleOutcome applyScaling(std::int32_t minutes, const Scaling& scaling);

// The exact value in hours, minutes and seconds to two decimals, trailing
// zeros dropped, no seconds when they round to none:
// "177時間8分34.29秒", "0時間46分30秒", "-1時間0分".
std::u16string exactDurationText(const ScaleOutcome& outcome);

// Whole minutes as hours and minutes: "177時間9分", "-1時間0分".
std::u16string hoursMinutesText(std::int32_t minutes);

// The factors as the tape shows them: "× 31 ÷ 38.75", "÷ 7", "× 10%"; "× 1"
// when both are 1.
std::u16string factorsText(const Scaling& scaling);
// The rounding: "四捨五入", "60分単位で切り上げ".
std::u16string roundingText(const Scaling& scaling);
// Both: "× 31 ÷ 38.75 四捨五入", what readScaling reads back.
std::u16string scalingText(const Scaling& scaling);

// Reads a scaling: "×" (or "*") and a factor, "÷" (or "/") and a factor,
// each at most once and in either order, then optionally the rounding:
// a unit "60分" (optionally "60分単位で") and one of 切り捨て, 四捨五入,
// 切り上げ. Blanks may stand between any two parts; full-width forms are
// read too. What is left out: factor 1, unit 1, 四捨五入. Throws
// ScalingTextError for anything else, FactorError and ScaleUnitError for a
// bad number in an otherwise readable text.
inline constexpr std::size_t maxScalingText = 200;
Scaling readScaling(std::u16string_view text);

} // namespace movrelta
