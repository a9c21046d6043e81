// What a screen reader is told after each key: the sentences, and which
// keys say something at all.
#include "calc/stateview.h"
#include "store/tapekeeper.h"
#include "tests/support/tempdir.h"
#include "ui/speech.h"
#include "worktime/errors.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace movrelta {
namespace {

using test_support::TempDir;

TEST(SpokenAmount, SaysDaysOnlyWhenThereAreAnyAndHoursAsJikan) {
    struct Case {
        std::int64_t minutes;
        std::int32_t dayMinutes;
        std::u16string said;
    };
    const Case cases[] = {
        {3435, 465, u"7日 3時間 0分"},
        {-120, 465, u"マイナス 2時間 0分"},
        {0, 465, u"0時間 0分"},
        {464, 465, u"7時間 44分"},
        {465, 465, u"1日 0時間 0分"},
        {-466, 465, u"マイナス 1日 0時間 1分"},
        {480, 480, u"1日 0時間 0分"},
        {480, 465, u"1日 0時間 15分"},
        {INT_MAX, 465, u"4618244日 3時間 7分"},
        {INT_MIN, 465, u"マイナス 4618244日 3時間 8分"},
        {2000, 1, u"2000日 0時間 0分"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::spokenAmount(c.minutes, c.dayMinutes), c.said) << c.minutes;
    }
}

class Recorder final : public ui::Speaker {
public:
    void say(const std::u16string& sentence) override { said.push_back(sentence); }
    std::vector<std::u16string> said;
};

// Keys as the window sends them: 'D', 'H' and 'N' stand for the day, hour
// and minute buttons.
std::vector<std::u16string> spoken(std::u16string_view keys, bool rpn = false,
                                   std::int32_t dayMinutes = 465) {
    StateView view;
    ui::SpokenCalculator spoken(view, rpn);
    spoken.calculator().setDayMinutes(dayMinutes);
    Recorder recorder;
    spoken.setSpeaker(&recorder);
    for (const char16_t key : keys) {
        try {
            switch (key) {
            case u'D':
                spoken.partkey(0);
                break;
            case u'H':
                spoken.partkey(1);
                break;
            case u'N':
                spoken.partkey(2);
                break;
            default:
                spoken.keyproc(key);
                break;
            }
        } catch (const Error&) {
            recorder.said.push_back(u"(error)");
        }
    }
    return recorder.said;
}

using Said = std::vector<std::u16string>;

TEST(SpokenCalculator, SaysTheResultAfterEachStepAndTheEntryAsStored) {
    EXPECT_EQ(spoken(u"2.3.+"), (Said{u"入力 2日", u"入力 2日 3時間",
                                      u"結果 2日 3時間 0分。切り上げに変わりました"}));
    // The change of rounding mode is said once.
    EXPECT_EQ(spoken(u"1.+2.="), (Said{u"入力 1日", u"結果 1日 0時間 0分。切り上げに変わりました",
                                       u"入力 2日", u"結果 3日 0時間 0分"}));
    EXPECT_EQ(spoken(u"..37.\r"), (Said{u"入力 0日", u"入力 0日 0時間", u"入力 0日 0時間 37分",
                                        u"結果 0時間 30分。切り上げに変わりました"}));
    EXPECT_EQ(spoken(u"2H-3H="), (Said{u"入力 0日 2時間", u"結果 2時間 0分。切り上げに変わりました",
                                       u"入力 0日 3時間", u"結果 マイナス 1時間 0分"}));
    EXPECT_EQ(spoken(u"45N7D"), (Said{u"入力 0日 0時間 45分", u"入力 7日"}));
}

TEST(SpokenCalculator, SaysNothingForDigitsBackspaceAndClearEntry) {
    // An exception would show as (error), so an empty list also means that no key failed.
    EXPECT_EQ(spoken(u"123\b4c"), Said{});
    EXPECT_EQ(spoken(u"*/%x\x1b"), Said{});
}

TEST(SpokenCalculator, MemoryAllClearAndRecall) {
    EXPECT_EQ(spoken(u"3.+m"), (Said{u"入力 3日", u"結果 3日 0時間 0分。切り上げに変わりました",
                                     u"メモリー 3日 0時間 0分"}));
    EXPECT_EQ(spoken(u"m"), (Said{u"メモリー クリア"}));
    EXPECT_EQ(spoken(u"3.+ma r"),
              (Said{u"入力 3日", u"結果 3日 0時間 0分。切り上げに変わりました",
                    u"メモリー 3日 0時間 0分", u"結果 0時間 0分", u"入力 3日 0時間 0分"}));
}

TEST(SpokenCalculator, FollowsTheDayLengthAndTheInputMode) {
    EXPECT_EQ(spoken(u"9..+", false, 480), (Said{u"入力 9日", u"入力 9日 0時間",
                                                 u"結果 9日 0時間 0分。切り上げに変わりました"}));
    // RPN: = loads the entry into the result.
    EXPECT_EQ(spoken(u"1.=2.-", true),
              (Said{u"入力 1日", u"結果 1日 0時間 0分。切り上げに変わりました", u"入力 2日",
                    u"結果 マイナス 1日 0時間 0分"}));
}

TEST(SpokenCalculator, AFailedKeySaysNothing) {
    // A part too large for an integer fails at its separator.
    EXPECT_EQ(spoken(u"99999999999."), (Said{u"(error)"}));
}

TEST(SpokenCalculator, WithoutASpeakerTheKeysRunAsAlways) {
    StateView view;
    ui::SpokenCalculator spoken(view, false);
    for (const char16_t key : std::u16string_view(u"2.3.+5.=")) {
        spoken.keyproc(key);
    }
    EXPECT_FALSE(spoken.speaking());
    EXPECT_EQ(view.result, u"   7日   3時   0分  ");
}

// Whatever replaces the result or fills the entry outside a key is said
// too, each change once: a paste, 結果の計算, the tape's corrections and
// 呼び出し. A new day length only shows the same amounts otherwise.
TEST(SpokenCalculator, SaysEveryChangeOfTheDisplaysWhateverMadeIt) {
    struct Case {
        const char* name;
        void (*change)(ui::SpokenCalculator& spoken, TapeKeeper& tape);
        Said said;
    };
    const Case cases[] = {
        {"paste",
         [](ui::SpokenCalculator& s, TapeKeeper&) { s.calculator().recall(100); },
         {u"入力 1時間 40分"}},
        {"scaling",
         [](ui::SpokenCalculator& s, TapeKeeper&) {
             s.calculator().scale(
                 Scaling{{3 * Factor::one}, {2 * Factor::one}, 1, ScaleRounding::down});
         },
         {u"結果 3日 0時間 0分"}},
        {"tape correction",
         [](ui::SpokenCalculator&, TapeKeeper& t) { t.correct(0, u"1時"); },
         {u"結果 1時間 0分"}},
        {"tape deletion",
         [](ui::SpokenCalculator&, TapeKeeper& t) { t.removeRow(1); },
         {u"結果 2日 0時間 0分"}},
        {"tape recall",
         [](ui::SpokenCalculator&, TapeKeeper& t) { t.recall(0); },
         {u"入力 2日 0時間 0分"}},
        {"day length", [](ui::SpokenCalculator& s, TapeKeeper&) { s.setDayMinutes(480); }, {}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        StateView view;
        ui::SpokenCalculator spoken(view, false);
        TapeKeeper tape(dir.path());
        tape.useSaving(false);
        tape.setCalculator(&spoken.calculator());
        spoken.calculator().setTapeObserver(&tape.list());
        Recorder recorder;
        spoken.setSpeaker(&recorder);
        // 2日 + 0日 = 2日, the calculation still running.
        for (const char16_t key : std::u16string_view(u"2.+0.+")) {
            spoken.keyproc(key);
        }
        recorder.said.clear();
        c.change(spoken, tape);
        EXPECT_EQ(recorder.said, c.said) << c.name;
    }
}

// While a dialog is open, what it changes is said once it has returned;
// the setting off, nothing is said at all.
TEST(SpokenCalculator, HoldsWhatADialogChangesAndFollowsTheSetting) {
    StateView view;
    ui::SpokenCalculator spoken(view, false);
    Recorder recorder;
    spoken.setSpeaker(&recorder);
    spoken.holdWhile([&] {
        spoken.calculator().recall(60);
        spoken.calculator().setResult(930);
        EXPECT_TRUE(recorder.said.empty());
    });
    EXPECT_EQ(recorder.said, Said{u"結果 2日 0時間 0分"});
    EXPECT_EQ(view.result, u"   2日   0時   0分  ");
    spoken.setEnabled(false);
    spoken.calculator().setResult(0);
    spoken.holdWhile([&] { spoken.calculator().recall(60); });
    EXPECT_EQ(recorder.said.size(), 1u);
}

} // namespace
} // namespace movrelta
