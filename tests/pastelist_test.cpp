#include "worktime/forms.h"
#include "worktime/pastelist.h"
#include "worktime/text.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using movrelta::PastedText;
using movrelta::readListRow;
using movrelta::readPaste;
using movrelta::toUtf8;

namespace {

std::u16string u16(std::string_view utf8) {
    return movrelta::fromUtf8(utf8);
}

// What reading a text gave: its amounts, or the message it was refused with.
struct Outcome {
    bool list = false;
    std::vector<std::int32_t> amounts;
    std::string error;

    friend bool operator==(const Outcome&, const Outcome&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
        out << (o.list ? "list" : "one") << " [";
        for (const std::int32_t a : o.amounts) {
            out << a << ' ';
        }
        return out << "] " << o.error;
    }
};

Outcome pasted(const std::u16string& text, std::int32_t day = 465) {
    try {
        const PastedText p = readPaste(text, day);
        return {p.list, p.amounts, {}};
    } catch (const movrelta::Error& e) {
        return {false, {}, toUtf8(e.message())};
    }
}

Outcome list(std::vector<std::int32_t> amounts) {
    return {true, std::move(amounts), {}};
}
Outcome one(std::int32_t amount) {
    return {false, {amount}, {}};
}
Outcome refused(std::string message) {
    return {false, {}, std::move(message)};
}

} // namespace

// Each row of a list is one amount in any form a paste reads, or a span by
// columns; headers, empty lines and blank cells are left out.
TEST(ReadPaste, RowFormsOfAList) {
    const struct {
        const char* name;
        const char* text;
        Outcome expected;
    } cases[] = {
        {"a column of clock durations", "1:30\n3:25\n2:30", list({90, 205, 150})},
        {"every form of one amount",
         "2時30分\n7.75\n1時間半\n7h45m\n1日\n   1日   0時   0分  \n-0:15",
         list({150, 465, 90, 465, 465, 465, -15})},
        {"spans in one cell", "9:00-17:45\n22:00〜1:00", list({525, 180})},
        {"spans by columns", "18:00\t19:30\n9:00\t17:45", list({90, 525})},
        {"past midnight by columns", "22:30\t0:15\n23:00\t23:00", list({105, 0})},
        {"a break in the third column", "9:00\t17:45\t0:45\n8:30\t12:00\t15分", list({480, 195})},
        {"full-width cells", "１８：００\t１９：３０\n１：３０", list({90, 90})},
        {"clock times with 時", "9時\t17時45分\n9時05分\t10時", list({525, 55})},
        {"a header and an empty line skipped", "開始\t終了\n18:00\t19:30\n\n9:00\t10:00",
         list({90, 60})},
        {"a header of one column", "時間\n1:30\n2:30", list({90, 150})},
        {"blank cells around the row", "\t18:00\t\t19:30\t\n 1:30 \t\t", list({90, 90})},
        {"an empty line at the start", "\n7:45", list({465})},
        {"a 24:00 end", "18:00\t24:00", one(360)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pasted(u16(c.text)), c.expected) << c.name;
    }
}

TEST(ReadPaste, LineEndsOfEveryKind) {
    for (const char* text : {"1:30\n3:25\n2:30", "1:30\r\n3:25\r\n2:30\r\n", "1:30\r3:25\r2:30\r",
                             "1:30\r\n3:25\n2:30\r", "1:30\n\n3:25\r\n\r\n2:30\n\n"}) {
        EXPECT_EQ(pasted(u16(text)), list({90, 205, 150})) << text;
    }
}

// One row pastes as it always has: into the entry, with the message it
// always had; a line break at its end does not make it a list.
TEST(ReadPaste, OneLineIsOneAmount) {
    const struct {
        const char* name;
        const char* text;
        Outcome expected;
    } cases[] = {
        {"one amount", "7:45", one(465)},
        {"with LF", "7:45\n", one(465)},
        {"with CRLF", "2時30分\r\n", one(150)},
        {"with several line ends", "7:45\n\n", one(465)},
        {"a spreadsheet's row of start and end", "18:00\t19:30\r\n", one(90)},
        {"a row with a break", "9:00\t17:45\t0:45", one(480)},
        {"words", "abc", refused("'abc' は時間として読めません")},
        {"words with a line end", "abc\n", refused("'abc\n' は時間として読めません")},
        {"a header alone", "開始\t終了\n", refused("'開始\t終了\n' は時間として読めません")},
        {"an empty clipboard", "", refused("クリップボードに文字列がありません")},
        {"cells that are no clock times", "1.5\t2.5", refused("'1.5\t2.5' は時間として読めません")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pasted(u16(c.text)), c.expected) << c.name;
    }
}

