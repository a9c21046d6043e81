/*
 * Drives movrelta::TCalculator with typed keys and checks what reaches its displays, its own state
 * and an attached tape. The fixture owns a RecordingView in place of the window: the calculator
 * writes texts and the rounding mode into it and reads the unit and the mode back, so a test can
 * change either between two keys. press needs the calculator that start builds. Many expectations
 * are tables of key strings, and their loops reset the view before building a new calculator.
 * Later tests attach a TapeObserver and compare the rows it receives.
 */
#include "calc/calculator.h"
#include "worktime/errors.h"
#include "worktime/text.h"

#include <climits>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using movrelta::TCalculator;
using movrelta::toUtf8;

namespace {

// Keeps what the window's controls would show and logs every write in order.
struct RecordingView : movrelta::CalcView {
    void setResultText(const std::u16string& text) override { record(result, "result", text); }
    void setEntryText(const std::u16string& text) override { record(entry, "entry", text); }
    void setMemoryMark(const std::u16string& text) override { record(memory, "memory", text); }
    void setOperatorMark(const std::u16string& text) override { record(op, "operator", text); }
    // Stores the index where modeIndex reads it, so a mode the calculator selects governs the
    // rounding of its next key. A test that assigns mode directly plays the user's choice and
    // leaves no log entry.
    void setModeIndex(int index) override {
        mode = index;
        log.push_back("mode " + std::to_string(index));
    }
    std::u16string unitText() const override { return unit; }
    int modeIndex() const override { return mode; }

    std::u16string result, entry, memory, op;
    std::u16string unit = u"15";
    int mode = movrelta::rounding::down;
    std::vector<std::string> log;

private:
    void record(std::u16string& control, const char* name, const std::u16string& text) {
        control = text;
        log.push_back(std::string(name) + " " + toUtf8(text));
    }
};

// The two trailing blanks belong to the text of a computed amount; a negative one ends in " -"
// instead. An entry with a part just stored has neither, so the same text without the blanks means
// that a 0 was typed and stored, while this one also stands for an untouched entry.
constexpr const char* zero = "   0日   0時   0分  ";

// A freshly opened calculator, which is also its state after all clear.
class Calculator : public ::testing::Test {
protected:
    // Clears the log after construction because the constructor itself writes to the view. It does
    // not restore the view's unit, so a loop over cases assigns a new RecordingView first.
    void start(bool rpn = false) {
        calc = std::make_unique<TCalculator>(view, rpn);
        view.log.clear();
    }

    // Keys written as typed; 日, 時 and 分 are the unit buttons, \b is
    // Backspace and \r Enter. Stops at the first failing key.
    void press(const std::string& keys) {
        // Works on UTF-16 units so that 日, 時 and 分 are single values for the switch. A backslash
        // takes the next unit with it: b gives Backspace, anything else gives Enter. A backslash
        // at the very end has no partner and goes to keyproc as it is.
        const std::u16string codes = movrelta::fromUtf8(keys);
        for (std::size_t i = 0; i < codes.size(); ++i) {
            char16_t c = codes[i];
            if (c == u'\\' && i + 1 < codes.size()) {
                c = codes[++i] == u'b' ? movrelta::key::backspace : movrelta::key::enter;
            }
            switch (c) {
            case u'日':
            case u'時':
            case u'分':
                // The buttons pass 0 for days, 1 for hours and 2 for minutes. Sent through
                // keyproc, 日 would be ignored as an unlisted key.
                calc->partkey(c == u'日' ? 0 : c == u'時' ? 1 : 2);
                break;
            default:
                calc->keyproc(c);
            }
        }
    }

    std::string result() const { return toUtf8(view.result); }
    std::string entry() const { return toUtf8(view.entry); }
    std::string op() const { return toUtf8(view.op); }
    std::string memory() const { return toUtf8(view.memory); }

    RecordingView view;
    std::unique_ptr<TCalculator> calc;
};

struct Scenario {
    const char* keys;
    const char* result;
    const char* entry;
    const char* op;
    int mode;
};

} // namespace

TEST_F(Calculator, OpensWithZeroedDisplaysInThisOrder) {
    calc = std::make_unique<TCalculator>(view, false);
    const std::vector<std::string> expected{std::string("result ") + zero,
                                            std::string("entry ") + zero, "operator ", "mode 0",
                                            "memory "};
    EXPECT_EQ(view.log, expected);
    EXPECT_FALSE(calc->entflag());
    EXPECT_EQ(calc->ope(), 0);
}

