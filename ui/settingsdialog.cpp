#include "ui/settingsdialog.h"

#include "ui/texts.h"

#include <algorithm>

namespace movrelta::ui {

// clang-format off
const std::array<SettingsFieldText, 6> settingsFields{{
    {SettingsField::dayHours, texts::settingsDayLabel, texts::settingsHoursUnit, texts::settingsDayHoursName, {}},
    {SettingsField::dayMinutes, {}, texts::settingsMinutesUnit, texts::settingsDayMinutesName, {}},
    {SettingsField::copyForm, texts::settingsCopyFormLabel, {}, texts::settingsCopyFormName, {}},
    {SettingsField::alwaysOnTop, texts::settingsAlwaysOnTop, {}, texts::settingsAlwaysOnTopName, {}},
    {SettingsField::keepTape, texts::settingsKeepTape, {}, texts::settingsKeepTapeName, texts::settingsKeepTapeTip},
    {SettingsField::speakResults, texts::settingsSpeakResults, {}, texts::settingsSpeakResultsName, texts::settingsSpeakResultsTip},
}};
// clang-format on

const SettingsFieldText& settingsField(SettingsField field) {
    return *std::find_if(settingsFields.begin(), settingsFields.end(),
                         [field](const SettingsFieldText& f) { return f.field == field; });
}

SettingsDialogModel::SettingsDialogModel(const UserSettings& shown, bool canKeepAbove)
    : copyForm(shown.copyForm), alwaysOnTop(shown.alwaysOnTop && canKeepAbove),
      keepTape(shown.keepTape), speakResults(shown.speakResults), shown_(shown),
      canKeepAbove_(canKeepAbove) {
    const DayLengthFields day = DayLengthFields::of(shown.dayMinutes);
    hours = day.hours;
    minutes = day.minutes;
}

std::string_view SettingsDialogModel::alwaysOnTopTooltip() const {
    return canKeepAbove_ ? std::string_view{} : texts::keepAboveRefused;
}

UserSettings SettingsDialogModel::chosen() const {
    UserSettings settings = shown_;
    settings.dayMinutes = DayLengthFields{hours, minutes}.dayMinutes();
    settings.copyForm = copyForm;
    if (canKeepAbove_) {
        settings.alwaysOnTop = alwaysOnTop;
    }
    settings.keepTape = keepTape;
    settings.speakResults = speakResults;
    return settings;
}

} // namespace movrelta::ui
