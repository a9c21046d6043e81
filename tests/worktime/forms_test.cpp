#include "worktime/forms.h"
#include "worktime/text.h"

#include <climits>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using movrelta::AmountForm;
using movrelta::formatAmount;
using movrelta::readAmount;
using movrelta::toUtf8;

namespace {

std::string format(std::int32_t v, AmountForm form, std::int32_t day = 465) {
    return toUtf8(formatAmount(v, form, day));
}

} // namespace

TEST(FormatAmount, EveryFormOfTheSameAmounts) {
    const struct {
        std::int32_t value;
        std::int32_t day;
        const char* dhm;
        const char* compact;
        const char* hours;
        const char* hm;
        const char* minutes;
    } cases[] = {
        {0, 465, "   0日   0時   0分  ", "0日0時0分", "0.00", "0:00", "0"},
        {465, 465, "   1日   0時   0分  ", "1日0時0分", "7.75", "7:45", "465"},
        {7, 465, "   0日   0時   7分  ", "0日0時7分", "0.12", "0:07", "7"},
        {1, 465, "   0日   0時   1分  ", "0日0時1分", "0.02", "0:01", "1"},
        {-1, 465, "   0日   0時   1分 -", "-0日0時1分", "-0.02", "-0:01", "-1"},
        {-120, 465, "   0日   2時   0分 -", "-0日2時0分", "-2.00", "-2:00", "-120"},
        {-125, 465, "   0日   2時   5分 -", "-0日2時5分", "-2.08", "-2:05", "-125"},
        {1500, 465, "   3日   1時  45分  ", "3日1時45分", "25.00", "25:00", "1500"},
        {615, 465, "   1日   2時  30分  ", "1日2時30分", "10.25", "10:15", "615"},
        // 100 / 60 = 1.666.. hours; 50 / 60 = 0.8333..
        {100, 465, "   0日   1時  40分  ", "0日1時40分", "1.67", "1:40", "100"},
        {-50, 465, "   0日   0時  50分 -", "-0日0時50分", "-0.83", "-0:50", "-50"},
        // The day length changes the days only.
        {480, 480, "   1日   0時   0分  ", "1日0時0分", "8.00", "8:00", "480"},
        {465, 480, "   0日   7時  45分  ", "0日7時45分", "7.75", "7:45", "465"},
        {1439, 1440, "   0日  23時  59分  ", "0日23時59分", "23.98", "23:59", "1439"},
        {61, 1, "  61日   0時   0分  ", "61日0時0分", "1.02", "1:01", "61"},
        {-90, 45, "   2日   0時   0分 -", "-2日0時0分", "-1.50", "-1:30", "-90"},
        {INT_MAX, 465, "4618244日   3時   7分  ", "4618244日3時7分", "35791394.12", "35791394:07",
         "2147483647"},
        {INT_MIN, 465, "4618244日   3時   8分 -", "-4618244日3時8分", "-35791394.13",
         "-35791394:08", "-2147483648"},
        {INT_MIN, 1, "2147483648日   0時   0分 -", "-2147483648日0時0分", "-35791394.13",
         "-35791394:08", "-2147483648"},
    };
    for (const auto& c : cases) {
        const std::string what =
            std::to_string(c.value) + " with a day of " + std::to_string(c.day);
        EXPECT_EQ(format(c.value, AmountForm::dhm, c.day), c.dhm) << what;
        EXPECT_EQ(format(c.value, AmountForm::compact, c.day), c.compact) << what;
        EXPECT_EQ(format(c.value, AmountForm::hours, c.day), c.hours) << what;
        EXPECT_EQ(format(c.value, AmountForm::hm, c.day), c.hm) << what;
        EXPECT_EQ(format(c.value, AmountForm::minutes, c.day), c.minutes) << what;
    }
}

TEST(FormatAmount, HoursRoundHalfAwayFromZero) {
    // No whole number of minutes lies exactly half way between hundredths
    // of an hour, so check the rounding against the exact fraction instead.
    for (std::int32_t v = -2000; v <= 2000; ++v) {
        const std::int64_t a = v < 0 ? -std::int64_t{v} : v;
        const std::int64_t below = a * 100 / 60;
        const std::int64_t expected = (a * 100 - below * 60) * 2 >= 60 ? below + 1 : below;
        const std::string text = format(v, AmountForm::hours);
        const std::string digits = std::to_string(expected / 100) + "." +
                                   (expected % 100 < 10 ? "0" : "") +
                                   std::to_string(expected % 100);
        EXPECT_EQ(text, (v < 0 ? "-" : "") + digits) << v;
    }
}

