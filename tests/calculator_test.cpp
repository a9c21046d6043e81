#include "calc/calculator.h"
#include "worktime/errors.h"
#include "worktime/text.h"

#include <gtest/gtest.h>
#include <memory>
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

constexpr const char* zero = "   0日   0時   0分  ";

// A freshly opened calculator, which is also its state after all clear.
class Calculator : public ::testing::Test {
protected:
    void start(bool rpn = false) {
        calc = std::make_unique<TCalculator>(view, rpn);
        view.log.clear();
    }

    // Keys written as typed; 日, 時 and 分 are the unit buttons, \b is
    // Backspace and \r Enter. Stops at the first failing key.
    void press(const std::string& keys) {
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

TEST_F(Calculator, AlgebraicKeySequences) {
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
    EXPECT_EQ(calc->cvalue().day, 0);
    EXPECT_EQ(calc->cvalue().value, 465);
    EXPECT_EQ(view.mode, movrelta::rounding::up);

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