TEST_F(Calculator, WorkedExampleStepByStep) {
    start();
    // Both operands are rounded as they go in, and the mode changes between them. 2時37分 is 157
    // minutes and goes down to 150; the + then selects round up, so 5時10分, 310 minutes, becomes
    // 315. The sum of 465 is exactly one day of 7 hours 45 minutes. Digits wait at the end of the
    // entry until a unit button stores them.
    const Scenario steps[] = {
        {"2", zero, "   0日   0時   0分    2", "", 0},
        {"時", zero, "   0日   2時   0分", "", 0},
        {"37", zero, "   0日   2時   0分    37", "", 0},
        {"分", zero, "   0日   2時  37分", "", 0},
        {"+", "   0日   2時  30分  ", zero, "+", 1},
        {"5時10分", "   0日   2時  30分  ", "   0日   5時  10分", "+", 1},
        {"=", "   1日   0時   0分  ", zero, "", 1},
    };
    for (const auto& s : steps) {
        press(s.keys);
        EXPECT_EQ(result(), s.result) << "after " << s.keys;
        EXPECT_EQ(entry(), s.entry) << "after " << s.keys;
        EXPECT_EQ(op(), s.op) << "after " << s.keys;
        EXPECT_EQ(view.mode, s.mode) << "after " << s.keys;
    }
}

// After = no operator is pending, and the next key decides what becomes of the result. A + or -
// still adds the entry, so 1日+=5時- shows a day and five hours. Another = replaces the result with
// the entry, so 1日+=5時= shows five hours, and 1日+5時== ends at zero because the second = takes in
// an empty entry.
TEST_F(Calculator, AlgebraicKeySequences) {
    // Digits without a separator are not part of the amount: 1時99+ takes in one hour. Separators
    // store days, hours and minutes in turn, so 3:4:5: is 3 x 465 + 4 x 60 + 5 = 1640 minutes,
    // which goes down to 1635. In 1時-2日= the total is 60 - 930 = -870, shown as 1 day, 6 hours and
    // 45 minutes with a minus.
    const Scenario cases[] = {
        {"0", zero, zero, "", 0},
        {"0.", zero, "   0日   0時   0分", "", 0},
        {"1....", zero, "   1日   0時   0分", "", 0},
        {"+", zero, zero, "+", 1},
        {"+=", zero, zero, "", 1},
        {"c8+", zero, zero, "+", 1},
        {"1日+=", "   1日   0時   0分  ", zero, "", 1},
        {"1日+=5時-", "   1日   5時   0分  ", zero, "-", 1},
        {"1日+=5時=", "   0日   5時   0分  ", zero, "", 1},
        {"1日+5時==", zero, zero, "", 1},
        {"1日+5時=\\r", zero, zero, "", 1},
        {"1時-2日=", "   1日   6時  45分 -", zero, "", 1},
        {"2時37分\\r", "   0日   2時  30分  ", zero, "", 1},
        {"1時99", zero, "   0日   1時   0分    99", "", 0},
        {"1時99+", "   0日   1時   0分  ", zero, "+", 1},
        {"\\b", zero, "   0日   0時   0分    ", "", 0},
        {"12\\b", zero, "   0日   0時   0分    1", "", 0},
        {"1日+2時A", "   1日   0時   0分  ", "   0日   2時   0分", "+", 1},
        {"1日+2時CMR#", "   1日   0時   0分  ", "   0日   2時   0分", "+", 1},
        {"1日+2時c", "   1日   0時   0分  ", zero, "+", 1},
        {"1日+2時a", zero, zero, "", 0},
        {"3:4:5:+", "   3日   4時   0分  ", zero, "+", 1},
        {"75分+", "   0日   1時  15分  ", zero, "+", 1},
    };
    for (const auto& c : cases) {
        view = RecordingView{};
        start();
        press(c.keys);
        EXPECT_EQ(result(), c.result) << c.keys;
        EXPECT_EQ(entry(), c.entry) << c.keys;
        EXPECT_EQ(op(), c.op) << c.keys;
        EXPECT_EQ(view.mode, c.mode) << c.keys;
    }
}

