// The web page's query as its command line.
#include "calc/switches.h"
#include "ui/query.h"

#include <gtest/gtest.h>

namespace movrelta::ui {
namespace {

using Words = std::vector<std::u16string>;

TEST(QueryArguments, SplitsAtEveryAmpersandAndDecodesEachWord) {
    struct Case {
        const char* query;
        Words words;
    };
    const Case cases[] = {
        {"", {}},
        {"-rpn", {u"-rpn"}},
        {"extra&-RPN", {u"extra", u"-RPN"}},
        {"a&&b&", {u"a", u"", u"b", u""}},
        {"%2Drpn", {u"-rpn"}},
        {"%2drpn", {u"-rpn"}},
        // A "%" without two hexadecimal digits after it stays.
        {"100%", {u"100%"}},
        {"%4", {u"%4"}},
        {"%zz-rpn", {u"%zz-rpn"}},
        // "+" is not a blank; an encoded "&" does not split.
        {"a+b%26c", {u"a+b&c"}},
        // UTF-8 bytes, decoded; bytes that are not UTF-8 become U+FFFD.
        {"%E6%97%A5", {u"日"}},
        {"%FF", {u"\uFFFD"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(queryArguments(c.query), c.words) << c.query;
    }
}

TEST(QueryArguments, TheRpnSwitchIsAWordOfItsOwn) {
    const auto rpn = [](const char* query) {
        for (const std::u16string& word : queryArguments(query)) {
            if (isRpnSwitch(word)) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(rpn("-rpn"));
    EXPECT_TRUE(rpn("extra&-Rpn"));
    EXPECT_TRUE(rpn("%2DRPN"));
    EXPECT_FALSE(rpn("--rpn"));
    EXPECT_FALSE(rpn("rpn"));
    EXPECT_FALSE(rpn("x=-rpn"));
    EXPECT_FALSE(rpn("-rpn%20"));
}

} // namespace
} // namespace movrelta::ui
