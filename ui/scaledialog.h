// 結果の計算…: the dialog both windows draw over the result register. Its
// fields (掛ける, 割る, the rounding unit and mode), the line that shows as
// the user types what OK would do, and what OK applies: the window only
// lays the fields out, copies their texts in and shows liveLine().
//
// The dialog opens with the rounding last chosen (UserSettings) and empty
// factors; OK applies the scaling to the calculator (TCalculator::scale,
// which refuses ÷ 0 and a result outside 32 bits with the error box,
// changing nothing) and keeps the rounding for next time.
#pragma once

#include "calc/calculator.h"
#include "store/settings.h"
#include "worktime/scale.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace movrelta::ui {

class ScaleDialogModel {
public:
    ScaleDialogModel(std::int32_t result, std::int32_t dayMinutes, const UserSettings& settings);

    // The fields as the user has them.
    std::u16string times;
    std::u16string divide;
    std::u16string unit;
    ScaleRounding mode = ScaleRounding::halfUp;

    // The rounding modes in the order the dialog lists them.
    static constexpr std::array<ScaleRounding, 3> modes{ScaleRounding::down, ScaleRounding::halfUp,
                                                        ScaleRounding::up};

    // The line under the fields: the exact value, an arrow and the result
    // in hours and in the display's parts, 「177時間8分34.29秒 →
    // 177時間9分（22日6時39分）」; or, while the fields cannot be applied, why
    // not (the message OK would show).
    struct Line {
        std::u16string text;
        bool applicable = false;
    };
    Line liveLine() const;

    // What the fields say; throws the readers' errors.
    Scaling scaling() const;

    // OK: the scaling applied to `calculator`, then the rounding kept in
    // `settings`. Throws, changing neither, when the fields cannot be read
    // or the result cannot be reached.
    void apply(TCalculator& calculator, UserSettings& settings) const;

private:
    std::int32_t result_;
    std::int32_t dayMinutes_;
};

} // namespace movrelta::ui