TEST_F(Calculator, RpnKeySequences) {
    // In RPN mode an operator acts at once on result and entry, and the rounded entry stays to be
    // edited in place. After 1日 and Enter, 2時 changes the hours of the kept day, so the entry is
    // 585 minutes and 465 - 585 gives -120. In 1時=30分+ the entry grows to 90 minutes and the
    // result to 150.
    const Scenario cases[] = {
        {"1日\\r2時-", "   0日   2時   0分 -", "   1日   2時   0分  ", "", 1},
        {"1日=", "   1日   0時   0分  ", "   1日   0時   0分  ", "", 1},
        {"1日=+", "   2日   0時   0分  ", "   1日   0時   0分  ", "", 1},
        {"2時37分=", "   0日   2時  30分  ", "   0日   2時  30分  ", "", 1},
        {"1時=30分+", "   0日   2時  30分  ", "   0日   1時  30分  ", "", 1},
        {"a", zero, zero, "", 0},
    };
    for (const auto& c : cases) {
        view = RecordingView{};
        start(true);
        press(c.keys);
        EXPECT_EQ(result(), c.result) << c.keys;
        EXPECT_EQ(entry(), c.entry) << c.keys;
        EXPECT_EQ(op(), c.op) << c.keys;
        EXPECT_EQ(view.mode, c.mode) << c.keys;
        EXPECT_EQ(calc->ope(), 0) << c.keys;
    }
}

TEST_F(Calculator, OperatorWritesInOrder) {
    start();
    press("1日");
    view.log.clear();
    press("+");
    // The mode is written last: the entry has been rounded with the old mode by the time round up
    // is selected for the next one.
    const std::vector<std::string> expected{"operator +", "result    1日   0時   0分  ",
                                            std::string("entry ") + zero, "mode 1"};
    EXPECT_EQ(view.log, expected);
}

TEST_F(Calculator, AllClearWritesInOrderAndKeepsTheMemory) {
    start();
    press("1日+m5時");
    view.log.clear();
    press("a");
    const std::vector<std::string> expected{std::string("result ") + zero,
                                            std::string("entry ") + zero, "mode 0", "operator "};
    EXPECT_EQ(view.log, expected);
    EXPECT_EQ(memory(), "M");
    EXPECT_EQ(calc->m(), 465);
}

TEST_F(Calculator, MemoryStoresTheResultAndRecallsIntoTheEntry) {
    start();
    press("1日2時37分+");
    EXPECT_EQ(result(), "   1日   2時  30分  ");
    press("m");
    EXPECT_EQ(memory(), "M");
    press("r");
    EXPECT_EQ(entry(), "   1日   2時  30分  ");
    // A recall leaves the part position at the minutes, index 2. That is why r10分 below replaces
    // 30 with 10 and keeps day and hours: 465 + 130 = 595 minutes go up to 600, and 1230 + 600 =
    // 1830 shows as 3 days, 7 hours and 15 minutes.
    EXPECT_EQ(calc->sepcounter(), 2);
    EXPECT_TRUE(calc->entflag());
    press("+");
    EXPECT_EQ(result(), "   2日   5時   0分  ");

    press("r10分");
    EXPECT_EQ(entry(), "   1日   2時  10分") << "a separator after recall overwrites minutes";
    press("=");
    EXPECT_EQ(result(), "   3日   7時  15分  ") << "the recalled entry is rounded again (up)";

    press("a=m");
    EXPECT_EQ(memory(), "") << "storing a zero result clears the mark";
}

TEST_F(Calculator, ABadUnitMakesOperatorsFailWithoutAnyEffect) {
    start();
    press("1日+2時");
    view.unit = u"";
    // The unit is converted before the calculator writes anything, so the four keys fail with the
    // display, the pending + and the typed 2時 intact. The = after the unit becomes 30 relies on
    // this: it still adds two hours to the day.
    view.log.clear();
    for (const char* key : {"+", "-", "=", "\\r"}) {
        try {
            press(key);
            ADD_FAILURE() << key << " did not fail";
        } catch (const movrelta::Error& e) {
            EXPECT_EQ(toUtf8(e.message()), "'' は整数ではありません");
        }
    }
    EXPECT_TRUE(view.log.empty());
    view.unit = u"30";
    press("=");
    EXPECT_EQ(result(), "   1日   2時   0分  ");
}

