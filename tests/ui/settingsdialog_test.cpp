// The settings dialog's model, whatever draws it.
#include "ui/settingsdialog.h"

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
    UserSettings shown;
    shown.alwaysOnTop = true;
    SettingsDialogModel refused(shown, false);
    EXPECT_FALSE(refused.alwaysOnTop);
    EXPECT_FALSE(refused.alwaysOnTopEnabled());
    EXPECT_EQ(
        refused.alwaysOnTopTooltip(),
        "このデスクトップ（Wayland）では、ウィンドウを常に手前に表示することが許可されていません");
    EXPECT_TRUE(refused.chosen().alwaysOnTop);

    SettingsDialogModel allowed(shown, true);
    EXPECT_TRUE(allowed.alwaysOnTop);
    EXPECT_TRUE(allowed.alwaysOnTopEnabled());
    EXPECT_TRUE(allowed.alwaysOnTopTooltip().empty());
    allowed.alwaysOnTop = false;
    EXPECT_FALSE(allowed.chosen().alwaysOnTop);
}

} // namespace