TEST(FormatAmount, FormNamesRoundTripAndUnknownNamesAreRefused) {
    for (const AmountForm form : movrelta::allAmountForms) {
        EXPECT_EQ(movrelta::formFromName(movrelta::formName(form)), form);
    }
    EXPECT_EQ(movrelta::formName(AmountForm::compact), "compact");
    EXPECT_FALSE(movrelta::formFromName("Hours"));
    EXPECT_FALSE(movrelta::formFromName(""));
}

TEST(FormatAmount, RefusesADayLengthOutsideItsRange) {
    EXPECT_THROW(formatAmount(1, AmountForm::dhm, 0), std::out_of_range);
    EXPECT_THROW(formatAmount(1, AmountForm::minutes, 1441), std::out_of_range);
    EXPECT_THROW(readAmount(u"1日", 0), std::out_of_range);
}

TEST(ReadAmount, AcceptsEveryWrittenForm) {
    const struct {
        const char* text;
        std::int32_t day;
        std::int32_t minutes;
    } cases[] = {
        {"1日2時30分", 465, 615},
        {"1日", 465, 465},
        {"1日", 480, 480},
        {"2日30分", 1440, 2910},
        {"2時30分", 465, 150},
        {"2時間30分", 465, 150},
        {"2時間", 465, 120},
        {"45分", 465, 45},
        {"90分", 465, 90},
        {"0日0時0分", 465, 0},
        {"-0日2時0分", 465, -120},
        {"007時", 465, 420},
        {"7:45", 465, 465},
        {"25:00", 465, 1500},
        {"0:59", 465, 59},
        {"-2:05", 465, -125},
        {"7.75", 465, 465},
        {"7.75h", 465, 465},
        {"7.75時間", 465, 465},
        {"8", 465, 480},
        {"8h", 465, 480},
        {"0.5", 465, 30},
        {"0.12", 465, 7},    // 7.2 minutes
        {"0.125", 465, 8},   // 7.5 minutes: half away from zero
        {"-0.125", 465, -8}, // and below zero too
        {"0.1249999999999999999999", 465, 7},
        {"0.0083333333333333333334", 465, 1}, // just above half a minute
        {"0.00833333", 465, 0},               // just below
        {"7.00000000000000000000000000000000000000000001", 465, 420},
        {"7h45m", 465, 465},
        {"7h", 465, 420},
        {"45m", 465, 45},
        {"0h90m", 465, 90},
        {"−1時", 465, -60}, // U+2212
        {"  7:45\t\r\n", 465, 465},
        {"\u30001日\u3000", 465, 465},
        {"\uFF11\uFF10\uFF1A\uFF13\uFF10", 465, 630},       // １０：３０
        {"\uFF0D\uFF17\uFF0E\uFF15\uFF48", 465, -450},      // －７．５ｈ
        {"\uFF12\u6642\u9593\uFF13\uFF10\u5206", 465, 150}, // ２時間３０分
        {"\uFF17\uFF48\uFF14\uFF15\uFF4D", 465, 465},       // ７ｈ４５ｍ
        // The limits of 32 bits, in every form.
        {"2147483647分", 465, INT_MAX},
        {"-2147483648分", 465, INT_MIN},
        {"4618244日3時7分", 465, INT_MAX},
        {"-4618244日3時8分", 465, INT_MIN},
        {"35791394:07", 465, INT_MAX},
        {"-35791394:08", 465, INT_MIN},
        {"35791394.12", 465, INT_MAX},  // 2147483647.2 minutes
        {"-35791394.13", 465, INT_MIN}, // 2147483647.8 minutes
        {"35791394h7m", 465, INT_MAX},
        {"2147483647日", 1, INT_MAX},
        // The display text, as a copy in the default form holds it.
        {"   1日   2時  30分  ", 465, 615},
        {"   0日   2時   0分 -", 465, 120 * -1},
        {"4618244日   3時   8分 -", 465, INT_MIN},
        {"1日 0時 0分", 480, 480},
        // What spreadsheets and timesheets put on the clipboard.
        {"7:45:00", 465, 465},
        {"0:05:00", 465, 5},
        {"-1:30:00", 465, -90},
        {"35791394:07:00", 465, INT_MAX},
        {"1h 30m", 465, 90},
        {"1 h 30 m", 465, 90},
        {"1.5 h", 465, 90},
        {"7 時間 45 分", 465, 465},
        {"7　時間　45　分", 465, 465},
        {"1日 2時", 465, 585},
        {"1時 30分", 465, 90},
        {"-1 h", 465, -60},
        {"1時間半", 465, 90},
        {"0時間半", 465, 30},
        {"1日2時間半", 465, 615},
        {"1 時間半", 465, 90},
        {"\uFF11\u6642\u9593\u534A", 465, 90}, // １時間半
        {".5", 465, 30},
        {".5h", 465, 30},
        {".25時間", 465, 15},
        {"-.5", 465, -30},
    };
    for (const auto& c : cases) {
        try {
            EXPECT_EQ(readAmount(movrelta::fromUtf8(c.text), c.day), c.minutes)
                << c.text << " with a day of " << c.day;
        } catch (const movrelta::AmountError& e) {
            ADD_FAILURE() << c.text << ": " << e.what();
        }
    }
}

