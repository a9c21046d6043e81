/*
 * Converts text between UTF-16 and UTF-8 and checks the results: whole arguments through
 * argumentToUtf8, console text in pieces through Utf8Decoder and Utf16Encoder. Both piecewise
 * converters carry an unfinished character from one call to the next and append to the caller's
 * string. After the last piece, finish turns a leftover part into U+FFFD.
 */
#include "cli/keys.h"
#include "cli/wide.h"
#include "worktime/text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using movrelta::cli::argumentToUtf8;
using movrelta::cli::Utf16Encoder;
using movrelta::cli::Utf8Decoder;

TEST(WindowsArguments, ReachTheKeyReaderAsUtf8) {
    EXPECT_EQ(argumentToUtf8(u"2時37分+5時10分="), "2時37分+5時10分=");
    EXPECT_EQ(argumentToUtf8(u"1時\U0001F600"), "1時\U0001F600");
    EXPECT_EQ(argumentToUtf8(u""), "");
}

TEST(WindowsArguments, AnUnpairedSurrogateIsRefusedLikeInvalidBytes) {
    for (const std::u16string& arg :
         {std::u16string(u"1日") + char16_t(0xD800), std::u16string(1, char16_t(0xDC00)) + u"=",
          std::u16string{char16_t(0xD800), u'1'}}) {
        // The lone half has to come out as invalid UTF-8. With U+FFFD in its place the bytes would
        // be valid, and decodeUtf8 would accept them.
        const std::string bytes = argumentToUtf8(arg);
        EXPECT_FALSE(movrelta::decodeUtf8(bytes)) << bytes;
        EXPECT_THROW(movrelta::cli::checkKeys(bytes), movrelta::cli::UsageError);
    }
}

TEST(ConsoleText, Utf8PiecesCutAnywhereGiveTheSameUtf16) {
    const std::string text = "'' は整数ではありません.\n   1日   0時   0分  \n\U0001F600";
    const std::u16string expected = u"'' は整数ではありません.\n   1日   0時   0分  \n\U0001F600";
    // Both ends are included, so an empty first or last piece is covered too. A cut inside 整
    // (three bytes) or the emoji (four) leaves bytes that the second call must complete.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        Utf8Decoder decoder;
        std::u16string out;
        decoder.decode(std::string_view(text).substr(0, cut), out);
        decoder.decode(std::string_view(text).substr(cut), out);
        decoder.finish(out);
        EXPECT_EQ(out, expected) << "cut at byte " << cut;
    }
}

TEST(ConsoleText, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    // A good start that breaks off, such as e6 97, gives one U+FFFD; c0 af and ed a0 80 give one
    // per byte.
    const struct {
        std::vector<std::string> pieces;
        std::u16string out;
    } cases[] = {
        {{"a\xff"
          "b"},
         u"a\uFFFDb"},
        {{"\xe6\x97"}, u"\uFFFD"},                 // cut short by the end of the text
        {{"\xe6\x97", "x"}, u"\uFFFDx"},           // cut short by a byte that does not continue
        {{"\xc0\xaf"}, u"\uFFFD\uFFFD"},           // overlong
        {{"\xed\xa0\x80"}, u"\uFFFD\uFFFD\uFFFD"}, // an encoded surrogate
        {{"\xf0\x9f", "\x98", "\x80!"}, u"\U0001F600!"},
    };
    for (const auto& c : cases) {
        Utf8Decoder decoder;
        std::u16string out;
        for (const std::string& piece : c.pieces) {
            decoder.decode(piece, out);
        }
        decoder.finish(out);
        EXPECT_EQ(out, c.out) << c.pieces.front();
    }
}

TEST(ConsoleText, Utf16PiecesJoinSurrogatePairsAcrossReads) {
    // Two units, d83d and de00. The first must wait for the next piece, since only that shows
    // whether it is half of a pair.
    const std::u16string pair = u"\U0001F600";
    const struct {
        std::vector<std::u16string> pieces;
        std::string out;
    } cases[] = {
        {{u"3時\r\n"}, "3時\r\n"},
        {{u"1" + pair.substr(0, 1), pair.substr(1) + u"="}, "1\U0001F600="},
        {{pair.substr(0, 1), u"x"}, "\uFFFDx"},
        {{u"x" + pair.substr(1)}, "x\uFFFD"},
        {{pair.substr(0, 1)}, "\uFFFD"},
    };
    for (const auto& c : cases) {
        Utf16Encoder encoder;
        std::string out;
        for (const std::u16string& piece : c.pieces) {
            encoder.encode(piece, out);
        }
        encoder.finish(out);
        EXPECT_EQ(out, c.out);
    }
}
