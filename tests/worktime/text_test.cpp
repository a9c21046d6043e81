/*
 * Checks the UTF-8 and UTF-16 conversions, which come in two kinds. The strict decoder returns no
 * value for malformed bytes, while the lenient conversions put U+FFFD in place of what they can't
 * convert and carry on.
 */
#include "worktime/text.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using movrelta::decodeUtf8;

// The rows sit on the limits where the encoded length changes, such as U+07FF and U+0800, and on
// both sides of the surrogate gap.
TEST(Utf8, DecodesEveryLengthUpToTheLastCodePoint) {
    const struct {
        std::string bytes;
        std::u32string chars;
    } cases[] = {
        {"", U""},
        {"a\x7f", U"a\x7f"},
        {"\xc2\x80\xdf\xbf", U"\u0080\u07ff"},
        {"\xe0\xa0\x80\xef\xbf\xbf", U"\u0800\uffff"},
        {"\xed\x9f\xbf\xee\x80\x80", U"\ud7ff\ue000"},
        {"2時37分", U"2時37分"},
        {"\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", U"\U00010000\U0010ffff"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeUtf8(c.bytes), c.chars) << c.bytes;
        // Going back through UTF-16 makes the last row use surrogate pairs.
        EXPECT_EQ(movrelta::toUtf8(movrelta::toUtf16(c.chars)), c.bytes) << c.bytes;
    }
}

TEST(Utf8, RefusesWhatIsNotUtf8) {
    const char* const cases[] = {
        // continuation bytes without a lead
        "\x80",
        "a\xbf",
        // overlong forms
        "\xc0\xaf",
        "\xc1\xbf",
        "\xe0\x9f\xbf",
        "\xf0\x8f\xbf\xbf",
        // encoded surrogates
        "\xed\xa0\x80",
        "\xed\xbf\xbf",
        // past U+10FFFF, and bytes that never occur
        "\xf4\x90\x80\x80",
        "\xf5\x80\x80\x80",
        "\xff",
        // cut short, or a lead byte followed by a non-continuation
        "\xe6\x97",
        "\xf0\x9f\x98",
        "\xe6\x41\xa5",
        "\xc3\xc3\xa9",
    };
    for (const char* bytes : cases) {
        // One bad byte refuses the whole input, even after a valid "a". The result is nullopt, not
        // an empty string, which is what empty input decodes to.
        EXPECT_EQ(decodeUtf8(bytes), std::nullopt) << bytes;
    }
}

TEST(Utf8, LenientConversionsReplaceWhatTheyCannotCarry) {
    // The cut-off sequence at the end yields one U+FFFD for each of its two bytes.
    EXPECT_EQ(movrelta::fromUtf8("2時\xff分\xe6\x97"), u"2時\ufffd分\ufffd\ufffd");
    EXPECT_EQ(movrelta::fromUtf8("\xf0\x9f\x98\x80"), u"\U0001F600");

    // A surrogate without its partner becomes EF BF BD and its neighbour survives; a pair in the
    // wrong order gives two replacements. One literal is split before the "a" because the hex
    // escape would otherwise take it as another digit.
    const struct {
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {u"\U0001F600", "\xf0\x9f\x98\x80"},
        {std::u16string{0xD83D, u'a'}, "\xef\xbf\xbd"
                                       "a"},
        {std::u16string{u'a', 0xDE00}, "a\xef\xbf\xbd"},
        {std::u16string{0xDE00, 0xD83D}, "\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(movrelta::toUtf8(c.text), c.bytes);
    }
}