TEST(ReadAmount, RefusesAnythingElseWithTheTextInTheMessage) {
    const char* const cases[] = {
        "",
        "   ",
        "-",
        "−",
        "+1時",
        "--1時",
        "- 1時",
        "1日 2時 30分 +",
        "   1日   2時  30分 --",
        "-   1日   2時  30分 -",
        "4618244日   3時   8分",
        "30分2時",
        "1時1時",
        "1時間間",
        "1日日",
        "日",
        "1.5時",
        "1.5日",
        "1.5分",
        "7:5",
        "7:60",
        "7:045",
        ":45",
        "7:",
        "7.",
        // seconds are not dropped, and only whole parts are read
        "7:45:30",
        "7:45:0",
        "7:45:000",
        "7:45:00:00",
        "45:00:",
        "7::00",
        // blanks only beside a unit
        "7 45",
        "1 2時",
        "1. 5h",
        "1時 半",
        "1時半",
        "1時間半30分",
        "半",
        "時間半",
        "1h 30",
        "1H 30M",
        "1h 30M",
        "1,5 h",
        "1,5",
        ".",
        ".h",
        "..5",
        "0.5.",
        ". 5",
        "7.5.0",
        "7,75",
        "7.75hh",
        "7.75H",
        "7h45",
        "7h45m30s",
        "h45m",
        "7m45h",
        "1e3",
        "0x10",
        "七時",
        "٣時", // Arabic-Indic digit
        "1時\u200b",
        "2147483648分",
        "-2147483649分",
        "35791394.14",
        "-35791394.15",
        "35791394:08",
        "4618244日3時8分",
        "99999999999999999999999日",
        "99999999999999999999999.5",
        "2147483647日",
    };
    for (const char* text : cases) {
        const std::u16string u16 = movrelta::fromUtf8(text);
        try {
            const std::int32_t v = readAmount(u16, 465);
            ADD_FAILURE() << "'" << text << "' read as " << v;
        } catch (const movrelta::AmountError& e) {
            EXPECT_EQ(toUtf8(e.message()), "'" + std::string(text) + "' は時間として読めません");
        }
    }
}

