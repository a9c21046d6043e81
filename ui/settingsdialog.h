// 設定: the dialog both windows draw over the user's settings. Its fields
// in tab order with their labels (access keys marked with &), the names a
// screen reader says and the tooltips; the ranges of the day-length fields
// (DayLengthFields, ui/settings.h); the copy forms in the list's order;
// keeping above where the desktop refuses it (the box off and disabled, the
// reason as its tooltip, the kept value untouched); and what OK chooses.
// The window only lays the fields out, copies their values in and out and
// applies chosen() through the settings (SettingsOwner::applyChosen).
#pragma once

#include "store/settings.h"
#include "ui/settings.h"

#include <array>
#include <string_view>

namespace movrelta::ui {

enum class SettingsField { dayHours, dayMinutes, copyForm, alwaysOnTop, keepTape, speakResults };

struct SettingsFieldText {
    SettingsField field;
    // The label before the field, or a check box's caption; empty for none.
    std::string_view label;
    // The unit after the field (時間, 分); empty for none.
    std::string_view unit;
    std::string_view accessibleName;
    std::string_view tooltip;
};

// The fields in tab order.
extern const std::array<SettingsFieldText, 6> settingsFields;
const SettingsFieldText& settingsField(SettingsField field);

class SettingsDialogModel {
public:
    // The dialog opened on `shown`, on a desktop that lets a window keep
    // itself above the others or not.
    SettingsDialogModel(const UserSettings& shown, bool canKeepAbove);

    // The fields as the user has them.
    int hours = 0;
    int minutes = 0;
    AmountForm copyForm = AmountForm::dhm;
    bool alwaysOnTop = false;
    bool keepTape = true;
    bool speakResults = true;

    // The hours field's range, and the minutes field's beside the hours.
    static constexpr int minHours = 0;
    static constexpr int maxHours = DayLengthFields::maxHours;
    int minMinutes() const { return DayLengthFields::minMinutes(hours); }
    int maxMinutes() const { return DayLengthFields::maxMinutes(hours); }

    // The copy forms in the list's order.
    static constexpr const std::array<AmountForm, 5>& copyForms = allAmountForms;

    // 常に手前に表示: off and disabled where the desktop refuses it, with
    // the reason as its tooltip (empty where it is allowed).
    bool alwaysOnTopEnabled() const { return canKeepAbove_; }
    std::string_view alwaysOnTopTooltip() const;

    // OK: the settings shown with the fields in their place; keeping above,
    // where refused, stays as it was.
    UserSettings chosen() const;

private:
    UserSettings shown_;
    bool canKeepAbove_;
};

} // namespace movrelta::ui
