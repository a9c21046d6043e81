/*
 * Checks a work-time amount that is kept twice, as day, hour and minute parts and as a total in
 * minutes. Setting the parts stores them, rounds the minute by the current settings and then
 * composes the total; adding or subtracting changes the total and splits it back into parts. The
 * two can disagree in between, and the tests pin down which one each operation reads. Settings are
 * changed between calls and take effect on the next rounding. The remaining tests cover error box
 * texts and working days of another length.
 */
#include "worktime/errors.h"
#include "worktime/text.h"
#include "worktime/worktime.h"

#include <climits>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using movrelta::TWorkTime;

namespace {

struct Settings : movrelta::RoundingSettings {
    std::u16string unit = u"15";
    int mode = movrelta::rounding::down;
    std::u16string unitText() const override { return unit; }
    int modeIndex() const override { return mode; }
};

class WorkTime : public ::testing::Test {
protected:
    // Must stay declared before the amount: members are initialised in declaration order, and the
    // constructor already reads the unit, as its failure on an empty one shows.
    Settings settings;
    TWorkTime t{settings};
};

std::string utf8(const std::u16string& s) {
    return movrelta::toUtf8(s);
}

struct Parts {
    std::int32_t day, hour, minute;
    bool operator==(const Parts&) const = default;
};
Parts partsOf(const TWorkTime& t) {
    return {t.day, t.hour, t.minute};
}
// GoogleTest finds this by argument-dependent lookup and uses it to print the parts when a
// comparison fails.
void PrintTo(const Parts& p, std::ostream* os) {
    *os << p.day << "d " << p.hour << "h " << p.minute << "m";
}

} // namespace

TEST_F(WorkTime, ANewAmountIsZero) {
    EXPECT_EQ(t.value, 0);
    EXPECT_EQ(partsOf(t), (Parts{0, 0, 0}));
    EXPECT_EQ(utf8(t.tostr()), "   0日   0時   0分  ");
}

// Days come off first, then hours, and each part carries the sign of the total: 615 is 465 + 120 +
// 30, and -100 is -1 h -40 min. INT_MAX is 4618244 days of 465 minutes with 187 left, 3 h 7 min.
TEST_F(WorkTime, SplitTruncatesTowardZeroWithWorkingDaysOf465Minutes) {
    const struct {
        std::int32_t value;
        Parts parts;
    } cases[] = {
        {615, {1, 2, 30}},
        {464, {0, 7, 44}},
        {465, {1, 0, 0}},
        {-100, {0, -1, -40}},
        {-465, {-1, 0, 0}},
        {INT_MAX, {4618244, 3, 7}},
        {INT_MIN, {-4618244, -3, -8}},
    };
    for (const auto& c : cases) {
        t.value = c.value;
        t.split();
        EXPECT_EQ(partsOf(t), c.parts) << "value " << c.value;
    }
}

// Whole hours in the minute are set aside, the rest is divided by the unit, and the quotient goes
// to the floor (mode 0) or the ceiling (mode 1). So 97 down is 60 + 30 = 90, and -20 down is -30,
// away from zero. A negative unit swaps the effect: 37 ÷ -15 is -2.47, its floor -3, giving 45.
// Modes other than 0 and 1 leave the minute alone. Units may also be hexadecimal, as $F or 0x1E.
TEST_F(WorkTime, AdjustRoundsOnlyTheSubHourRemainder) {
    const struct {
        const char16_t* unit;
        int mode;
        std::int32_t minute;
        std::int32_t expected;
    } cases[] = {
        {u"15", 0, 37, 30},   {u"15", 1, 37, 45},
        {u"15", 2, 37, 37},   {u"15", 0, 75, 75},
        {u"15", 1, 75, 75},   {u"15", 0, 0, 0},
        {u"15", 1, 0, 0},     {u"15", 1, 52, 60},
        {u"15", 0, 97, 90},   {u"15", 0, -20, -30},
        {u"15", 1, -20, -15}, {u"7", 0, 20, 14},
        {u"7", 1, 20, 21},    {u"-15", 0, 37, 45},
        {u"-15", 1, 37, 30},  {u"100", 0, 37, 0},
        {u"100", 1, 37, 100}, {u"100", 0, -37, -100},
        {u"100", 1, -37, 0},  {u"100", 1, 0, 0},
        {u"$F", 0, 37, 30},   {u" +0x1E", 1, 31, 60},
        {u"15", -1, 37, 37},  {u"15", 3, 37, 37},
        {u"0", 2, 37, 37},    {u"2147483647", 1, 30, 2147483647},
    };
    for (const auto& c : cases) {
        settings.unit = c.unit;
        settings.mode = c.mode;
        t.setdhm(0, 0, c.minute);
        EXPECT_EQ(t.minute, c.expected)
            << "unit " << utf8(c.unit) << " mode " << c.mode << " minute " << c.minute;
        // Days and hours are zero, so the total must equal the rounded minute.
        EXPECT_EQ(t.value, c.expected);
    }
}