TEST_F(Calculator, AUnitOfZeroFailsUntilNoRoundingIsSelected) {
    start();
    press("1日+");
    view.unit = u"0";
    press("20分");
    view.log.clear();
    EXPECT_THROW(press("+"), movrelta::ZeroDivideError);
    // All clear zeroes the result's parts, then fails on 0 / 0 before it
    // reaches round down, so the failure repeats.
    EXPECT_THROW(press("a"), movrelta::InvalidOpError);
    EXPECT_THROW(press("c"), movrelta::InvalidOpError);
    EXPECT_TRUE(view.log.empty());
    // Parts and total of the result disagree at this point: all clear has zeroed the day but
    // stopped before recomputing value, which still holds the 465 minutes of the first +.
    EXPECT_EQ(calc->cvalue().day, 0);
    EXPECT_EQ(calc->cvalue().value, 465);
    EXPECT_EQ(view.mode, movrelta::rounding::up);

    // Without rounding there is no division by the unit, so all clear can finish. It then selects
    // round down again although the unit is still 0.
    view.mode = movrelta::rounding::none;
    press("a");
    EXPECT_EQ(result(), zero);
    EXPECT_EQ(view.mode, movrelta::rounding::down);
}

TEST_F(Calculator, AnOversizedPartFailsAndKeepsItsDigits) {
    start();
    press("1時");
    view.log.clear();
    try {
        // 2147483648 is INT_MAX + 1, so the separator cannot convert it and leaves the digits and
        // the part position as they were. One Backspace then makes it 214748364, which can be
        // stored as minutes.
        press("2147483648.");
        ADD_FAILURE() << "no failure";
    } catch (const movrelta::ConvertError& e) {
        EXPECT_EQ(toUtf8(e.message()), "'2147483648' は整数ではありません");
    }
    EXPECT_EQ(calc->tmpstr(), u"2147483648");
    EXPECT_EQ(calc->sepcounter(), 2);
    EXPECT_TRUE(calc->entflag());
    EXPECT_EQ(entry(), "   0日   1時   0分    2147483648");
    press("\\b.");
    EXPECT_EQ(entry(), "   0日   1時214748364分");
    press("+");
    EXPECT_EQ(calc->cvalue().value, 60 + 214748364 / 60 * 60 + 15)
        << "the sub-hour remainder 24 rounds down to 15";
}

TEST_F(Calculator, IgnoresUnlistedKeysCompletely) {
    start();
    press("1時");
    view.log.clear();
    for (const char16_t key : {u'A', u'C', u'M', u'R', u'x', u'\x1b', u'\t', u' ', u'日', u'\0'}) {
        calc->keyproc(key);
    }
    EXPECT_TRUE(view.log.empty());
    EXPECT_EQ(calc->sepcounter(), 2);
}

TEST_F(Calculator, SetopAcceptsOnlyNoneAndTheTwoOperators) {
    start();
    calc->setope(u'*');
    calc->setope(u'=');
    EXPECT_TRUE(view.log.empty());
    calc->setope(u'-');
    EXPECT_EQ(op(), "-");
    calc->setope(0);
    EXPECT_EQ(op(), "");
}

namespace {

// Keeps every record the calculator reports, as the tape would.
// Keeps the amounts of each row; how each key met the calculator apart.
struct RecordingTape : movrelta::TapeObserver {
    // Takes the input part out of the row before storing it, because the expected rows built by
    // row() carry none and would compare unequal. inputs follows the order of the rows, but a
    // divider adds nothing to it, so its index counts rows and not records.
    void tapeRow(const movrelta::TapeRow& row) override {
        inputs.push_back(row.input);
        movrelta::TapeRow amounts = row;
        amounts.input.reset();
        records.emplace_back(amounts);
    }
    void tapeDivider() override { records.emplace_back(movrelta::TapeDivider{}); }
    std::vector<movrelta::TapeRecord> records;
    std::vector<std::optional<movrelta::TapeInput>> inputs;
};

movrelta::TapeRow row(char16_t key, std::int32_t entry, std::int32_t rounded, std::int32_t unit,
                      int mode, std::int32_t result, std::int32_t day = 465) {
    return {key, entry, rounded, unit, mode, result, day};
}

const movrelta::TapeRecord divider{movrelta::TapeDivider{}};

} // namespace

