// Feeds arbitrary texts to the readers of 結果の計算 (a factor field, a unit
// field, a whole scaling as the terminal and the tape's correction write
// it) and what they read to the exact arithmetic: each reader reads or
// refuses with its own error, what is read is written back to the same
// value, and the arithmetic either refuses or gives a value in range that
// its exact text describes.
#include "worktime/scale.h"
#include "worktime/text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

void checkScaling(std::int32_t minutes, const movrelta::Scaling& scaling) {
    check(movrelta::readScaling(movrelta::scalingText(scaling)) == scaling);
    try {
        const movrelta::ScaleOutcome out = movrelta::applyScaling(minutes, scaling);
        check(out.denominator > 0);
        check(!movrelta::exactDurationText(out).empty());
        // Rounded once, by magnitude: never further from the exact value
        // than one unit.
        const movrelta::Int128 distance =
            out.numerator - movrelta::Int128{out.result} * out.denominator;
        const movrelta::Int128 limit = out.denominator * scaling.unit;
        check(distance < limit && distance > -limit);
    } catch (const movrelta::DivideByZeroError&) {
        check(scaling.divide.scaled == 0);
    } catch (const movrelta::ScaleRangeError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Layout: four bytes for an amount, one choosing the reader, then the
    // text (UTF-16LE).
    if (size < 5) {
        return 0;
    }
    const auto minutes = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
        static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24);
    std::u16string text;
    for (std::size_t pos = 5; pos + 1 < size; pos += 2) {
        text.push_back(static_cast<char16_t>(data[pos] | (data[pos + 1] << 8)));
    }
    try {
        switch (data[4] % 3) {
        case 0: {
            const movrelta::Factor factor = movrelta::readFactor(text);
            check(movrelta::readFactor(movrelta::factorText(factor)) == factor);
            checkScaling(minutes,
                         movrelta::Scaling{factor, factor, 1, movrelta::ScaleRounding::up});
            checkScaling(minutes, movrelta::Scaling{factor, {}, 60, movrelta::ScaleRounding::down});
            break;
        }
        case 1: {
            const std::int32_t unit = movrelta::readScaleUnit(text);
            check(unit >= 1 && unit <= movrelta::maxScaleUnit);
            break;
        }
        default:
            checkScaling(minutes, movrelta::readScaling(text));
            break;
        }
    } catch (const movrelta::FactorError&) {
    } catch (const movrelta::ScaleUnitError&) {
    } catch (const movrelta::ScalingTextError& e) {
        check(e.message().starts_with(u"'" + movrelta::quotedText(text) + u"'"));
    }
    return 0;
}
