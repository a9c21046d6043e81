// Reading the tape file back: whole lines only, a torn last line left out,
// anything else that is not a record marks the file damaged, and only the
// last rows asked for are kept, with what the rows left out before the
// first calculation kept left (written on the first line once a rewrite
// has left them out of the file).
#include "calc/tapefile.h"
#include "tests/support/typing.h"
#include "worktime/worktime.h"

#include <cstddef>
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

// How the text's last line ends.
enum class Tail { ended, torn, unended };

struct Case {
    const char* name;
    std::string text;
    std::size_t keep;
    std::vector<TapeRecord> wanted;
    std::size_t rows;
    bool damaged;
    Tail tail;
};

class ReadTapeFile : public ::testing::TestWithParam<Case> {};

TEST_P(ReadTapeFile, KeepsWholeRecordsOnly) {
    const Case& c = GetParam();
    const TapeFileContents contents = readTapeFile(c.text, c.keep);
    EXPECT_EQ(contents.damaged, c.damaged);
    if (!c.damaged) {
        EXPECT_EQ(contents.records, c.wanted);
        EXPECT_EQ(contents.rows, c.rows);
        EXPECT_EQ(contents.tornTail, c.tail == Tail::torn);
        EXPECT_EQ(contents.unended, c.tail == Tail::unended);
    }
}

std::string text(const std::string& shape) {
    return tapeFileText(records(shape));
}

// A row with the time it was made.
TapeRow timedRow() {
    TapeRow timed = row(2);
    timed.time = TapeTime{2026, 12, 15, 14, 3, 0, 540};
    return timed;
}

