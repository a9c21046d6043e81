/*
 * Holds the texts and rounding mode of the scaling dialog and turns them into a Scaling on demand.
 * The preview line and the final apply both go through scaling(), so they read the fields alike.
 * The preview works on the result captured at construction, while accepting scales the calculator
 * itself and then hands the changed settings to their owner.
 */
#include "ui/scaledialog.h"

#include "ui/settings.h"
#include "ui/texts.h"
#include "worktime/errors.h"
#include "worktime/forms.h"
#include "worktime/text.h"

#include <algorithm>

namespace movrelta::ui {

const std::array<ScaleFieldText, 3> scaleFields{{
    {ScaleField::times, "times", texts::scaleTimesLabel, {}},
    {ScaleField::divide, "divide", texts::scaleDivideLabel, texts::scaleFactorHint},
    {ScaleField::unit, "unit", texts::scaleUnitLabel, {}},
}};

ScaleDialogModel::ScaleDialogModel(std::int32_t result, std::int32_t dayMinutes,
                                   const UserSettings& settings)
    : mode(settings.scaleRounding), result_(result), dayMinutes_(dayMinutes) {
    // The number's characters are all ASCII, so each widens to one UTF-16 unit unchanged.
    const std::string digits = std::to_string(settings.scaleUnit);
    unit.assign(digits.begin(), digits.end());
}

ScaleDialogModel::ScaleDialogModel(SettingsOwner& settings)
    : ScaleDialogModel(settings.spoken().calculator().cvalue().value,
                       settings.spoken().calculator().dayMinutes(), settings.current()) {}

std::u16string& ScaleDialogModel::text(ScaleField field) {
    return field == ScaleField::times ? times : field == ScaleField::divide ? divide : unit;
}

const std::u16string& ScaleDialogModel::text(ScaleField field) const {
    return field == ScaleField::times ? times : field == ScaleField::divide ? divide : unit;
}

// A mode missing from modes gives modes.size(), an index that setModeIndex ignores.
int ScaleDialogModel::modeIndex() const {
    return static_cast<int>(std::find(modes.begin(), modes.end(), mode) - modes.begin());
}

void ScaleDialogModel::setModeIndex(int index) {
    if (index >= 0 && index < static_cast<int>(modes.size())) {
        mode = modes[static_cast<std::size_t>(index)];
    }
}

// Errors are not caught here: liveLine shows them as its text, apply passes them on.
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
    // The fields are read before anything changes, and the settings are written last, so a throw
    // here or in scale leaves them as they were.
    const Scaling chosen = scaling();
    calculator.scale(chosen);
    settings.scaleUnit = chosen.unit;
    settings.scaleRounding = chosen.mode;
}

void ScaleDialogModel::accept(SettingsOwner& settings, const std::function<void()>& close) const {
    // A copy takes the changes; the owner gets it in one call after the hold.
    UserSettings changed = settings.current();
    SpokenCalculator& spoken = settings.spoken();
    spoken.holdWhile([&] {
        apply(spoken.calculator(), changed);
        // Reached only when apply has not thrown, so a failed scaling does not close the dialog.
        close();
    });
    settings.apply(changed);
}

} // namespace movrelta::ui
