#include "ui/scaledialog.h"

#include "ui/texts.h"
#include "worktime/errors.h"
#include "worktime/forms.h"
#include "worktime/text.h"

namespace movrelta::ui {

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
        return {exactDurationText(outcome) + fromUtf8(texts::scaleArrow) +
                    hoursMinutesText(outcome.result) + fromUtf8(texts::scalePartsOpen) +
                    formatAmount(outcome.result, AmountForm::compact, dayMinutes_) +
                    fromUtf8(texts::scalePartsClose),
                true};
    } catch (const Error& e) {
        return {e.message(), false};
    }
}

void ScaleDialogModel::apply(TCalculator& calculator, UserSettings& settings) const {
    const Scaling chosen = scaling();
    calculator.scale(chosen);
    settings.scaleUnit = chosen.unit;
    settings.scaleRounding = chosen.mode;
}

} // namespace movrelta::ui