// A list is read whole before anything is added: the first row that
// cannot be read is named by its line and quoted as a single paste is.
TEST(ReadPaste, ABadRowRefusesTheWholeList) {
    const std::string long45(45, '7');
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"a bad row in the middle", "1:30\n3:25\n7,5\n2:30", "3 行目 '7,5' は時間として読めません"},
        {"lines counted with headers and empty lines", "開始\n\n1:30\n1時半\n",
         "4 行目 '1時半' は時間として読めません"},
        {"a long row quoted by its start", "1:30\n" + long45 + "x",
         "2 行目 '" + std::string(40, '7') + "…' は時間として読めません"},
        {"an impossible clock time in a column", "18:00\t19:30\n18:00\t25:00",
         "2 行目 '25:00' は 0:00〜24:00 の時刻ではありません"},
        {"columns that are no clock times", "1:30\n1.5\t2.5",
         "2 行目 '1.5\t2.5' は時間として読めません"},
        {"a bad break", "1:30\n9:00\t17:45\t昼休み1", "2 行目 '昼休み1' は時間として読めません"},
        {"four cells", "1:30\n9:00\t12:00\t13:00\t18:00",
         "2 行目 '9:00\t12:00\t13:00\t18:00' は時間として読めません"},
        {"the CR of a CRLF line not quoted", "1:30\r\nx7\r\n",
         "2 行目 'x7' は時間として読めません"},
        {"no row with an amount", "開始\t終了\n\t\n", "貼り付けた表に時間の行がありません"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pasted(u16(c.text)), refused(c.message)) << c.name;
    }
}

TEST(ReadPaste, ListLimits) {
    const auto rows = [](const std::string& row, std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            text += row;
        }
        return u16(text);
    };
    const std::u16string tooLong = u16("7:45\n") + std::u16string(64 * 1024, u'0');
    EXPECT_EQ(pasted(rows("7:45\n", 1000)).amounts.size(), 1000U);
    // Headers and empty lines are not rows with an amount.
    EXPECT_EQ(pasted(u16("開始\n\n") + rows("7:45\n", 1000)).amounts.size(), 1000U);
    EXPECT_EQ(pasted(rows("7:45\n", 1001)), refused("貼り付けられる表は 1,000 行までです"));
    EXPECT_EQ(pasted(tooLong), refused("貼り付けられる表は 64 KiB までです"));
    // Counted as UTF-8: 64 KiB of ASCII is read, one byte more is not, nor
    // are 22,000 three-byte characters.
    const std::u16string full = u16("7:45\n\n") + rows(" \n", 32765);
    ASSERT_EQ(full.size(), 64U * 1024);
    EXPECT_EQ(pasted(full), list({465}));
    EXPECT_EQ(pasted(full + u" "), refused("貼り付けられる表は 64 KiB までです"));
    EXPECT_EQ(pasted(u16("7:45\n") + std::u16string(22'000, u'\u3000')),
              refused("貼り付けられる表は 64 KiB までです"));
    // A long text without a line break is one amount, refused as ever.
    const std::u16string log(100'000, u'x');
    EXPECT_EQ(pasted(log), refused("'" + std::string(40, 'x') + "…' は時間として読めません"));
}

// The terminal's rows: one line at a time.
TEST(ReadListRow, SkipsRowsWithoutDigits) {
    EXPECT_EQ(readListRow(u"", 465), std::nullopt);
    EXPECT_EQ(readListRow(u"開始\t終了", 465), std::nullopt);
    EXPECT_EQ(readListRow(u"\t \t", 465), std::nullopt);
    EXPECT_EQ(readListRow(u"1日", 480), 480);
    EXPECT_EQ(readListRow(u"9:00\t17:45\t1日", 60), 465);
    EXPECT_THROW(readListRow(u"x1", 465), movrelta::AmountError);
    EXPECT_THROW(readListRow(u"9:00\t24:01", 465), movrelta::ClockTimeError);
}
