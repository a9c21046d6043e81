// 結果の計算…: the dialog every front end draws over the result register.
// Its fields (掛ける, 割る, the rounding unit) with their names, labels and
// the note under one, the rounding modes in their order, the line that
// shows as the user types what OK would do, and what OK does: a front end
// only lays the fields out, copies their texts in and shows liveLine().
//
// The dialog opens with the rounding last chosen (UserSettings) and empty
// factors; OK applies the scaling to the calculator (TCalculator::scale,
// which refuses ÷ 0 and a result outside 32 bits with the error box,
// changing nothing), closes the dialog, says the new result and keeps the
// rounding for next time.
#pragma once

#include "calc/calculator.h"
#include "store/settings.h"
#include "worktime/scale.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace movrelta::ui {

class SettingsOwner;

enum class ScaleField { times, divide, unit };

struct ScaleFieldText {
    ScaleField field;
    // The control's name (the window's object name, the page's element id).
    std::string_view name;
    // The label before the field, also its name for a screen reader.
    std::string_view label;
    // A line under the field; empty for none.
    std::string_view note;
};

// The text fields in tab order; the rounding modes follow them.
extern const std::array<ScaleFieldText, 3> scaleFields;

class ScaleDialogModel {
public:
    ScaleDialogModel(std::int32_t result, std::int32_t dayMinutes, const UserSettings& settings);
    // Over the result of the calculator `settings` apply to.
    explicit ScaleDialogModel(SettingsOwner& settings);

    // The fields as the user has them.
    std::u16string times;
    std::u16string divide;
    std::u16string unit;
    ScaleRounding mode = ScaleRounding::halfUp;

    // The rounding modes in the order the dialog lists them.
    static constexpr std::array<ScaleRounding, 3> modes{ScaleRounding::down, ScaleRounding::halfUp,
                                                        ScaleRounding::up};

    // A text field as the user has it.
    std::u16string& text(ScaleField field);
    const std::u16string& text(ScaleField field) const;
    // The selected mode's place in `modes`; choosing one by its place (one
    // out of range changes nothing).
    int modeIndex() const;
    void setModeIndex(int index);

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

    // OK on the session: the scaling applied to the calculator `settings`
    // apply to, then `close` (the dialog closes), then the new result said,
    // then the rounding kept (SettingsOwner::apply). Throws before `close`,
    // changing nothing, as apply() does; a rounding that cannot be kept is
    // reported once the dialog has closed, the scaling done.
    void accept(SettingsOwner& settings, const std::function<void()>& close) const;

private:
    std::int32_t result_;
    std::int32_t dayMinutes_;
};

} // namespace movrelta::ui
