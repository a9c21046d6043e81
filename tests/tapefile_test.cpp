// Reading the tape file back: whole lines only, a torn last line left out,
// anything else that is not a record marks the file damaged, and only the
// last rows asked for are kept.
#include "calc/tapefile.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace movrelta;

namespace {

TapeRow row(std::int32_t result) {
    TapeRow r;
    r.key = u'+';
    r.entry = result;
    r.rounded = result;
    r.unit = 15;
    r.result = result;
    return r;
}

// "1 2 | 3": rows with results 1, 2, a divider, a row with result 3.
std::vector<TapeRecord> records(const std::string& shape) {
    std::vector<TapeRecord> out;
    std::size_t at = 0;
    while (at < shape.size()) {
        if (shape[at] == ' ') {
            ++at;
        } else if (shape[at] == '|') {
            out.emplace_back(TapeDivider{});
            ++at;
        } else {
            std::size_t used = 0;
            out.emplace_back(row(std::stoi(shape.substr(at), &used)));
            at += used;
        }
    }
    return out;
}

struct Case {
    const char* name;
    std::string text;
    std::size_t keep;
    std::vector<TapeRecord> wanted;
    std::size_t rows;
    bool damaged;
    bool torn;
};

class ReadTapeFile : public testing::TestWithParam<Case> {};

TEST_P(ReadTapeFile, KeepsWholeRecordsOnly) {
    const Case& c = GetParam();
    const TapeFileContents contents = readTapeFile(c.text, c.keep);
    EXPECT_EQ(contents.damaged, c.damaged);
    if (!c.damaged) {
        EXPECT_EQ(contents.records, c.wanted);
        EXPECT_EQ(contents.rows, c.rows);
        EXPECT_EQ(contents.tornTail, c.torn);
    }
}

std::string text(const std::string& shape) {
    return tapeFileText(records(shape));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTapeFile,
    testing::Values(
        Case{"empty", "", 10, {}, 0, false, false},
        Case{"rowsAndDividers", text("1 2 | 3"), 10, records("1 2 | 3"), 3, false, false},
        Case{"tornLastLineLeftOut", text("1 2") + encodeTapeRecord(row(3)).substr(0, 3), 10,
             records("1 2"), 2, false, true},
        Case{"lineEndMissingOnAWholeRecord", text("1") + encodeTapeRecord(row(2)), 10, records("1"),
             1, false, true},
        Case{"dividerFirstOrTwiceDropped", text("| 1 | | 2 |"), 10, records("1 | 2 |"), 2, false,
             false},
        Case{"lastRowsKept", text("1 | 2 3 | 4"), 2, records("3 | 4"), 4, false, false},
        Case{"noDividerBeforeTheFirstKeptRow", text("1 2 | 3 4"), 2, records("3 4"), 4, false,
             false},
        Case{"keepNone", text("1 2"), 0, {}, 2, false, false},
        Case{"garbageLine", text("1") + "not a record\n" + text("2"), 10, {}, 0, true, false},
        Case{"emptyLine", text("1") + "\n" + text("2"), 10, {}, 0, true, false},
        Case{
            "carriageReturn", text("1").insert(text("1").size() - 1, "\r"), 10, {}, 0, true, false},
        Case{"nulInLine", std::string("\0\n", 2), 10, {}, 0, true, false},
        // A stamp the reader cannot take costs the time, never the row.
        Case{"yearPast9999", encodeTapeRecord(row(1)) + " at=10000-01-01T00:00:00+00:00\n", 10,
             records("1"), 1, false, false},
        Case{"offsetOfADay", encodeTapeRecord(row(1)) + " at=2026-12-15T14:03:00+24:30\n", 10,
             records("1"), 1, false, false},
        Case{"timeNotATime", encodeTapeRecord(row(1)) + " at=x\n", 10, records("1"), 1, false,
             false},
        // The calculation's identity: 16 lower-case hexadecimal digits, not 0.
        Case{"identityZero",
             encodeTapeRecord(row(1)) + " calc=0000000000000000\n",
             10,
             {},
             0,
             true,
             false},
        Case{"identityUpperCase",
             encodeTapeRecord(row(1)) + " calc=00000000000000AB\n",
             10,
             {},
             0,
             true,
             false},
        Case{"identityShort", encodeTapeRecord(row(1)) + " calc=ab\n", 10, {}, 0, true, false}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(TapeFileText, ReadsBackWhatItWrites) {
    std::vector<TapeRecord> written = records("1 -2 | 2147483647 | -2147483648");
    std::get<TapeRow>(written[0]).calculation = 0xfedcba9876543210U;
    std::get<TapeRow>(written[1]).calculation = 0xfedcba9876543210U;
    std::get<TapeRow>(written[3]).calculation = 1;
    const TapeFileContents contents = readTapeFile(tapeFileText(written));
    EXPECT_FALSE(contents.damaged);
    EXPECT_EQ(contents.records, written);
}

} // namespace

// "1a 2a | 3b": rows with results 1 and 2 of calculation a, 3 of b; a
// row without a letter has no identity.
std::vector<TapeRecord> calculations(const std::string& shape) {
    std::vector<TapeRecord> out;
    for (std::size_t at = 0; at < shape.size();) {
        if (shape[at] == ' ') {
            ++at;
        } else if (shape[at] == '|') {
            out.emplace_back(TapeDivider{});
            ++at;
        } else {
            std::size_t used = 0;
            TapeRow r = row(std::stoi(shape.substr(at), &used));
            at += used;
            if (at < shape.size() && shape[at] >= 'a' && shape[at] <= 'z') {
                r.calculation = static_cast<std::uint64_t>(shape[at++] - 'a' + 1);
            }
            out.emplace_back(r);
        }
    }
    return out;
}

TEST(GroupCalculations, PutsEachCalculationsRowsTogether) {
    const struct {
        const char* file;
        const char* grouped;
    } cases[] = {
        {"", ""},
        {"1a 2a | 3b", "1a 2a | 3b"},
        // Two windows appended in turn: each calculation where it began.
        {"1a 2a | 5b 7a", "1a 2a 7a | 5b"},
        {"1a 5b 2a 6b |", "1a 2a | 5b 6b |"},
        // Rows without an identity: a calculation between dividers.
        {"1 2 | 3 4", "1 2 | 3 4"},
        {"1 2 | 3a 4", "1 2 | 3a | 4"},
        {"| 1a |", "1a |"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(groupCalculations(calculations(c.file)), calculations(c.grouped)) << c.file;
    }
}

TEST(ReplaceTapeRows, FindsACalculationByItsIdentity) {
    std::vector<TapeRecord> file = calculations("1a 2a | 5b 7a 9");
    const std::vector<TapeRecord> a = calculations("1a 2a 7a");
    std::vector<TapeRow> before;
    for (const TapeRecord& r : a) {
        before.push_back(std::get<TapeRow>(r));
    }
    EXPECT_EQ(findCalculation(file, before), (std::vector<std::size_t>{0, 1, 4}));
    // Another window's copy without the last row is not what the file holds.
    EXPECT_FALSE(replaceTapeRows(file, {before[0], before[1]}, {}));
    const std::vector<TapeRecord> corrected = calculations("3a 5a 12a");
    EXPECT_TRUE(replaceTapeRows(file, before,
                                {std::get<TapeRow>(corrected[0]), std::get<TapeRow>(corrected[1]),
                                 std::get<TapeRow>(corrected[2])}));
    EXPECT_EQ(file, calculations("3a 5a 12a | 5b 9"));

    // A calculation put back after the row before it, between dividers.
    const TapeRow back = std::get<TapeRow>(calculations("4c")[0]);
    const struct {
        const char* file;
        std::optional<std::size_t> after;
        const char* wanted;
    } inserts[] = {
        {"1a | | 5b", 0, "1a | 4c | 5b"}, {"1a |", 0, "1a | 4c"},   {"1a 5b", 0, "1a | 4c | 5b"},
        {"5b", std::nullopt, "4c | 5b"},  {"", std::nullopt, "4c"},
    };
    for (const auto& c : inserts) {
        std::vector<TapeRecord> records = calculations(c.file);
        replaceTapeRowsAt(records, {}, {back}, c.after);
        EXPECT_EQ(records, calculations(c.wanted)) << c.file;
    }
}

TEST(ReplaceTapeRows, ReplacesTheLastRunOfTheRowsGiven) {
    const struct {
        const char* name;
        const char* file;
        std::vector<TapeRow> before;
        std::vector<TapeRow> after;
        const char* expected; // nullptr: not found, unchanged
    } cases[] = {
        {"a corrected calculation", "1 2 | 3 4", {row(3), row(4)}, {row(5), row(6)}, "1 2 | 5 6"},
        {"a deleted row", "1 2 | 3 4", {row(3), row(4)}, {row(6)}, "1 2 | 6"},
        {"a deletion undone", "1 | 6", {row(6)}, {row(3), row(4)}, "1 | 3 4"},
        {"the last of two equal runs", "3 | 3 | 1", {row(3)}, {row(7)}, "3 | 7 | 1"},
        {"the only row taken out", "1 | 3 | 4", {row(3)}, {}, "1 | | 4"},
        {"another window's row in between",
         "3 9 4 1",
         {row(3), row(4)},
         {row(5), row(6)},
         "5 6 9 1"},
        {"another window's all clear in between", "3 | 4", {row(3), row(4)}, {row(6)}, "6 |"},
        {"found from the end", "3 4 3 9 4", {row(3), row(4)}, {row(5)}, "3 4 5 9"},
        {"not all there", "1 2 4", {row(3), row(4)}, {row(5)}, nullptr},
        {"not in order", "4 3", {row(3), row(4)}, {row(5)}, nullptr},
        {"not there", "1 2", {row(3)}, {row(5)}, nullptr},
        {"nothing to find", "1 2", {}, {row(5)}, nullptr},
    };
    for (const auto& c : cases) {
        std::vector<TapeRecord> file = records(c.file);
        const bool done = replaceTapeRows(file, c.before, c.after);
        EXPECT_EQ(done, c.expected != nullptr) << c.name;
        EXPECT_EQ(file, records(c.expected != nullptr ? c.expected : c.file)) << c.name;
    }
}
