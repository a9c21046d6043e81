// The settings dialog's model, whatever draws it.
#include "ui/settingsdialog.h"
#include "worktime/text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using movrelta::AmountForm;
using movrelta::UserSettings;
using movrelta::ui::SettingsDialogModel;

// Both windows draw these: the labels with their access keys, the units,
// what a screen reader names each field and the tooltips, in tab order.
TEST(SettingsDialogModel, FieldsInTabOrderWithTheirTexts) {
    std::vector<std::string> texts;
    for (const movrelta::ui::SettingsFieldText& f : movrelta::ui::settingsFields) {
        texts.push_back(std::string(f.label) + "|" + std::string(f.unit) + "|" +
                        std::string(f.accessibleName) + "|" + std::string(f.tooltip));
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "1日の勤務時間(&D):|時間|1日の勤務時間（時間）|",
                  "|分|1日の勤務時間（分）|",
                  "既定のコピー形式(&F):||既定のコピー形式|",
                  "常に手前に表示(&T)||常に手前に表示|",
                  "テープを保存する(&S)||テープを保存する|テープを次に起動したときにも表示します",
                  "結果を読み上げる(&R)||結果を読み上げる|計算の結果をスクリーンリーダーに伝えます",
              }));
}

TEST(SettingsDialogModel, OpensOnTheSettingsAndChoosesWhatTheFieldsSay) {
    UserSettings shown;
    shown.dayMinutes = 480;
    shown.copyForm = AmountForm::hm;
    shown.keepTape = false;
    SettingsDialogModel model(shown, true);
    EXPECT_EQ(model.hours, 8);
    EXPECT_EQ(model.minutes, 0);
    EXPECT_EQ(model.copyForm, AmountForm::hm);
    EXPECT_FALSE(model.keepTape);
    EXPECT_TRUE(model.speakResults);
    EXPECT_EQ(model.chosen(), shown);

    model.hours = 7;
    model.minutes = 30;
    model.copyForm = AmountForm::minutes;
    model.alwaysOnTop = true;
    model.speakResults = false;
    UserSettings wanted = shown;
    wanted.dayMinutes = 450;
    wanted.copyForm = AmountForm::minutes;
    wanted.alwaysOnTop = true;
    wanted.speakResults = false;
    EXPECT_EQ(model.chosen(), wanted);
}

// The minutes field's range follows the hours; what is out of range is
// taken to the nearest day the fields allow.
TEST(SettingsDialogModel, TheDayStaysInRange) {
    SettingsDialogModel model(UserSettings{}, true);
    EXPECT_EQ(SettingsDialogModel::maxHours, 24);
    model.hours = 24;
    EXPECT_EQ(model.maxMinutes(), 0);
    model.minutes = 30;
    EXPECT_EQ(model.chosen().dayMinutes, 1440);
    model.hours = 0;
    EXPECT_EQ(model.minMinutes(), 1);
    model.minutes = 0;
    EXPECT_EQ(model.chosen().dayMinutes, 1);
}

// Where the desktop refuses keeping above, the box shows off and disabled
// with the reason, and the value kept for another desktop stays.
TEST(SettingsDialogModel, KeepingAboveRefusedKeepsItsValue) {
    using movrelta::ui::SettingsField;
    UserSettings shown;
    shown.alwaysOnTop = true;
    SettingsDialogModel refused(shown, false);
    EXPECT_FALSE(refused.alwaysOnTop);
    EXPECT_FALSE(refused.enabled(SettingsField::alwaysOnTop));
    EXPECT_EQ(
        refused.tooltip(SettingsField::alwaysOnTop),
        "このデスクトップ（Wayland）では、ウィンドウを常に手前に表示することが許可されていません");
    refused.setValue(SettingsField::alwaysOnTop, 1);
    EXPECT_EQ(refused.value(SettingsField::alwaysOnTop), 0);
    EXPECT_TRUE(refused.chosen().alwaysOnTop);
    // A page gives its own reason.
    const SettingsDialogModel page(shown, false, "in a browser");
    EXPECT_EQ(page.tooltip(SettingsField::alwaysOnTop), "in a browser");
    EXPECT_EQ(page.tooltip(SettingsField::keepTape), "テープを次に起動したときにも表示します");

    SettingsDialogModel allowed(shown, true);
    EXPECT_TRUE(allowed.alwaysOnTop);
    EXPECT_TRUE(allowed.enabled(SettingsField::alwaysOnTop));
    EXPECT_TRUE(allowed.tooltip(SettingsField::alwaysOnTop).empty());
    allowed.setValue(SettingsField::alwaysOnTop, 0);
    EXPECT_FALSE(allowed.chosen().alwaysOnTop);
}

