/*
 * Turns the dialog's typed fields into a Scaling and uses it in two ways: liveLine() works out the
 * outcome from the result given at construction, and apply() hands the scaling to the calculator.
 * Both read the fields afresh through scaling(), so an unreadable field throws there; liveLine()
 * shows that error as its text, while apply() lets it through.
 */
#include "ui/scaledialog.h"

#include "worktime/errors.h"
#include "worktime/forms.h"

namespace movrelta {

ScaleDialogModel::ScaleDialogModel(std::int32_t result, std::int32_t dayMinutes,
                                   const UserSettings& settings)
    : mode(settings.scaleRounding), result_(result), dayMinutes_(dayMinutes) {
    const std::string digits = std::to_string(settings.scaleUnit);
    unit.assign(digits.begin(), digits.end());
}

Scaling ScaleDialogModel::scaling() const {
    return Scaling{readFactor(times), readFactor(divide), readScaleUnit(unit), mode};
}

ScaleDialogModel::Line ScaleDialogModel::liveLine() const {
    try {
        const ScaleOutcome outcome = applyScaling(result_, scaling());
        return {exactDurationText(outcome) + u" → " + hoursMinutesText(outcome.result) + u"（" +
                    formatAmount(outcome.result, AmountForm::compact, dayMinutes_) + u"）",
                true};
    } catch (const Error& e) {
        return {e.message(), false};
    }
}

void ScaleDialogModel::apply(TCalculator& calculator, UserSettings& settings) const {
    const Scaling chosen = scaling();
    calculator.scale(chosen);
    // Reached only when neither scaling() nor scale() threw, so a refused scaling leaves the
    // remembered rounding as it was.
    settings.scaleUnit = chosen.unit;
    settings.scaleRounding = chosen.mode;
}

} // namespace movrelta