// A row holds the mode that rounded its entry, not the one selected afterwards: the first +
// carries mode 0 and the = after it mode 1. Enter is reported as =. The last amount is the total
// after the key.
TEST_F(Calculator, TapeRowsForEveryCompletedOperatorOrEqualsKey) {
    const struct {
        const char* name;
        bool rpn;
        std::int32_t day;
        const char* keys;
        // The wrapping case enters 4618244 x 465 + 188 = 2147483648 minutes, one more than
        // INT_MAX, so entry reads INT_MIN. Rounding drops the 8 odd minutes, and 2147483640 fits
        // again as INT_MAX - 7. In the eight-hour case 480 + 157 = 637 goes down to 630, and a
        // second day makes 1110.
        std::vector<movrelta::TapeRecord> records;
    } cases[] = {
        {"worked example",
         false,
         465,
         "2時37分+5時10分=",
         {row(u'+', 157, 150, 15, 0, 150), row(u'=', 310, 315, 15, 1, 465)}},
        {"Enter is =", false, 465, "1時\\r", {row(u'=', 60, 60, 15, 0, 60)}},
        {"nothing entered",
         false,
         465,
         "+=",
         {row(u'+', 0, 0, 15, 0, 0), row(u'=', 0, 0, 15, 1, 0)}},
        {"unnormalised parts",
         false,
         465,
         "1日10時75分-",
         {row(u'-', 465 + 675, 465 + 675, 15, 0, 1140)}},
        {"memory recall is rounded again",
         false,
         465,
         "37分+mar+",
         {row(u'+', 37, 30, 15, 0, 30), divider, row(u'+', 30, 30, 15, 0, 30)}},
        {"all clear divides",
         false,
         465,
         "1時-a2時=a",
         {row(u'-', 60, 60, 15, 0, 60), divider, row(u'=', 120, 120, 15, 0, 120), divider}},
        {"digits not stored are not an entry",
         false,
         465,
         "1時99+",
         {row(u'+', 60, 60, 15, 0, 60)}},
        {"rpn",
         true,
         465,
         "1日\\r2時-",
         {row(u'=', 465, 465, 15, 0, 465), row(u'-', 585, 585, 15, 1, -120)}},
        {"rpn keeps the rounded entry",
         true,
         465,
         "37分=+",
         {row(u'=', 37, 30, 15, 0, 30), row(u'+', 30, 30, 15, 1, 60)}},
        {"a day of 8 hours",
         false,
         480,
         "1日2時37分+1日=",
         {row(u'+', 637, 630, 15, 0, 630, 480), row(u'=', 480, 480, 15, 1, 1110, 480)}},
        {"wrapping entry",
         false,
         465,
         "4618244日3時8分+",
         {row(u'+', INT_MIN, INT_MAX - 7, 15, 0, INT_MAX - 7)}},
    };
    for (const auto& c : cases) {
        view = RecordingView{};
        start(c.rpn);
        calc->setDayMinutes(c.day);
        RecordingTape tape;
        // The calculator is handed the address of a local object, so the tape must exist while
        // keys are pressed. The next pass builds a new calculator before it presses anything.
        calc->setTapeObserver(&tape);
        press(c.keys);
        EXPECT_EQ(tape.records, c.records) << c.name;
    }
}

TEST_F(Calculator, TapeRowsSayHowEachKeyMetTheCalculator) {
    using movrelta::TapeInput;
    const struct {
        const char* name;
        bool rpn;
        const char* keys;
        // By the cases below, the flags stand for RPN, the mode still being the calculator's own
        // choice, an entry made since the last completed key, and a clear entry since then. The
        // number is the minutes part of the entry: 37 for 2時37分, 0 for 1時.
        std::vector<TapeInput> inputs;
    } cases[] = {
        {"typed entries, the mode the calculator chose",
         false,
         "2時37分+5時10分=",
         {{false, true, true, false, 37}, {false, true, true, false, 10}}},
        {"nothing entered, then clear entry",
         false,
         "+c=",
         {{false, true, false, false, 0}, {false, true, false, true, 0}}},
        {"clear entry, then an entry; recall",
         false,
         "5時c75分+r=",
         {{false, true, true, true, 75}, {false, true, true, false, 0}}},
        {"the user chose round down again",
         false,
         "1時+<0>2時=",
         {{false, true, true, false, 0}, {false, false, true, false, 0}}},
        {"rpn keeps the rounded entry",
         true,
         "37分=+",
         {{true, true, true, false, 37}, {true, true, false, false, 30}}},
    };
    for (const auto& c : cases) {
        view = RecordingView{};
        start(c.rpn);
        RecordingTape tape;
        calc->setTapeObserver(&tape);
        const std::string keys = c.keys;
        // <n> within the keys is not typed but stands for the user picking mode n. The keys before
        // it must run first, because their + selects round up and would overwrite an earlier
        // choice. choice + 3 skips the two brackets and the digit.
        const std::size_t choice = keys.find('<');
        press(keys.substr(0, choice));
        if (choice != std::string::npos) {
            view.mode = keys[choice + 1] - '0';
            press(keys.substr(choice + 3));
        }
        ASSERT_EQ(tape.inputs.size(), c.inputs.size()) << c.name;
        for (std::size_t i = 0; i < c.inputs.size(); ++i) {
            EXPECT_EQ(tape.inputs[i], c.inputs[i]) << c.name << ", row " << i;
        }
    }
}

