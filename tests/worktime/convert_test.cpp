#include "worktime/convert.h"
#include "worktime/errors.h"
#include "worktime/text.h"

#include <climits>
#include <gtest/gtest.h>

using movrelta::strtoint;

TEST(Strtoint, ReadsDecimalAndHexadecimalIntegers) {
    const struct {
        const char16_t* text;
        std::int32_t value;
    } cases[] = {
        {u"15", 15},
        {u"0", 0},
        {u"007", 7},
        {u"   42", 42},
        {u"+15", 15},
        {u"-15", -15},
        {u" -0", 0},
        {u"2147483647", INT_MAX},
        {u"-2147483648", INT_MIN},
        {u"-0002147483648", INT_MIN},
        {u"$F", 15},
        {u"x1f", 31},
        {u"X1F", 31},
        {u"0x10", 16},
        {u"0XfF", 255},
        {u"-$1", -1},
        {u"+$1", 1},
        {u"$FFFFFFFF", -1},
        {u"-$FFFFFFFF", 1},
        {u"$80000000", INT_MIN},
        {u"-0x80000000", INT_MIN},
        {u"$000000001", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(strtoint(c.text), c.value) << movrelta::toUtf8(c.text);
    }
}

TEST(Strtoint, RejectsEverythingElseNamingTheWholeText) {
    const char16_t* cases[] = {
        u"",           u" ",   u"+",          u"-",           u"$",           u"0x",  u"x",
        u"15 ",        u"1 5", u"2147483648", u"-2147483649", u"+2147483648", u"1.5", u"１５",
        u"$100000000", u"+-1", u"--1",        u"0x-1",        u"$G",          u"12a", u"0b1",
    };
    for (const char16_t* text : cases) {
        try {
            strtoint(text);
            ADD_FAILURE() << "accepted '" << movrelta::toUtf8(text) << "'";
        } catch (const movrelta::ConvertError& e) {
            EXPECT_EQ(movrelta::toUtf8(e.message()),
                      "'" + movrelta::toUtf8(text) + "' は整数ではありません");
        }
    }
}