TEST_F(WorkTime, AdjustKeepsUnnormalisedPartsAndWraps) {
    settings.mode = movrelta::rounding::none;
    t.setdhm(0, 10, 75);
    EXPECT_EQ(partsOf(t), (Parts{0, 10, 75}));
    EXPECT_EQ(t.value, 675);

    // 4618244 days, 3 h 8 min is one minute past INT_MAX.
    t.setdhm(4618244, 3, 8);
    EXPECT_EQ(t.value, INT_MIN);
    t.setdhm(INT_MAX, INT_MAX, INT_MAX);
    // The expected value is computed unsigned because signed overflow is undefined in C++. The sum
    // is 526 × (2^31 - 1), which wraps to -526.
    EXPECT_EQ(t.value,
              static_cast<std::int32_t>(465u * 0x7FFFFFFFu + 60u * 0x7FFFFFFFu + 0x7FFFFFFFu));
}

TEST_F(WorkTime, SetdhmRoundsByEachMode) {
    const struct {
        int mode;
        std::int32_t minute, value;
    } cases[] = {{0, 30, 150}, {1, 45, 165}, {2, 37, 157}};
    for (const auto& c : cases) {
        settings.mode = c.mode;
        t.setdhm(0, 2, 37);
        EXPECT_EQ(t.minute, c.minute) << "mode " << c.mode;
        EXPECT_EQ(t.value, c.value) << "mode " << c.mode;
    }
}

// 52 rounds up to 60 and the hour part stays 0. The text shows 1 hour because it is worked out
// from the total of 60, not from the parts.
TEST_F(WorkTime, RoundingUpTo60MinutesDoesNotCarryButCounts) {
    settings.mode = movrelta::rounding::up;
    t.setdhm(0, 0, 52);
    EXPECT_EQ(t.minute, 60);
    EXPECT_EQ(t.value, 60);
    EXPECT_EQ(utf8(t.tostr()), "   0日   1時   0分  ");
}

// The order inside setdhm shows here: parts are stored, then the unit is read and the minute
// rounded, and the total is composed last, so a failure leaves new parts beside the old total. The
// unit is parsed even in mode 2, which is why an empty one fails there too. With unit 0 the
// message depends on the remainder: 37 is a division by zero, while 0 and 60 both leave 0 ÷ 0.
TEST_F(WorkTime, FailedAdjustKeepsMinuteAndValueButStoredParts) {
    const struct {
        const char16_t* unit;
        int mode;
        std::int32_t minute;
        const char* message;
    } cases[] = {
        {u"", 0, 37, "'' は整数ではありません"},       {u"", 2, 37, "'' は整数ではありません"},
        {u"1 5", 1, 37, "'1 5' は整数ではありません"}, {u"0", 0, 37, "0 による浮動小数点数除算"},
        {u"0", 1, -20, "0 による浮動小数点数除算"},    {u"0", 0, 0, "不正な浮動小数点数演算命令"},
        {u"0", 1, 60, "不正な浮動小数点数演算命令"},
    };
    for (const auto& c : cases) {
        // A valid unit with rounding off gives each row the same start, 1 day 2 h 3 min or 588
        // minutes, whatever the previous row left behind.
        settings.unit = u"15";
        settings.mode = movrelta::rounding::none;
        t.setdhm(1, 2, 3);
        settings.unit = c.unit;
        settings.mode = c.mode;
        try {
            t.setdhm(4, 5, c.minute);
            ADD_FAILURE() << "no failure for unit '" << utf8(c.unit) << "'";
        } catch (const movrelta::Error& e) {
            EXPECT_EQ(utf8(e.message()), c.message);
        }
        EXPECT_EQ(t.day, 4);
        EXPECT_EQ(t.hour, 5);
        EXPECT_EQ(t.minute, c.minute) << "the parts are stored before rounding fails";
        EXPECT_EQ(t.value, 465 + 120 + 3) << "value keeps its previous contents";
    }
}