// Every front end reads and writes the fields through their values: the
// numbers, the list's index, the boxes' 1 or 0, with the ranges the
// controls take; the minutes follow the hours into their range.
TEST(SettingsDialogModel, FieldsByTheirValuesAndRanges) {
    using movrelta::ui::SettingsField;
    using movrelta::ui::SettingsFieldKind;
    std::vector<std::string> names;
    for (const movrelta::ui::SettingsFieldText& f : movrelta::ui::settingsFields) {
        names.push_back(std::string(f.name) + ":" + std::to_string(static_cast<int>(f.kind)));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"dayHours:0", "dayMinutes:0", "copyForm:1",
                                               "alwaysOnTop:2", "keepTape:2", "speakResults:2"}));

    UserSettings shown;
    shown.copyForm = AmountForm::hm;
    SettingsDialogModel model(shown, true);
    EXPECT_EQ(model.value(SettingsField::dayHours), 7);
    EXPECT_EQ(model.value(SettingsField::dayMinutes), 45);
    EXPECT_EQ(model.value(SettingsField::copyForm), 3);
    EXPECT_EQ(model.value(SettingsField::speakResults), 1);
    EXPECT_EQ(SettingsDialogModel::copyFormTitles().size(), 5U);
    EXPECT_EQ(movrelta::toUtf8(SettingsDialogModel::copyFormTitles()[3]), "時:分（10:15）");

    const struct {
        const char* name;
        int hours;
        int minutesBefore;
        int hoursAfter;
        int minutesAfter;
        int minMinutes;
        int maxMinutes;
    } cases[] = {
        {"24 hours leave no minutes", 24, 45, 24, 0, 0, 0},
        {"no hours leave at least a minute", 0, 0, 0, 1, 1, 59},
        {"past 24 taken to 24", 30, 10, 24, 0, 0, 0},
        {"below 0 taken to 0", -3, 5, 0, 5, 1, 59},
        {"within the day nothing moves", 8, 30, 8, 30, 0, 59},
    };
    for (const auto& c : cases) {
        SettingsDialogModel m(shown, true);
        m.setValue(SettingsField::dayMinutes, c.minutesBefore);
        m.setValue(SettingsField::dayHours, c.hours);
        EXPECT_EQ(m.value(SettingsField::dayHours), c.hoursAfter) << c.name;
        EXPECT_EQ(m.value(SettingsField::dayMinutes), c.minutesAfter) << c.name;
        EXPECT_EQ(m.range(SettingsField::dayMinutes).min, c.minMinutes) << c.name;
        EXPECT_EQ(m.range(SettingsField::dayMinutes).max, c.maxMinutes) << c.name;
    }
    EXPECT_EQ(model.range(SettingsField::dayHours).max, 24);
    EXPECT_EQ(model.range(SettingsField::copyForm).max, 4);

    // What the dialog shows anew after a change: the minutes after the
    // hours moved their value or range, nothing after a change that moved
    // neither, nor after any other field.
    using Fields = std::vector<SettingsField>;
    SettingsDialogModel day(shown, true);
    day.setValue(SettingsField::dayHours, 8);
    day.setValue(SettingsField::dayMinutes, 30);
    EXPECT_EQ(day.setValue(SettingsField::dayHours, 24), Fields{SettingsField::dayMinutes});
    EXPECT_EQ(day.setValue(SettingsField::dayHours, 0), Fields{SettingsField::dayMinutes});
    EXPECT_EQ(day.setValue(SettingsField::dayHours, 7), Fields{SettingsField::dayMinutes});
    EXPECT_EQ(day.setValue(SettingsField::dayHours, 8), Fields{});
    EXPECT_EQ(day.setValue(SettingsField::dayMinutes, 45), Fields{});
    EXPECT_EQ(day.setValue(SettingsField::keepTape, 0), Fields{});

    model.setValue(SettingsField::copyForm, 4);
    model.setValue(SettingsField::copyForm, 5);
    model.setValue(SettingsField::copyForm, -1);
    EXPECT_EQ(model.chosen().copyForm, SettingsDialogModel::copyForms[4]);
    model.setValue(SettingsField::keepTape, 0);
    EXPECT_FALSE(model.chosen().keepTape);
}

TEST(AccessKeyLabel, TheMarkOutAndTheKey) {
    const struct {
        const char* label;
        const char* text;
        const char* key;
    } cases[] = {
        {"1日の勤務時間(&D):", "1日の勤務時間(D):", "D"},
        {"&Copy", "Copy", "C"},
        {"Salt && pepper", "Salt & pepper", ""},
        {"&A and &B", "A and B", "A"},
        {"no mark", "no mark", ""},
        {"ends in &", "ends in &", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const movrelta::ui::AccessKeyLabel label = movrelta::ui::accessKeyLabel(c.label);
        EXPECT_EQ(label.text, c.text) << c.label;
        EXPECT_EQ(label.key, c.key) << c.label;
    }
}

} // namespace