// Its line as written, `cut` bytes short of its end.
std::string timedLine(std::size_t cut) {
    const std::string line = encodeTapeRecord(timedRow());
    return line.substr(0, line.size() - cut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTapeFile,
    ::testing::Values(
        Case{"empty", "", 10, {}, 0, false, Tail::ended},
        Case{"rowsAndDividers", text("1 2 | 3"), 10, records("1 2 | 3"), 3, false, Tail::ended},
        Case{"tornLastLineLeftOut", text("1 2") + encodeTapeRecord(row(3)).substr(0, 3), 10,
             records("1 2"), 2, false, Tail::torn},
        // A whole record without its line end is read; anything else
        // without one is left out only where it can be a row cut short.
        Case{"lineEndMissingOnAWholeRecord", text("1") + encodeTapeRecord(row(2)), 10,
             records("1 2"), 2, false, Tail::unended},
        Case{"onlyAWholeRecordWithoutItsLineEnd",
             timedLine(0),
             10,
             {timedRow()},
             1,
             false,
             Tail::unended},
        Case{"dividerCutShort", text("1") + "divi", 10, records("1"), 1, false, Tail::torn},
        Case{"rowCutShortInItsStamp", text("1") + timedLine(2), 10, records("1"), 1, false,
             Tail::torn},
        Case{"onlyARowCutShort",
             encodeTapeRecord(row(2)).substr(0, 9),
             10,
             {},
             0,
             true,
             Tail::ended},
        Case{"notesWithoutALineEnd", "my notes", 10, {}, 0, true, Tail::ended},
        Case{"notesAfterRows", text("1") + "my notes", 10, {}, 0, true, Tail::ended},
        Case{"rowWordsBeyondAnyRecord",
             text("1") + "row " + std::string(2000, '1'),
             10,
             {},
             0,
             true,
             Tail::ended},
        Case{"controlCharacterAfterRows", text("1") + "row \x01", 10, {}, 0, true, Tail::ended},
        Case{"dividerFirstOrTwiceDropped", text("| 1 | | 2 |"), 10, records("1 | 2 |"), 2, false,
             Tail::ended},
        Case{"lastRowsKept", text("1 | 2 3 | 4"), 2, records("3 | 4"), 4, false, Tail::ended},
        Case{"noDividerBeforeTheFirstKeptRow", text("1 2 | 3 4"), 2, records("3 4"), 4, false,
             Tail::ended},
        Case{"keepNone", text("1 2"), 0, {}, 2, false, Tail::ended},
        Case{"garbageLine", text("1") + "not a record\n" + text("2"), 10, {}, 0, true, Tail::ended},
        Case{"emptyLine", text("1") + "\n" + text("2"), 10, {}, 0, true, Tail::ended},
        Case{"carriageReturn",
             text("1").insert(text("1").size() - 1, "\r"),
             10,
             {},
             0,
             true,
             Tail::ended},
        Case{"nulInLine", std::string("\0\n", 2), 10, {}, 0, true, Tail::ended},
        // A stamp the reader cannot take costs the time, never the row.
        Case{"yearPast9999", encodeTapeRecord(row(1)) + " at=10000-01-01T00:00:00+00:00\n", 10,
             records("1"), 1, false, Tail::ended},
        Case{"offsetOfADay", encodeTapeRecord(row(1)) + " at=2026-12-15T14:03:00+24:30\n", 10,
             records("1"), 1, false, Tail::ended},
        Case{"timeNotATime", encodeTapeRecord(row(1)) + " at=x\n", 10, records("1"), 1, false,
             Tail::ended},
        // The calculation's identity: 16 lower-case hexadecimal digits, not 0.
        Case{"identityZero",
             encodeTapeRecord(row(1)) + " calc=0000000000000000\n",
             10,
             {},
             0,
             true,
             Tail::ended},
        Case{"identityUpperCase",
             encodeTapeRecord(row(1)) + " calc=00000000000000AB\n",
             10,
             {},
             0,
             true,
             Tail::ended},
        Case{"identityShort",
             encodeTapeRecord(row(1)) + " calc=ab\n",
             10,
             {},
             0,
             true,
             Tail::ended}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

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

namespace {

// ---- what a cut calculation's dropped rows left ----

// The file a rewrite leaves when it keeps the last `keep` rows of `text`.
std::string compacted(const std::string& text, std::size_t keep) {
    const TapeFileContents kept = readTapeFile(text, keep);
    return tapeFileText(kept.records, kept.lead);
}

std::vector<TapeRow> rowsOf(const std::vector<TapeRecord>& records) {
    std::vector<TapeRow> rows;
    for (const TapeRecord& record : records) {
        rows.push_back(std::get<TapeRow>(record));
    }
    return rows;
}

// A calculation as the calculator writes it, with the identity `id` (0:
// kept without one).
std::vector<TapeRecord> typedCalculation(const std::string& keys, bool rpn, std::uint64_t id) {
    std::vector<TapeRecord> records;
    for (TapeRow row : movrelta::testing::typeCalculation(keys, rpn).rows) {
        row.calculation = id;
        records.emplace_back(row);
    }
    return records;
}

const struct {
    const char* name;
    const char* keys;
    bool rpn;
} typedCases[] = {
    {"sums and equals", "1時+2時37分-30分=5時+1時+=7分-", false},
    {"clear entry and a recalled amount", "5時+c+=1日+ma2時+r-30分=", false},
    {"modes chosen", "<2>1時-2時37分=<1>10分+<0>5分+1時=", false},
    {"a scaling", "4時+40時={× 31 ÷ 7 四捨五入}+1時-10分=", false},
    {"rpn carrying its entry", "2時37分\\+1時-0日1時0分-\\c+", true},
};

// A calculation cut anywhere, its rows left out by a rewrite of the file:
// its first row kept, corrected again or worked out again, gives what the
// calculation kept whole gives; the lead word carries all it takes.
TEST(TapeFileLead, ACutCalculationIsWorkedOutAsTheWholeOne) {
    for (const auto& c : typedCases) {
        for (const std::uint64_t id : {std::uint64_t{0}, std::uint64_t{0x5eed}}) {
            const std::vector<TapeRecord> records = typedCalculation(c.keys, c.rpn, id);
            const std::vector<TapeRow> whole = rowsOf(records);
            const std::string text = tapeFileText(records);
            for (std::size_t cut = 1; cut < whole.size(); ++cut) {
                SCOPED_TRACE(std::string(c.name) + (id != 0 ? " with an identity" : "") +
                             ", rows cut: " + std::to_string(cut));
                const std::string file = compacted(text, whole.size() - cut);
                const TapeFileContents read = readTapeFile(file);
                ASSERT_FALSE(read.damaged);
                ASSERT_TRUE(read.lead.has_value());
                EXPECT_EQ(read.lead, readTapeFile(text, whole.size() - cut).lead);
                const std::vector<TapeRow> kept = rowsOf(read.records);
                ASSERT_EQ(kept, std::vector<TapeRow>(
                                    whole.begin() + static_cast<std::ptrdiff_t>(cut), whole.end()));
                EXPECT_EQ(reworkCalculation(kept, 0, *read.lead), kept);
                if (!kept.front().isScaling()) {
                    const std::vector<TapeRow> corrected =
                        recomputeCalculation(whole, cut, 45 + kept.front().entry);
                    EXPECT_EQ(
                        recomputeCalculation(kept, 0, 45 + kept.front().entry, *read.lead),
                        std::vector<TapeRow>(corrected.begin() + static_cast<std::ptrdiff_t>(cut),
                                             corrected.end()));
                }
            }
        }
    }
}

// A file compacted, then read with fewer rows kept (more rows left out
// later), reads as the whole file read so: the lead word is the start the
// rows left out again are worked from. Calculations one after another, as
// one window writes them, some rows kept without an identity.
TEST(TapeFileLead, RowsLeftOutAgainAfterACompactionAreWorkedFromItsLead) {
    std::vector<TapeRecord> file;
    for (const auto& c : typedCases) {
        // Every other calculation kept without an identity, as an older
        // version kept them.
        const std::uint64_t id = (&c - typedCases) % 2 == 1 ? 0 : file.size() + 1;
        if (!file.empty()) {
            file.emplace_back(TapeDivider{});
        }
        const std::vector<TapeRecord> calc = typedCalculation(c.keys, c.rpn, id);
        file.insert(file.end(), calc.begin(), calc.end());
    }
    const std::string text = tapeFileText(file);
    const std::size_t rows = readTapeFile(text).rows;
    for (std::size_t first = rows; first > 0; --first) {
        const std::string once = compacted(text, first);
        EXPECT_EQ(compacted(once, first), once) << "compacting again changes nothing";
        for (std::size_t then = first; then > 0; --then) {
            SCOPED_TRACE("compacted to " + std::to_string(first) + " rows, read to " +
                         std::to_string(then));
            const TapeFileContents wanted = readTapeFile(text, then);
            const TapeFileContents read = readTapeFile(once, then);
            EXPECT_EQ(read.records, wanted.records);
            EXPECT_EQ(read.lead, wanted.lead);
            EXPECT_EQ(readTapeFile(compacted(once, then), then).lead, wanted.lead)
                << "compacted twice";
        }
    }
}

// The word as it is written and read: the first line only, a row's only,
// its six parts each in the one form written.
TEST(TapeFileLead, TheLeadWordRoundTripsOnTheFirstLine) {
    TapeRow first = row(720);
    first.calculation = 0xab;
    const std::vector<TapeRecord> records{first, row(60), TapeDivider{}, row(5)};
    const TapeLead lead{600, u'+', true, rounding::up, 60, 0};
    const std::string text = tapeFileText(records, lead);
    EXPECT_EQ(text.substr(0, text.find('\n')), encodeTapeRecord(first) + " lead=600:+:1:up:60:0");
    EXPECT_EQ(text.substr(text.find('\n') + 1), tapeFileText({row(60), TapeDivider{}, row(5)}));

    const TapeLead leads[] = {
        {},
        {-2147483648, u'-', false, rounding::none, 2147483647, -59},
        {0, 0, true, rounding::down, -1, 59},
        {2147483647, u'+', false, rounding::up, 0, 0},
    };
    for (const TapeLead& l : leads) {
        const std::string written = tapeFileText(records, l);
        const TapeFileContents read = readTapeFile(written);
        EXPECT_FALSE(read.damaged) << written;
        EXPECT_EQ(read.records, records);
        EXPECT_EQ(read.lead, l) << written;
        EXPECT_EQ(tapeFileText(read.records, read.lead), written);
    }
    // No word where there is no row to carry it; none without a lead.
    EXPECT_EQ(tapeFileText({TapeDivider{}, row(1)}, lead), tapeFileText({TapeDivider{}, row(1)}));
    EXPECT_EQ(tapeFileText({}, lead), "");
    EXPECT_EQ(tapeFileLine(row(1), std::nullopt), tapeFileLine(row(1)));
}

TEST(TapeFileLead, AMalformedLeadWordMarksTheFileDamaged) {
    const std::string first = encodeTapeRecord(row(720));
    const std::string next = tapeFileText(records("60 | 5"));
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"on the second line", first + "\n" + encodeTapeRecord(row(60)) + " lead=0:+:1:up:0:0\n"},
        {"on a divider", "divider lead=0:+:1:up:0:0\n" + next},
        {"twice", first + " lead=0:+:1:up:0:0 lead=0:+:1:up:0:0\n" + next},
        {"before the identity",
         encodeTapeRecord(row(720)) + " lead=0:+:1:up:0:0 calc=00000000000000ab\n"},
        {"two blanks before it", first + "  lead=0:+:1:up:0:0\n" + next},
        {"a blank after it", first + " lead=0:+:1:up:0:0 \n" + next},
        {"empty", first + " lead=\n" + next},
        {"five parts", first + " lead=0:+:1:up:0\n" + next},
        {"seven parts", first + " lead=0:+:1:up:0:0:0\n" + next},
        {"an empty part", first + " lead=0:+:1:up::0\n" + next},
        {"a plus sign", first + " lead=+5:+:1:up:0:0\n" + next},
        {"a leading zero", first + " lead=05:+:1:up:0:0\n" + next},
        {"minus zero", first + " lead=0:+:1:up:-0:0\n" + next},
        {"beyond 32 bits", first + " lead=2147483648:+:1:up:0:0\n" + next},
        {"an operator no key leaves", first + " lead=0:*:1:up:0:0\n" + next},
        {"no operator", first + " lead=0::1:up:0:0\n" + next},
        {"the entry flag as a word", first + " lead=0:+:true:up:0:0\n" + next},
        {"the entry flag 2", first + " lead=0:+:2:up:0:0\n" + next},
        {"half up, only a scaling's", first + " lead=0:+:1:halfup:0:0\n" + next},
        {"a mode in capitals", first + " lead=0:+:1:UP:0:0\n" + next},
        {"the word in capitals", first + " LEAD=0:+:1:up:0:0\n" + next},
        {"the word alone", "lead=0:+:1:up:0:0\n" + next},
        // A rewrite's first line is renamed into place whole, never cut
        // short: without its line end and its lead whole, it is no tape.
        {"cut short on the only line", first + " lead=0:+:1:u"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(readTapeFile(c.text).damaged) << c.name;
    }
}

} // namespace