TEST_F(WorkTime, ResetWithAnEmptyUnitFailsAfterZeroingTheParts) {
    settings.mode = movrelta::rounding::none;
    t.setdhm(1, 2, 3);
    settings.unit = u"";
    // The parts are zeroed before the unit is read, so the failure leaves them at zero while the
    // total stays at 588.
    EXPECT_THROW(t.reset(), movrelta::ConvertError);
    EXPECT_EQ(partsOf(t), (Parts{0, 0, 0}));
    EXPECT_EQ(t.value, 588);
    EXPECT_THROW(TWorkTime{settings}, movrelta::ConvertError);
}

TEST_F(WorkTime, CalcAddsOrSubtractsWithWrapAndAlwaysResplits) {
    t.calc(150, u'+');
    t.calc(315, u'+');
    EXPECT_EQ(t.value, 465);
    EXPECT_EQ(partsOf(t), (Parts{1, 0, 0}));
    EXPECT_EQ(utf8(t.tostr()), "   1日   0時   0分  ");

    t.value = 0;
    t.calc(120, u'-');
    EXPECT_EQ(t.value, -120);
    EXPECT_EQ(partsOf(t), (Parts{0, -2, 0}));
    EXPECT_EQ(utf8(t.tostr()), "   0日   2時   0分 -");

    t.value = 615;
    t.day = 9;
    // An operator other than plus or minus leaves the total as it is, but the split still runs and
    // replaces the stale day.
    t.calc(1000, u'*');
    EXPECT_EQ(t.value, 615);
    EXPECT_EQ(partsOf(t), (Parts{1, 2, 30})) << "stale parts are overwritten";

    t.value = INT_MAX;
    t.calc(1, u'+');
    EXPECT_EQ(t.value, INT_MIN);
    t.calc(1, u'-');
    EXPECT_EQ(t.value, INT_MAX);
}

// Numbers are padded to four characters and a longer day count simply widens the text. The sign
// goes at the end, so the parts are shown by magnitude; INT_MIN must work too, although its
// magnitude doesn't fit in 32 signed bits.
TEST_F(WorkTime, TostrRendersTheValueNotTheParts) {
    const struct {
        std::int32_t value;
        const char* text;
    } cases[] = {
        {0, "   0日   0時   0分  "},          {615, "   1日   2時  30分  "},
        {465, "   1日   0時   0分  "},        {-100, "   0日   1時  40分 -"},
        {-1, "   0日   0時   1分 -"},         {465 * 10000 + 59, "10000日   0時  59分  "},
        {INT_MAX, "4618244日   3時   7分  "}, {INT_MIN, "4618244日   3時   8分 -"},
    };
    for (const auto& c : cases) {
        t.value = c.value;
        t.day = 7; // stale parts must not matter
        EXPECT_EQ(utf8(t.tostr()), c.text) << "value " << c.value;
    }
}

// A full stop is added when the last character's code is greater than that of the full stop. The
// slash, 0x2F, is just above 0x2E and gets one; the dash and the space are below it and don't. An
// empty message stays empty.
TEST(ErrorBoxText, AddsAFullStopAfterCharactersAboveIt) {
    const struct {
        const char16_t* message;
        const char16_t* text;
    } cases[] = {
        {u"", u""},
        {u"'' は整数ではありません", u"'' は整数ではありません."},
        {u"abc", u"abc."},
        {u"ends.", u"ends."},
        {u"dash-", u"dash-"},
        {u"slash/", u"slash/."},
        {u"space ", u"space "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8(movrelta::errorBoxText(c.message)), utf8(c.text));
    }
}