TEST_F(Calculator, TapeRowsShowTheRoundingInForce) {
    start();
    RecordingTape tape;
    calc->setTapeObserver(&tape);
    // $A is read as hexadecimal, so the rows show a unit of 10. Mode 7 is reported and treated as
    // 2, no rounding, and 37 goes in unchanged. With mode 1 the third 37 goes up to 40, and 74 +
    // 40 = 114.
    view.unit = u"$A";
    view.mode = 2;
    press("37分+");
    view.mode = 7;
    press("37分+");
    view.mode = 1;
    press("37分+");
    const std::vector<movrelta::TapeRecord> expected{
        row(u'+', 37, 37, 10, 2, 37), row(u'+', 37, 37, 10, 2, 74), row(u'+', 37, 40, 10, 1, 114)};
    EXPECT_EQ(tape.records, expected);

    calc->setTapeObserver(nullptr);
    press("=");
    EXPECT_EQ(tape.records.size(), 3u);
}

TEST_F(Calculator, AFailingKeyAddsNoRecord) {
    start();
    RecordingTape tape;
    calc->setTapeObserver(&tape);
    press("1日+20分");
    view.unit = u"0";
    EXPECT_THROW(press("+"), movrelta::ZeroDivideError);
    EXPECT_THROW(press("="), movrelta::ZeroDivideError);
    EXPECT_THROW(press("a"), movrelta::InvalidOpError);
    view.unit = u"";
    EXPECT_THROW(press("a"), movrelta::ConvertError);
    const std::vector<movrelta::TapeRecord> expected{row(u'+', 465, 465, 15, 0, 465)};
    EXPECT_EQ(tape.records, expected);
}

TEST_F(Calculator, RecallPutsAnyAmountIntoTheEntryAsMemoryRecallDoes) {
    start();
    press("1時");
    view.log.clear();
    // The minutes are split into parts that share one sign, here 1 hour and 40 minutes with a
    // minus. No digits are pending and the part position is at the minutes, the state a memory
    // recall leaves.
    calc->recall(-100);
    const std::vector<std::string> expected{"entry    0日   1時  40分 -"};
    EXPECT_EQ(view.log, expected);
    EXPECT_EQ(calc->sepcounter(), 2);
    EXPECT_TRUE(calc->entflag());
    EXPECT_EQ(calc->tmpstr(), u"");
    press("=");
    EXPECT_EQ(result(), "   0日   1時  45分 -") << "rounded as it goes in: -40 down to -45";

    press("a");
    calc->recall(INT_MIN);
    EXPECT_EQ(entry(), "4618244日   3時   8分 -");
    press("5分+");
    EXPECT_EQ(calc->cvalue().value, INT_MIN + 8) << "minutes -8 replaced by 5, rounded down to 0";
}

TEST_F(Calculator, ANewDayLengthRedrawsBothDisplaysAndAppliesFromTheNextKey) {
    // The result is kept as minutes and the entry as parts, so a new day length affects them
    // differently. 465 minutes become 7 hours 45 minutes of a 480-minute day, while a stored 1日
    // stays one day and counts as 480 from the next key. In the RPN case the result stays 585, and
    // the kept 1日2時 goes in as 480 + 120 = 600.
    const struct {
        const char* name;
        bool rpn;
        const char* keys;
        const char* result;
        const char* entry;
        const char* then;
        std::int32_t finally;
    } cases[] = {
        // The result keeps its minutes and shows them in the new days.
        {"result", false, "1日+", "   0日   7時  45分  ", "   0日   0時   0分  ", "=", 465},
        // Typed and stored parts keep their text; they compose with the new day.
        {"stored", false, "1日", "   0日   0時   0分  ", "   1日   0時   0分", "=", 480},
        {"typing", false, "1日2", "   0日   0時   0分  ", "   1日   0時   0分    2", "時+", 600},
        // A recalled entry shows what its parts now make.
        {"recalled", false, "1日+mar", "   0日   0時   0分  ", "   1日   0時   0分  ", "+", 480},
        {"rpn entry", true, "1日2時=", "   1日   1時  45分  ", "   1日   2時   0分  ", "+",
         585 + 600},
    };
    for (const auto& c : cases) {
        view = RecordingView{};
        start(c.rpn);
        press(c.keys);
        view.log.clear();
        calc->setDayMinutes(480);
        EXPECT_EQ(calc->dayMinutes(), 480);
        const std::vector<std::string> log{std::string("result ") + c.result,
                                           std::string("entry ") + c.entry};
        EXPECT_EQ(view.log, log) << c.name;
        press(c.then);
        EXPECT_EQ(calc->cvalue().value, c.finally) << c.name;
    }
}

