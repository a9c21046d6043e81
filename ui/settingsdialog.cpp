/*
 * Describes the settings dialog's fields in one table and holds their values in a model that works
 * on copies, so nothing takes effect until accept(). Controls read value(), range(), enabled() and
 * tooltip(), and report an edit through setValue(), which answers with the other fields to redraw.
 * chosen() then lays the fields over the settings the dialog opened on, and accept() hands both
 * sets to the SettingsOwner.
 */
#include "ui/settingsdialog.h"

#include "ui/commands.h"
#include "ui/texts.h"

#include <algorithm>

namespace movrelta::ui {

// clang-format off
const std::array<SettingsFieldText, 6> settingsFields{{
    {SettingsField::dayHours, "dayHours", SettingsFieldKind::number, texts::settingsDayLabel, texts::settingsHoursUnit, texts::settingsDayHoursName, {}},
    {SettingsField::dayMinutes, "dayMinutes", SettingsFieldKind::number, {}, texts::settingsMinutesUnit, texts::settingsDayMinutesName, {}},
    {SettingsField::copyForm, "copyForm", SettingsFieldKind::list, texts::settingsCopyFormLabel, {}, texts::settingsCopyFormName, {}},
    {SettingsField::alwaysOnTop, "alwaysOnTop", SettingsFieldKind::check, texts::settingsAlwaysOnTop, {}, texts::settingsAlwaysOnTopName, {}},
    {SettingsField::keepTape, "keepTape", SettingsFieldKind::check, texts::settingsKeepTape, {}, texts::settingsKeepTapeName, texts::settingsKeepTapeTip},
    {SettingsField::speakResults, "speakResults", SettingsFieldKind::check, texts::settingsSpeakResults, {}, texts::settingsSpeakResultsName, texts::settingsSpeakResultsTip},
}};
// clang-format on

const SettingsFieldText& settingsField(SettingsField field) {
    // The search result is dereferenced unchecked, so a new SettingsField must get its row in
    // settingsFields.
    return *std::find_if(settingsFields.begin(), settingsFields.end(),
                         [field](const SettingsFieldText& f) { return f.field == field; });
}

// Works byte by byte, which suits UTF-8 text because no byte of a multibyte character equals '&'.
// The key is a single byte, so the marked character has to be ASCII. "A&&B&C" gives the text
// "A&BC" and the key "C".
AccessKeyLabel accessKeyLabel(std::string_view label) {
    AccessKeyLabel out;
    for (std::size_t i = 0; i < label.size(); ++i) {
        // An & at the very end marks nothing and stays in the text.
        if (label[i] == '&' && i + 1 < label.size()) {
            ++i;
            // The first mark gives the key; later ones are taken out of the text but do not
            // replace it.
            if (label[i] != '&' && out.key.empty()) {
                out.key = std::string(1, label[i]);
            }
        }
        out.text.push_back(label[i]);
    }
    return out;
}

// Where keeping above is refused the box starts off whatever the kept value is; shown_ still holds
// that value for chosen(). refusal_ is only a view, so a reason passed in must outlive the model.
SettingsDialogModel::SettingsDialogModel(const UserSettings& shown, bool canKeepAbove,
                                         std::string_view keepAboveRefusal)
    : copyForm(shown.copyForm), alwaysOnTop(shown.alwaysOnTop && canKeepAbove),
      keepTape(shown.keepTape), speakResults(shown.speakResults), shown_(shown),
      canKeepAbove_(canKeepAbove),
      refusal_(keepAboveRefusal.empty() ? texts::keepAboveRefused : keepAboveRefusal) {
    const DayLengthFields day = DayLengthFields::of(shown.dayMinutes);
    hours = day.hours;
    minutes = day.minutes;
}

SettingsDialogModel::SettingsDialogModel(CommandHost& host)
    : SettingsDialogModel(host.settings().current(), host.canKeepAbove(), host.keepAboveRefusal()) {
}

std::vector<std::u16string> SettingsDialogModel::copyFormTitles() {
    std::vector<std::u16string> titles;
    for (const AmountForm form : copyForms) {
        titles.push_back(copyFormTitle(form));
    }
    return titles;
}

int SettingsDialogModel::value(SettingsField field) const {
    switch (field) {
    case SettingsField::dayHours:
        return hours;
    case SettingsField::dayMinutes:
        return minutes;
    case SettingsField::copyForm:
        // The list index is the form's position in copyForms, the inverse of what store() does
        // with it.
        return static_cast<int>(std::find(copyForms.begin(), copyForms.end(), copyForm) -
                                copyForms.begin());
    case SettingsField::alwaysOnTop:
        return alwaysOnTop ? 1 : 0;
    case SettingsField::keepTape:
        return keepTape ? 1 : 0;
    case SettingsField::speakResults:
        break;
    }
    return speakResults ? 1 : 0;
}

// Finds the affected fields by comparing every other field's value and range with a copy taken
// before the change. Going from 8 hours 30 minutes to 24 hours forces the minutes to 0 and their
// range to 0 to 0, so dayMinutes is returned; from 7 to 8 hours nothing else moves and the list is
// empty. The changed field itself is never listed, even when its value was clamped or refused, so
// a caller that needs the outcome reads value().
std::vector<SettingsField> SettingsDialogModel::setValue(SettingsField field, int value) {
    const SettingsDialogModel before = *this;
    store(field, value);
    std::vector<SettingsField> changed;
    for (const SettingsFieldText& other : settingsFields) {
        const Range now = range(other.field);
        const Range was = before.range(other.field);
        if (other.field != field && (this->value(other.field) != before.value(other.field) ||
                                     now.min != was.min || now.max != was.max)) {
            changed.push_back(other.field);
        }
    }
    return changed;
}

void SettingsDialogModel::store(SettingsField field, int value) {
    switch (field) {
    case SettingsField::dayHours:
        hours = std::clamp(value, minHours, maxHours);
        // Must follow the new hours, since minMinutes() and maxMinutes() read them: at 0 hours, 0
        // minutes is raised to the smallest day allowed.
        minutes = std::clamp(minutes, minMinutes(), maxMinutes());
        return;
    case SettingsField::dayMinutes:
        minutes = value;
        return;
    case SettingsField::copyForm:
        // An index outside the list, such as -1, leaves the form as it was.
        if (value >= 0 && value < static_cast<int>(copyForms.size())) {
            copyForm = copyForms[static_cast<std::size_t>(value)];
        }
        return;
    case SettingsField::alwaysOnTop:
        alwaysOnTop = canKeepAbove_ && value != 0;
        return;
    case SettingsField::keepTape:
        keepTape = value != 0;
        return;
    case SettingsField::speakResults:
        speakResults = value != 0;
        return;
    }
}

SettingsDialogModel::Range SettingsDialogModel::range(SettingsField field) const {
    switch (field) {
    case SettingsField::dayHours:
        return {minHours, maxHours};
    case SettingsField::dayMinutes:
        return {minMinutes(), maxMinutes()};
    case SettingsField::copyForm:
        return {0, static_cast<int>(copyForms.size()) - 1};
    default:
        // The check boxes, whose values are 0 and 1.
        return {0, 1};
    }
}

bool SettingsDialogModel::enabled(SettingsField field) const {
    return field != SettingsField::alwaysOnTop || canKeepAbove_;
}

std::string_view SettingsDialogModel::tooltip(SettingsField field) const {
    return enabled(field) ? settingsField(field).tooltip : refusal_;
}

UserSettings SettingsDialogModel::chosen() const {
    // Starting from shown_ carries along the settings that have no field here, such as the tape
    // window's place.
    UserSettings settings = shown_;
    settings.dayMinutes = DayLengthFields{hours, minutes}.dayMinutes();
    settings.copyForm = copyForm;
    // Where refused, the box is off only for display; copying it would switch off the kept
    // setting.
    if (canKeepAbove_) {
        settings.alwaysOnTop = alwaysOnTop;
    }
    settings.keepTape = keepTape;
    settings.speakResults = speakResults;
    return settings;
}

void SettingsDialogModel::accept(SettingsOwner& settings) const {
    settings.applyChosen(shown_, chosen());
}

} // namespace movrelta::ui
