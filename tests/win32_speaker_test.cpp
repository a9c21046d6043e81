// What the Windows window tells the screen readers, and in which order: the
// platform's calls recorded by a fake.
#include "win32/speaker.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace movrelta::win32 {
namespace {

// Stands in for the platform. The questions are answered from plain fields, while each action is
// appended to one shared list as a word, the window's number and the sentence if there is one.
// Comparing that list therefore checks order and target together.
class RecordedCalls final : public AccessibilityCalls {
public:
    Window focusedControl() override { return focus; }
    bool uiaClientsListening() override { return listening; }
    bool screenReaderRunning() override { return reader; }
    void raiseUiaNotification(Window window, const std::u16string& sentence) override {
        calls.push_back(u"uia " + number(window) + u" " + sentence);
    }
    void annotateDescription(Window window, const std::u16string& sentence) override {
        calls.push_back(u"annotate " + number(window) + u" " + sentence);
    }
    void clearAnnotation(Window window) override { calls.push_back(u"clear " + number(window)); }
    void raiseDescriptionChange(Window window) override {
        calls.push_back(u"event " + number(window));
    }

    // Decimal digits are ASCII, so widening them one by one to UTF-16 keeps them intact: 7 becomes
    // u"7".
    static std::u16string number(Window window) {
        const std::string digits = std::to_string(window);
        return {digits.begin(), digits.end()};
    }

    // Zero stands for no focused control, and the speaker then falls back to the window it was
    // built with.
    Window focus = 0;
    bool listening = false;
    bool reader = false;
    std::vector<std::u16string> calls;
};

using Calls = std::vector<std::u16string>;

TEST(WindowsSpeaker, SaysNothingWhileNoReaderOrClientListens) {
    RecordedCalls platform;
    platform.focus = 7;
    TWindowsSpeaker speaker(platform, 1);
    speaker.say(u"結果 1日 0時間 0分");
    EXPECT_EQ(platform.calls, Calls{});
}

TEST(WindowsSpeaker, NotifiesUiAutomationAndAnnotatesTheFocusedControl) {
    RecordedCalls platform;
    platform.focus = 7;
    platform.listening = true;
    platform.reader = true;
    TWindowsSpeaker speaker(platform, 1);
    speaker.say(u"入力 2日");
    EXPECT_EQ(platform.calls, (Calls{u"uia 7 入力 2日", u"annotate 7 入力 2日", u"event 7"}));
}

// The flags change between two sentences of the same speaker, so it has to ask the platform again
// for each sentence rather than once when built.
TEST(WindowsSpeaker, EachListenerGetsOnlyItsOwnWay) {
    RecordedCalls platform;
    platform.focus = 7;
    platform.listening = true;
    TWindowsSpeaker speaker(platform, 1);
    speaker.say(u"a");
    platform.listening = false;
    platform.reader = true;
    speaker.say(u"b");
    EXPECT_EQ(platform.calls, (Calls{u"uia 7 a", u"annotate 7 b", u"event 7"}));
}

// With no focus, "a" goes to window 1. Once 7 has the focus, "b" first clears the description left
// on 1. "c" goes to the same control as "b", so nothing is cleared.
TEST(WindowsSpeaker, TheMainWindowSpeaksWithoutAFocusAndAnOldAnnotationGoes) {
    RecordedCalls platform;
    platform.reader = true;
    TWindowsSpeaker speaker(platform, 1);
    speaker.say(u"a");
    platform.focus = 7;
    speaker.say(u"b");
    speaker.say(u"c");
    EXPECT_EQ(platform.calls, (Calls{u"annotate 1 a", u"event 1", u"clear 1", u"annotate 7 b",
                                     u"event 7", u"annotate 7 c", u"event 7"}));
}

} // namespace
} // namespace movrelta::win32