TEST(ReadAmount, QuotesALongTextByItsStart) {
    const std::u16string start = u"2024-05-01 12:00:01 ";
    const auto repeated = [](const std::u16string& piece, std::size_t size) {
        std::u16string text;
        text.reserve(size);
        while (text.size() + piece.size() <= size) {
            text += piece;
        }
        return text;
    };
    const std::u16string zeros(10'000'000, u'0');
    const struct {
        const char* name;
        std::u16string text;
    } cases[] = {
        {"100 KB log", repeated(start, 100'000)},
        {"1 MB log", repeated(start, 1'000'000)},
        {"10 MB log", repeated(start, 10'000'000)},
        {"10 MB of short lines", repeated(u"7:45\n", 10'000'000)},
        {"10 MB valid amount", zeros + u"1時"},
        {"1001 characters", std::u16string(1000, u'0') + u"1"},
    };
    for (const auto& c : cases) {
        try {
            readAmount(c.text, 465);
            ADD_FAILURE() << c.name << " was read";
        } catch (const movrelta::AmountError& e) {
            EXPECT_EQ(e.message(), u"'" + c.text.substr(0, 40) + u"…' は時間として読めません")
                << c.name;
        }
    }
    // Up to the limit a long text is read, leading zeros and blanks included.
    EXPECT_EQ(readAmount(std::u16string(996, u'0') + u"1時", 465), 60);
    EXPECT_EQ(readAmount(std::u16string(500, u' ') + u"7:45" + std::u16string(496, u'\n'), 465),
              465);
}

TEST(QuotedText, KeepsShortTextsWholeAndNeverSplitsACharacter) {
    using movrelta::quotedText;
    const std::u16string pair = u"\U0001F600"; // one character, two UTF-16 units
    const struct {
        const char* name;
        std::u16string text;
        std::size_t whole;
        std::u16string quoted;
    } cases[] = {
        {"40 characters", std::u16string(40, u'x'), 40, std::u16string(40, u'x')},
        {"41 characters", std::u16string(41, u'x'), 40, std::u16string(40, u'x') + u"…"},
        {"40 characters, one of two units", std::u16string(39, u'x') + pair, 40,
         std::u16string(39, u'x') + pair},
        {"a pair as the 40th character", std::u16string(39, u'x') + pair + u"y", 40,
         std::u16string(39, u'x') + pair + u"…"},
        {"a pair as the 41st character", std::u16string(40, u'x') + pair, 40,
         std::u16string(40, u'x') + u"…"},
        {"256 of 256", std::u16string(256, u'9'), 256, std::u16string(256, u'9')},
        {"257 of 256", std::u16string(257, u'9'), 256, std::u16string(40, u'9') + u"…"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quotedText(c.text, c.whole), c.quoted) << c.name;
    }
    // The integer message keeps any text a user could type whole.
    EXPECT_EQ(movrelta::ConvertError(std::u16string(256, u'9')).message(),
              u"'" + std::u16string(256, u'9') + u"' は整数ではありません");
    EXPECT_EQ(movrelta::ConvertError(std::u16string(100'000'000, u'9')).message(),
              u"'" + std::u16string(40, u'9') + u"…' は整数ではありません");
    // Any other text only up to 40 characters.
    EXPECT_EQ(movrelta::ConvertError(std::u16string(41, u'a')).message(),
              u"'" + std::u16string(40, u'a') + u"…' は整数ではありません");
}

TEST(ReadPastedAmount, AnEmptyClipboardSaysSo) {
    try {
        movrelta::readPastedAmount(u"", 465);
        ADD_FAILURE() << "an empty text was read";
    } catch (const movrelta::ClipboardError& e) {
        EXPECT_EQ(e.message(), u"クリップボードに文字列がありません");
    }
    EXPECT_EQ(movrelta::readPastedAmount(u"7:45", 465), 465);
    EXPECT_THROW(movrelta::readPastedAmount(u" ", 465), movrelta::AmountError);
}

TEST(ReadAmount, ReadsBackTheDisplayCompactHoursAndHmForms) {
    for (const std::int32_t day : {1, 60, 465, 1440}) {
        for (const std::int32_t v : {0, 1, -1, 7, 59, 60, 464, 465, 466, -100000, 123456789,
                                     INT_MAX, INT_MIN, INT_MIN + 1}) {
            for (const AmountForm form :
                 {AmountForm::dhm, AmountForm::compact, AmountForm::hours, AmountForm::hm}) {
                EXPECT_EQ(readAmount(formatAmount(v, form, day), day), v)
                    << toUtf8(formatAmount(v, form, day)) << " with a day of " << day;
            }
        }
    }
}

TEST(ReadAmount, ClockSpansAreTheTimeBetween) {
    const struct {
        const char* text;
        std::int32_t minutes;
    } cases[] = {
        {"9:00-17:45", 525},        {"9:00〜17:45", 525}, {"9:00～17:45", 525},
        {"9:00–17:45", 525},        {"9:00~17:45", 525},  {"９：００－１７：４５", 525},
        {"9時00分〜17時45分", 525}, {"9時〜17時", 480},   {"9:00 - 17:45", 525},
        {" 8:00 〜 8:05 ", 5},      {"22:00-5:00", 420}, // past midnight
        {"0:00-24:00", 1440},       {"17:00-24:00", 420}, {"9:00-9:00", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readAmount(movrelta::fromUtf8(c.text), 465), c.minutes) << c.text;
    }
    const struct {
        const char* text;
        const char* message;
    } refused[] = {
        {"9:00-25:00", "'25:00' は 0:00〜24:00 の時刻ではありません"},
        {"24:01-1:00", "'24:01' は 0:00〜24:00 の時刻ではありません"},
        {"9:75-10:00", "'9:75' は 0:00〜24:00 の時刻ではありません"},
        {"9時60分〜10時", "'9時60分' は 0:00〜24:00 の時刻ではありません"},
        {"9:0-17:45", "'9:0-17:45' は時間として読めません"},
        {"9-17", "'9-17' は時間として読めません"},
        {"9:00-", "'9:00-' は時間として読めません"},
        {"9:00-17:45-18:00", "'9:00-17:45-18:00' は時間として読めません"},
    };
    for (const auto& c : refused) {
        try {
            readAmount(movrelta::fromUtf8(c.text), 465);
            ADD_FAILURE() << c.text << ": read";
        } catch (const movrelta::Error& e) {
            EXPECT_EQ(toUtf8(e.message()), c.message) << c.text;
        }
    }
}