TEST_F(Calculator, ADayLengthOutsideItsRangeChangesNothing) {
    start();
    press("1日+");
    view.log.clear();
    EXPECT_THROW(calc->setDayMinutes(0), std::out_of_range);
    EXPECT_THROW(calc->setDayMinutes(1441), std::out_of_range);
    EXPECT_TRUE(view.log.empty());
    EXPECT_EQ(calc->dayMinutes(), 465);
}

namespace {

// Records rows and where a group of them begins and ends.
struct GroupingTape : movrelta::TapeObserver {
    void tapeRow(const movrelta::TapeRow& row) override {
        // Packs a row into one string as key, entry>rounded=result: +37>45=75 is 37 minutes
        // rounded up to 45 with a new total of 75.
        log.push_back(std::string(1, static_cast<char>(row.key)) + std::to_string(row.entry) + ">" +
                      std::to_string(row.rounded) + "=" + std::to_string(row.result));
    }
    void tapeDivider() override { log.emplace_back("divider"); }
    void tapeGroupBegin() override { log.emplace_back("begin"); }
    void tapeGroupEnd() override { log.emplace_back("end"); }
    std::vector<std::string> log;
};

} // namespace

// A pasted list leaves what typing its rows after the keys before it
// would have left: each row rounded as a typed entry (the first of a
// calculation down, then up), added with the pending operator, and
// recorded as a row of one group.
TEST_F(Calculator, AddedAmountsActAsTypedRowsWithThePendingOperator) {
    // After 5時- the amounts 90 and 37 take away 90 and 45 and leave 165. Up means towards positive
    // infinity, which the last case shows with -20 going to -15. In RPN the last rounded amount
    // stays in the entry; otherwise the entry ends up empty and the operator stays pending, a + if
    // there was none.
    const struct {
        const char* name;
        bool rpn;
        const char* before;
        int mode; // chosen before the paste; -1 for the calculator's own
        std::vector<std::int32_t> amounts;
        const char* result;
        const char* entry;
        const char* op;
        int modeAfter;
        std::vector<std::string> tape;
    } cases[] = {
        {"after all clear the list is summed",
         false,
         "",
         -1,
         {90, 205, 150},
         "   0日   7時  30分  ",
         zero,
         "+",
         1,
         {"begin", "+90>90=90", "+205>210=300", "+150>150=450", "end"}},
        {"the first row rounded down, the next up",
         false,
         "",
         -1,
         {37, 37},
         "   0日   1時  15分  ",
         zero,
         "+",
         1,
         {"begin", "+37>30=30", "+37>45=75", "end"}},
        {"after 5時 - every row is subtracted",
         false,
         "5時-",
         -1,
         {90, 37},
         "   0日   2時  45分  ",
         zero,
         "-",
         1,
         {"-300>300=300", "begin", "-90>90=210", "-37>45=165", "end"}},
        {"an entry typed before is replaced",
         false,
         "1日+3時",
         -1,
         {30},
         "   1日   0時  30分  ",
         zero,
         "+",
         1,
         {"+465>465=465", "begin", "+30>30=495", "end"}},
        {"no rounding stays chosen",
         false,
         "",
         2,
         {37, 1},
         "   0日   0時  38分  ",
         zero,
         "+",
         2,
         {"begin", "+37>37=37", "+1>1=38", "end"}},
        {"rpn: always added, the last row stays in the entry",
         true,
         "1日\\r",
         -1,
         {90, 37},
         "   1日   2時  15分  ",
         "   0日   0時  45分  ",
         "",
         1,
         {"=465>465=465", "begin", "+90>90=555", "+37>45=600", "end"}},
        {"rpn after all clear",
         true,
         "",
         -1,
         {37, -20},
         "   0日   0時  15分  ",
         "   0日   0時  15分 -",
         "",
         1,
         {"begin", "+37>30=30", "+-20>-15=15", "end"}},
    };
    for (const auto& c : cases) {
        view = RecordingView{};
        start(c.rpn);
        GroupingTape tape;
        calc->setTapeObserver(&tape);
        press(c.before);
        if (c.mode >= 0) {
            view.mode = c.mode;
        }
        calc->addAmounts(c.amounts);
        EXPECT_EQ(result(), c.result) << c.name;
        EXPECT_EQ(entry(), c.entry) << c.name;
        EXPECT_EQ(op(), c.op) << c.name;
        EXPECT_EQ(view.mode, c.modeAfter) << c.name;
        EXPECT_EQ(tape.log, c.tape) << c.name;
    }
}

