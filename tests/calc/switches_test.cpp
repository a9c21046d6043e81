#include "calc/switches.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(RpnSwitch, AnyLetterCaseOfTheExactWordSelectsIt) {
    for (const std::u16string argument : {u"-rpn", u"-RPN", u"-Rpn", u"-rPn"}) {
        EXPECT_TRUE(movrelta::isRpnSwitch(argument));
    }
}

TEST(RpnSwitch, AnythingElseIsIgnored) {
    // Without the hyphen, with two, padded, cut short, full-width letters.
    for (const std::u16string argument :
         {u"rpn", u"--rpn", u"-rpn ", u" -rpn", u"-rp", u"-rpnx", u"", u"-ＲＰＮ", u"/rpn"}) {
        EXPECT_FALSE(movrelta::isRpnSwitch(argument));
    }
}

} // namespace
