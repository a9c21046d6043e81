// 設定: the dialog every front end draws over the user's settings. Its
// fields in tab order with their names, kinds, labels (access keys marked
// with &), units, the names a screen reader says and the tooltips; each
// field's value and range as the dialog holds them (the minutes field's
// range follows the hours, ui/settings.h's DayLengthFields); the copy
// forms in the list's order; keeping above where the desktop refuses it
// (the box off and disabled, the reason as its tooltip, the kept value
// untouched); and what OK chooses. A front end only lays the fields out,
// copies their values in and out and applies chosen() through the
// settings (SettingsOwner::applyChosen).
#pragma once

#include "store/settings.h"
#include "ui/settings.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace movrelta::ui {

class CommandHost;

enum class SettingsField { dayHours, dayMinutes, copyForm, alwaysOnTop, keepTape, speakResults };

// What a field is drawn as: a number with arrows, a list, a check box.
enum class SettingsFieldKind { number, list, check };

struct SettingsFieldText {
    SettingsField field;
    // The control's name (the window's object name, the page's element id).
    std::string_view name;
    SettingsFieldKind kind;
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

// A label as a toolkit without access-key marks shows it: the text with
// its & taken out ("&&" is one &), and the key the & marked, upper case
// as written ("1日の勤務時間(&D):" → "1日の勤務時間(D):", "D"); no key: empty.
struct AccessKeyLabel {
    std::string text;
    std::string key;
};
AccessKeyLabel accessKeyLabel(std::string_view label);

class SettingsDialogModel {
public:
    // The dialog opened on `shown`, on a desktop that lets a window keep
    // itself above the others or not (and why not, where it is not the
    // desktop that refuses, a web page; empty: the desktop's reason).
    SettingsDialogModel(const UserSettings& shown, bool canKeepAbove,
                        std::string_view keepAboveRefusal = {});
    // Opened on the settings of `host`, on its desktop.
    explicit SettingsDialogModel(CommandHost& host);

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

    // The copy forms in the list's order, and their titles as the list
    // shows them ("時:分（10:15）").
    static constexpr const std::array<AmountForm, 5>& copyForms = allAmountForms;
    static std::vector<std::u16string> copyFormTitles();

    // A field's value as its control holds it: a number field's number,
    // the list's index, a check box's 1 or 0.
    int value(SettingsField field) const;
    // The user changed a field: the hours are taken into their range and
    // the minutes into the range beside them; a list index out of range
    // and keeping above where refused change nothing. Returns the other
    // fields whose value or range this changed (the minutes after the
    // hours), in settingsFields' order: the dialog shows them anew.
    std::vector<SettingsField> setValue(SettingsField field, int value);
    struct Range {
        int min = 0;
        int max = 0;
    };
    Range range(SettingsField field) const;

    // Whether the field can be changed (常に手前に表示 cannot where the
    // desktop refuses it), and its tooltip then (the reason it cannot).
    bool enabled(SettingsField field) const;
    std::string_view tooltip(SettingsField field) const;

    // OK: the settings shown with the fields in their place; keeping above,
    // where refused, stays as it was.
    UserSettings chosen() const;
    // OK on the session: what was changed in the dialog takes effect and
    // is kept (SettingsOwner::applyChosen, which throws when it cannot be
    // kept).
    void accept(SettingsOwner& settings) const;

private:
    // setValue's change itself.
    void store(SettingsField field, int value);

    UserSettings shown_;
    bool canKeepAbove_;
    std::string_view refusal_;
};

} // namespace movrelta::ui
