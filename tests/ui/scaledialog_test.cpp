/*
 * Checks the model behind the scaling dialog, with no window drawn. The model is built from a
 * result in minutes, a day length and the user's settings; the tests then write its text fields
 * and rounding mode directly, as a front end would. The live line turns bad input into a sentence
 * and a flag, while applying the same kind of input to a calculator throws. Settings passed from
 * one model to the next carry the rounding.
 */
#include "calc/stateview.h"
#include "ui/scaledialog.h"
#include "worktime/text.h"

#include <gtest/gtest.h>
#include <string>

using movrelta::ScaleRounding;
using movrelta::toUtf8;
using movrelta::UserSettings;
using movrelta::ui::ScaleDialogModel;

TEST(ScaleDialog, TheLiveLineFollowsTheFields) {
    // Left of the arrow is the exact product, right of it the rounded one. 2400 × 31 / 7 is
    // 10628.57 minutes, so 177 hours 8 minutes 34.29 seconds; halfUp makes it 10629, which is 22
    // days of 465 minutes plus 399 minutes. An empty factor counts as 1.
    const struct {
        const char* name;
        std::int32_t result;
        const char16_t* times;
        const char16_t* divide;
        const char16_t* unit;
        ScaleRounding mode;
        const char* line;
        bool applicable;
    } cases[] = {
        {"a flex-time frame", 2400, u"31", u"7", u"1", ScaleRounding::halfUp,
         "177時間8分34.29秒 → 177時間9分（22日6時39分）", true},
        {"rounded down", 2400, u"31", u"7", u"", ScaleRounding::down,
         "177時間8分34.29秒 → 177時間8分（22日6時38分）", true},
        {"to the hour", 3630, u"", u"", u"60", ScaleRounding::halfUp,
         "60時間30分 → 61時間0分（7日6時45分）", true},
        {"a percentage", 465, u"１０％", u"", u"1", ScaleRounding::up,
         "0時間46分30秒 → 0時間47分（0日0時47分）", true},
        {"÷ 0", 60, u"", u"0", u"1", ScaleRounding::halfUp, "0 で割ることはできません", false},
        {"an unreadable factor", 60, u"abc", u"", u"1", ScaleRounding::halfUp,
         "'abc' は数として読めません", false},
        {"a bad unit", 60, u"", u"", u"0", ScaleRounding::halfUp,
         "'0' は丸めの単位として使えません（1〜1440 分）", false},
        {"past 32 bits", 2147483647, u"2", u"", u"1", ScaleRounding::halfUp,
         "計算の結果が扱える範囲（-2147483648〜2147483647 分）を超えます", false},
    };
    for (const auto& c : cases) {
        ScaleDialogModel model(c.result, 465, UserSettings{});
        model.times = c.times;
        model.divide = c.divide;
        model.unit = c.unit;
        model.mode = c.mode;
        const auto line = model.liveLine();
        EXPECT_EQ(toUtf8(line.text), c.line) << c.name;
        EXPECT_EQ(line.applicable, c.applicable) << c.name;
    }
}

TEST(ScaleDialog, OpensWithTheLastRoundingAndKeepsWhatOkApplied) {
    UserSettings settings;
    ScaleDialogModel first(0, 465, settings);
    EXPECT_EQ(first.unit, u"1");
    EXPECT_EQ(first.mode, ScaleRounding::halfUp);
    EXPECT_TRUE(first.times.empty() && first.divide.empty());

    movrelta::StateView view;
    movrelta::TCalculator calc(view, false);
    calc.recall(2400);
    calc.keyproc(u'=');
    ScaleDialogModel model(calc.cvalue().value, calc.dayMinutes(), settings);
    model.times = u"31";
    model.divide = u"7";
    model.unit = u"60";
    model.mode = ScaleRounding::down;
    // 10628.57 minutes rounded down to a multiple of 60 is 177 hours, 10620 minutes.
    model.apply(calc, settings);
    EXPECT_EQ(calc.cvalue().value, 10620);
    EXPECT_EQ(toUtf8(view.result), "  22日   6時  30分  ");
    EXPECT_EQ(settings.scaleUnit, 60);
    EXPECT_EQ(settings.scaleRounding, ScaleRounding::down);

    // A refused OK keeps the result and the settings.
    model.divide = u"0";
    EXPECT_THROW(model.apply(calc, settings), movrelta::DivideByZeroError);
    model.divide = u"7";
    model.unit = u"15";
    // 10620 × 9999999 / 7 is about 15 billion, past 32 bits. The unit now differs from the kept
    // 60, so a setting stored before the range check would show below.
    model.times = u"9999999";
    EXPECT_THROW(model.apply(calc, settings), movrelta::ScaleRangeError);
    EXPECT_EQ(calc.cvalue().value, 10620);
    EXPECT_EQ(settings.scaleUnit, 60);

    const ScaleDialogModel again(calc.cvalue().value, 465, settings);
    EXPECT_EQ(again.unit, u"60");
    EXPECT_EQ(again.mode, ScaleRounding::down);
}

// Every front end draws these fields in this order, the note under 割る,
// and chooses a mode by its place.
TEST(ScaleDialog, FieldsAndModesByTheirPlaces) {
    // Joined into one string, so that a single comparison covers order, names, labels and notes.
    std::string fields;
    for (const movrelta::ui::ScaleFieldText& f : movrelta::ui::scaleFields) {
        fields +=
            std::string(f.name) + "|" + std::string(f.label) + "|" + std::string(f.note) + ";";
    }
    EXPECT_EQ(fields, "times|掛ける:|;divide|割る:|空欄は 1。小数は 4 桁まで、10% も可;"
                      "unit|丸めの単位（分）:|;");

    UserSettings settings;
    settings.scaleRounding = ScaleRounding::up;
    ScaleDialogModel model(60, 465, settings);
    EXPECT_EQ(model.modeIndex(), 2);
    model.setModeIndex(0);
    EXPECT_EQ(model.mode, ScaleRounding::down);
    // Neither 3 nor -1 is a mode's place; after both, the mode is still the one index 0 chose.
    model.setModeIndex(3);
    model.setModeIndex(-1);
    EXPECT_EQ(model.mode, ScaleRounding::down);
    // text() gives access to the field itself, so assigning through it changes the model.
    model.text(movrelta::ui::ScaleField::divide) = u"4";
    EXPECT_EQ(model.divide, u"4");
    EXPECT_EQ(model.text(movrelta::ui::ScaleField::unit), u"1");
}