// The first row fails on the unit exactly as its operator key would, and
// before the entry or anything else changes.
TEST_F(Calculator, AddedAmountsFailOnABadUnitBeforeAnythingChanges) {
    // Rounding divides the minutes past the full hour. With unit 0 an amount of 37 gives 37 / 0,
    // but 60 is one hour and 0 minutes, so it gives 0 / 0 and the other message.
    const struct {
        const char* unit;
        std::int32_t first;
        const char* message;
    } cases[] = {
        {"", 37, "'' は整数ではありません"},
        {"0", 37, "0 による浮動小数点数除算"},
        {"0", 60, "不正な浮動小数点数演算命令"},
    };
    for (const auto& c : cases) {
        view = RecordingView{};
        start();
        GroupingTape tape;
        calc->setTapeObserver(&tape);
        press("1日+3時");
        tape.log.clear();
        view.log.clear();
        view.unit = movrelta::fromUtf8(c.unit);
        try {
            calc->addAmounts({c.first, 90});
            ADD_FAILURE() << c.unit << " did not fail";
        } catch (const movrelta::Error& e) {
            EXPECT_EQ(toUtf8(e.message()), c.message);
        }
        EXPECT_TRUE(view.log.empty()) << c.unit;
        EXPECT_TRUE(tape.log.empty()) << c.unit;
        EXPECT_EQ(calc->evalue().hour, 3) << "the typed entry stays";
    }
}

// M+, M- and MC change only the memory; the mark shows M exactly while it
// is not 0, wrapping as all arithmetic does.
TEST_F(Calculator, MemoryAddSubtractAndClear) {
    start();
    press("2時+");
    // Runs one memory command through a member pointer and expects exactly one view write, even
    // when the mark's text stays the same. The log is cleared first so that earlier writes do not
    // count.
    const auto step = [this](void (TCalculator::*command)(), std::int32_t memory,
                             const char* mark) {
        view.log.clear();
        (calc.get()->*command)();
        EXPECT_EQ(calc->m(), memory);
        EXPECT_EQ(view.log, std::vector<std::string>{std::string("memory ") + mark});
    };
    step(&TCalculator::memoryAdd, 120, "M");
    step(&TCalculator::memoryAdd, 240, "M");
    step(&TCalculator::memorySubtract, 120, "M");
    step(&TCalculator::memorySubtract, 0, "");
    step(&TCalculator::memorySubtract, -120, "M");
    step(&TCalculator::memoryClear, 0, "");
    EXPECT_EQ(result(), "   0日   2時   0分  ");
    EXPECT_EQ(op(), "+");
    EXPECT_EQ(view.mode, movrelta::rounding::up);

    // With a zero result the memory stays as it is, and so does its mark.
    step(&TCalculator::memoryAdd, 120, "M");
    press("a");
    step(&TCalculator::memoryAdd, 120, "M");
    step(&TCalculator::memorySubtract, 120, "M");

    press("4618244日3時+"); // INT_MAX - 7
    // 120 + 2147483640 = 2147483760 does not fit in 32 bits; less 2^32 it is -2147483536, which is
    // INT_MIN + 112. The recall brings the wrapped number into the entry unchanged.
    step(&TCalculator::memoryAdd, INT_MIN + 112, "M");
    press("r");
    EXPECT_EQ(calc->evalue().value, INT_MIN + 112);
}