TEST(ErrorBoxText, NamesWhatAHandlerThrew) {
    const auto boxText = [](auto thrown) {
        // The exception pointer keeps the argument's own type, so the function has to tell the
        // types apart itself. A thrown value that is no exception, such as 42, gives an empty
        // text.
        return utf8(movrelta::errorBoxText(std::make_exception_ptr(thrown)));
    };
    EXPECT_EQ(boxText(movrelta::ConvertError(u"x")), "'x' は整数ではありません.");
    EXPECT_EQ(boxText(std::runtime_error("ファイルがありません")), "ファイルがありません.");
    EXPECT_EQ(boxText(42), "");
}

// The day length counts both in composing and in splitting, so parts may come back different: with
// a 45-minute day, 1 day 2 h is 165 minutes, which splits into 3 days and 30 minutes. The wrapped
// row composes 2147484960, which becomes -2147482336.
TEST_F(WorkTime, AnotherDayLengthComposesSplitsAndShowsWithIt) {
    const struct {
        std::int32_t day;
        Parts parts;
        std::int32_t value;
        Parts split;
        const char* text;
    } cases[] = {
        {480, {1, 2, 30}, 630, {1, 2, 30}, "   1日   2時  30分  "},
        {420, {1, 0, 0}, 420, {1, 0, 0}, "   1日   0時   0分  "},
        {1440, {0, 25, 0}, 1500, {1, 1, 0}, "   1日   1時   0分  "},
        {1, {3, 0, 0}, 3, {3, 0, 0}, "   3日   0時   0分  "},
        {45, {1, 2, 0}, 165, {3, 0, 30}, "   3日   0時  30分  "},
        {465, {1, 2, 30}, 615, {1, 2, 30}, "   1日   2時  30分  "},
        // Composing wraps as before, whatever the day.
        {1440,
         {1491309, 0, 0},
         static_cast<std::int32_t>(1440u * 1491309u),
         {-1491307, -4, -16},
         "1491307日   4時  16分 -"},
    };
    settings.mode = 2;
    for (const auto& c : cases) {
        // Has to come before setdhm, which composes the total with the day length in force at that
        // moment.
        t.setDayMinutes(c.day);
        t.setdhm(c.parts.day, c.parts.hour, c.parts.minute);
        EXPECT_EQ(t.value, c.value) << "day " << c.day;
        EXPECT_EQ(t.composed(), c.value) << "day " << c.day;
        t.split();
        EXPECT_EQ(partsOf(t), c.split) << "day " << c.day;
        EXPECT_EQ(utf8(t.tostr()), c.text) << "day " << c.day;
    }
}

TEST_F(WorkTime, AdjustReportsTheRoundingItUsed) {
    const struct {
        const char16_t* unit;
        int mode;
        movrelta::RoundingUsed used;
    } cases[] = {
        {u"15", 0, {15, 0}}, {u"$1E", 1, {30, 1}}, {u"7", 2, {7, 2}},
        {u"0", 2, {0, 2}},   {u"15", -1, {15, 2}}, {u"15", 3, {15, 2}},
    };
    for (const auto& c : cases) {
        settings.unit = c.unit;
        settings.mode = c.mode;
        t.setdhm(0, 0, 20);
        // The returned pair is the parsed unit and the mode actually applied, so -1 and 3 are
        // reported as 2. setdhm has already rounded once; rounding again changes nothing here, as
        // 20 became 15 and 15 is already a multiple.
        EXPECT_EQ(t.adjust(), c.used) << utf8(c.unit) << " mode " << c.mode;
    }
}

TEST_F(WorkTime, RefusesADayLengthOutsideItsRange) {
    for (const std::int32_t day : {0, -465, 1441, INT_MIN}) {
        EXPECT_THROW(t.setDayMinutes(day), std::out_of_range) << day;
    }
    // The accepted range is 1 to 1440, and a refused length leaves the previous one in place.
    EXPECT_EQ(t.dayMinutes(), 465);
}
