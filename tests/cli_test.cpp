/*
 * Runs the command line program on given arguments and input and compares its output, error text
 * and exit status: 0 for success, 1 when a key reported an error, 2 for a usage error. Most tests
 * call movrelta::cli::run in this process with string streams. Two tests instead give it stream
 * buffers that share one string as the file, which makes the order of writes and the moments of
 * flushing visible. The last test starts the built program through the shell.
 */
#include "cli/app.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

struct Outcome {
    std::string out;
    std::string err;
    int status;
};

// With no input given, the stream is at its end from the start, so a call without keys reads no
// line and returns.
Outcome runCli(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = movrelta::cli::run(args, in, out, err);
    return {out.str(), err.str(), status};
}

// The sign has the last column before the newline: a negative result ends in " -" where this one
// ends in two blanks.
constexpr const char* zero = "   0日   0時   0分  \n";

// A standard output that is not a terminal: what is written reaches the file
// only when flushed. Standard error writes straight into the same file.
class HeldOutput : public std::stringbuf {
public:
    explicit HeldOutput(std::string& file) : file_(file) {}

protected:
    // Called when the stream is flushed. The buffer is emptied after the copy, or the next flush
    // would write the same text again. Text that is not flushed does not reach the file, not even
    // on destruction.
    int sync() override {
        file_ += str();
        str("");
        return 0;
    }

private:
    std::string& file_;
};

class Unbuffered : public std::streambuf {
public:
    explicit Unbuffered(std::string& file) : file_(file) {}

protected:
    // No put area is ever set, so a single character comes here at once and longer text goes to
    // xsputn; nothing is held back.
    int_type overflow(int_type c) override {
        file_.push_back(traits_type::to_char_type(c));
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        file_.append(s, static_cast<std::size_t>(n));
        return n;
    }

private:
    std::string& file_;
};

// Input that arrives one line at a time, as typed at a terminal or written
// by a program through a pipe; notes what the file held each time the
// program waited for the next line.
class LineByLine : public std::streambuf {
public:
    LineByLine(std::vector<std::string> lines, const std::string& file)
        : lines_(std::move(lines)), file_(file) {}

    // One entry for each call of underflow, including the call that finds no more lines, so three
    // lines give four entries.
    std::vector<std::string> seenWhileWaiting;

protected:
    int_type underflow() override {
        // The copy is taken before the next line is handed over, so it holds just what was flushed
        // in answer to the earlier lines.
        seenWhileWaiting.push_back(file_);
        if (next_ == lines_.size()) {
            return traits_type::eof();
        }
        // The get area points into current_, which therefore has to stay unchanged until the next
        // underflow. Lines must not be empty, because the first character is returned as the one
        // now available.
        current_ = lines_[next_++];
        setg(current_.data(), current_.data(), current_.data() + current_.size());
        return traits_type::to_int_type(current_[0]);
    }

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    std::string current_;
    const std::string& file_;
};

} // namespace

TEST(Cli, PrintsTheResultAfterEachArgumentOrLine) {
    // By default the unit is 15 minutes and a day is 465. In the first row 2時37分 rounds down to
    // 150 minutes and 5時10分 up to 315, and 150 + 315 = 465 is one day. Keys carry on from one
    // argument or line to the next, so 5時- in the second row gives 1日5時. A carriage return before
    // the newline is dropped, while a typed \r is a key that works out the result. With unit -15,
    // 37 / -15 rounded down is -3, and -3 * -15 = 45.
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string out;
    } cases[] = {
        {{"2時37分+5時10分="}, "", "   1日   0時   0分  \n"},
        {{"1日+", "=", "5時-"},
         "",
         "   1日   0時   0分  \n   1日   0時   0分  \n   1日   5時   0分  \n"},
        {{}, "1日+\n=\n", "   1日   0時   0分  \n   1日   0時   0分  \n"},
        {{}, "1日\r\n\\r\n", "   0日   0時   0分  \n   1日   0時   0分  \n"},
        {{}, "\n", zero},
        {{}, "", ""},
        {{"-RPN", "1日\\r2時-"}, "", "   0日   2時   0分 -\n"},
        {{"1日\\r2時-", "-Rpn"}, "", "   0日   2時   0分 -\n"},
        {{"--mode", "1", "37分="}, "", "   0日   0時  45分  \n"},
        {{"--mode=2", "--unit=7", "37分="}, "", "   0日   0時  37分  \n"},
        {{"--unit", "-15", "37分="}, "", "   0日   0時  45分  \n"},
        {{"--", "-1時="}, "", "   0日   1時   0分 -\n"},
        {{"-"}, "", zero},
        {{"1時", "\\u0030\\u002e\\u003D"}, "", std::string(zero) + "   0日   1時   0分  \n"},
        {{"1時\U0001F600="}, "", "   0日   1時   0分  \n"},
        {{"12\\b\\b3日="}, "", "   3日   0時   0分  \n"},
        {{"\\\\1日="}, "", "   1日   0時   0分  \n"},
    };
    for (const auto& c : cases) {
        const Outcome o = runCli(c.args, c.input);
        EXPECT_EQ(o.out, c.out) << (c.args.empty() ? c.input : c.args.back());
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(o.status, 0);
    }
}

TEST(Cli, TraceWritesOneJsonObjectPerKey) {
    // Two arguments with four keys each give eight objects and no plain result lines. The + moves
    // 1日 into the result, clears the entry and changes the mode from 0 to 1. The escape key, the
    // backslash and the emoji change nothing but still get their object, with the first two
    // escaped for JSON.
    const Outcome o = runCli({"--trace", "1日+m", "\\e時\\\\\U0001F600"});
    const std::string expected =
        R"({"key": "1", "result": "   0日   0時   0分  ", "entry": "   0日   0時   0分    1", "memory": "", "operator": "", "mode": 0, "error": null}
{"key": "日", "result": "   0日   0時   0分  ", "entry": "   1日   0時   0分", "memory": "", "operator": "", "mode": 0, "error": null}
{"key": "+", "result": "   1日   0時   0分  ", "entry": "   0日   0時   0分  ", "memory": "", "operator": "+", "mode": 1, "error": null}
{"key": "m", "result": "   1日   0時   0分  ", "entry": "   0日   0時   0分  ", "memory": "M", "operator": "+", "mode": 1, "error": null}
{"key": "\u001b", "result": "   1日   0時   0分  ", "entry": "   0日   0時   0分  ", "memory": "M", "operator": "+", "mode": 1, "error": null}
{"key": "時", "result": "   1日   0時   0分  ", "entry": "   0日   0時   0分", "memory": "M", "operator": "+", "mode": 1, "error": null}
{"key": "\\", "result": "   1日   0時   0分  ", "entry": "   0日   0時   0分", "memory": "M", "operator": "+", "mode": 1, "error": null}
{"key": "😀", "result": "   1日   0時   0分  ", "entry": "   0日   0時   0分", "memory": "M", "operator": "+", "mode": 1, "error": null}
)";
    EXPECT_EQ(o.out, expected);
    EXPECT_EQ(o.status, 0);
}

TEST(Cli, FailingKeysReportTheErrorBoxTextAndGoOn) {
    // An empty unit is not a usage error: the text is read as a number when + has to round, and
    // the key fails then. Here --trace stands after the keys and still applies to them.
    Outcome o = runCli({"--unit", "", "1日+", "--trace"});
    EXPECT_EQ(o.err, "'' は整数ではありません.\n");
    EXPECT_EQ(o.status, 1);
    // The failed + leaves the state as it was: 1日 is still the entry, and no operator is set.
    EXPECT_NE(
        o.out.find(
            R"("key": "+", "result": "   0日   0時   0分  ", "entry": "   1日   0時   0分", "memory": "", "operator": "", "mode": 0, "error": "'' は整数ではありません."})"),
        std::string::npos)
        << o.out;

    // Mode 2 does not round, so the unit of 0 is not divided by, although the option comes after
    // the keys.
    o = runCli({"--unit", "0", "20分+", "a", "--mode", "2"});
    EXPECT_EQ(o.out, std::string("   0日   0時  20分  \n") + zero)
        << "the options apply before any key";
    EXPECT_EQ(o.status, 0);

    // 20 / 0 gives the first message, the keys a and c one each of the next two, and 2147483648 is
    // one more than a signed 32-bit integer can hold. Each argument still prints its result line.
    o = runCli({"--unit", "0", "20分+", "\\u0061c", "2147483648."});
    EXPECT_EQ(o.err, "0 による浮動小数点数除算.\n不正な浮動小数点数演算命令.\n"
                     "不正な浮動小数点数演算命令.\n'2147483648' は整数ではありません.\n");
    EXPECT_EQ(o.out, std::string(zero) + zero + zero);
    EXPECT_EQ(o.status, 1);
}

// Output is held until flushed and errors are not, so run has to flush its output before it writes
// an error. Otherwise the error would land ahead of results that came earlier.
TEST(Cli, ResultsAndErrorsKeepTheirOrderInOneFile) {
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string file;
    } cases[] = {
        {{"--unit", ""},
         "1日\n+\n2時\n=\n",
         std::string(zero) + "'' は整数ではありません.\n" + zero + zero +
             "'' は整数ではありません.\n" + zero},
        {{"--trace", "--unit", "", "1+"},
         "",
         R"({"key": "1", "result": "   0日   0時   0分  ", "entry": "   0日   0時   0分    1", "memory": "", "operator": "", "mode": 0, "error": null}
'' は整数ではありません.
{"key": "+", "result": "   0日   0時   0分  ", "entry": "   0日   0時   0分    1", "memory": "", "operator": "", "mode": 0, "error": "'' は整数ではありません."}
)"},
        {{"1日=", "2時\\q="},
         "",
         "   1日   0時   0分  \nmovrelta-cli: unknown escape '\\q'\n"
         "Try 'movrelta-cli --help' for more information.\n"},
    };
    for (const auto& c : cases) {
        // Declared before the two buffers because both keep a reference to it. The comparison
        // after run also fails if run returns with output not yet flushed.
        std::string file;
        HeldOutput held(file);
        Unbuffered direct(file);
        std::ostream out(&held);
        std::ostream err(&direct);
        std::istringstream in(c.input);
        movrelta::cli::run(c.args, in, out, err);
        EXPECT_EQ(file, c.file);
    }
}

TEST(Cli, AnswersEachLineBeforeWaitingForTheNext) {
    std::string file;
    HeldOutput held(file);
    Unbuffered direct(file);
    std::ostream out(&held);
    std::ostream err(&direct);
    LineByLine lines({"1日+\n", "2時=\n", "=\n"}, file);
    std::istream in(&lines);
    EXPECT_EQ(movrelta::cli::run({}, in, out, err), 0);
    const std::string first = "   1日   0時   0分  \n";
    const std::string second = first + "   1日   2時   0分  \n";
    // The first wait sees an empty file, and each later one sees the answers to all lines read so
    // far. The fourth is the wait that meets the end of the input.
    EXPECT_EQ(lines.seenWhileWaiting, (std::vector<std::string>{"", first, second, second + zero}));
}

TEST(Cli, LongLinesGiveTheSameTexts) {
    const std::string digits(100000, '1');
    std::string backspaces;
    for (int i = 0; i < 99999; ++i) {
        backspaces += "\\b";
    }
    // The 99999 backspaces leave one digit of 100000, so the first argument is 1日. The second
    // fails at 分, with the whole number in the message, and the result stays at 1日.
    Outcome o = runCli({digits + backspaces + "日=", digits + "分"});
    EXPECT_EQ(o.out, std::string("   1日   0時   0分  \n") + "   1日   0時   0分  \n");
    EXPECT_EQ(o.err, "'" + digits + "' は整数ではありません.\n");

    // Each object repeats the digits typed so far, so 3000 digits already add up to about 4.5
    // million in the whole trace; the last object alone is compared. No brace occurs inside an
    // object, so the last one found starts it.
    o = runCli({"--trace", "1時" + digits.substr(0, 3000)});
    const std::string last = o.out.substr(o.out.rfind("{"));
    EXPECT_EQ(last,
              R"({"key": "1", "result": "   0日   0時   0分  ", "entry": "   0日   1時   0分    )" +
                  digits.substr(0, 3000) +
                  R"(", "memory": "", "operator": "", "mode": 0, "error": null})"
                  "\n");
}

TEST(Cli, UsageErrorsExitWith2BeforeTheOffendingKeysRun) {
    // Bytes are checked before escapes, so \q followed by ff is reported as invalid UTF-8. A day
    // length runs from 1 to 1440 in plain digits, without sign, blank or point. Arguments and
    // lines are checked as they come up: 1日= prints its result before the bad escape in the next
    // argument is refused. Keys that begin with a minus, such as -5時, are taken for an option
    // unless -- stands before them.
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string out;
        std::string message;
    } cases[] = {
        {{"--bogus", "1日="}, "", "", "unrecognized option '--bogus'"},
        {{"--rpn"}, "", "", "unrecognized option '--rpn'"},
        {{"-5時"}, "", "", "unrecognized option '-5時'"},
        {{"--unit"}, "", "", "option '--unit' requires an argument"},
        {{"--mode"}, "", "", "option '--mode' requires an argument"},
        {{"--mode", "3"}, "", "", "invalid mode '3'"},
        {{"--mode", "01"}, "", "", "invalid mode '01'"},
        {{"--mode=-1"}, "", "", "invalid mode '-1'"},
        {{"1日=", "2時\\q="}, "", "   1日   0時   0分  \n", "unknown escape '\\q'"},
        {{"1日=\\"}, "", "", "unknown escape"},
        {{"\\u12G4"}, "", "", "four hexadecimal digits"},
        {{"\\u12"}, "", "", "four hexadecimal digits"},
        {{"1日", "\xff"}, "", "", "not valid UTF-8"},
        {{"\\q\xff"}, "", "", "not valid UTF-8"},
        {{"--unit", "\xc0\xaf"}, "", "", "not valid UTF-8"},
        {{}, "1日=\n2時\xed\xa0\x80=\n3時=\n", "   1日   0時   0分  \n", "not valid UTF-8"},
        {{"--day-minutes", "0", "1日="}, "", "", "invalid day length '0'"},
        {{"--day-minutes=1441"}, "", "", "invalid day length '1441'"},
        {{"--day-minutes", "-5"}, "", "", "invalid day length '-5'"},
        {{"--day-minutes", "+480"}, "", "", "invalid day length '+480'"},
        {{"--day-minutes", "7.5"}, "", "", "invalid day length '7.5'"},
        {{"--day-minutes", " 480"}, "", "", "invalid day length ' 480'"},
        {{"--day-minutes="}, "", "", "invalid day length ''"},
        {{"--day-minutes", "99999999999999999999"}, "", "", "invalid day length"},
        {{"--day-minutes"}, "", "", "option '--day-minutes' requires an argument"},
        {{"--day-minutesx=5"}, "", "", "unrecognized option '--day-minutesx=5'"},
        {{"--format", "Hours"}, "", "", "invalid format 'Hours'"},
        {{"--format="}, "", "", "invalid format ''"},
        {{"--format"}, "", "", "option '--format' requires an argument"},
        {{"--tape", "1日=", "--trace"}, "", "", "'--tape' and '--trace' cannot be used together"},
    };
    for (const auto& c : cases) {
        const Outcome o = runCli(c.args, c.input);
        EXPECT_EQ(o.status, 2) << c.message;
        EXPECT_EQ(o.out.substr(0, c.out.size()), c.out) << c.message;
        // Part of the message is enough here, since the text around it includes the program name
        // and the hint to use --help.
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("--help"), std::string::npos) << o.err;
    }
}

TEST(Cli, DayLengthAndFormatShapeTheResultLines) {
    // With a day of 480 minutes, 1日2時37分 is 637, which rounds down to 630, or 1日2時30分. A day of 1
    // turns an hour into 60日. Hours have two decimals, so 7 minutes are 0.12. The sign moves to
    // the front in the formats other than dhm, and when --format is given twice the last one
    // counts. Leading zeros are accepted in a day length, as 0480 shows, but not in a mode.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--day-minutes", "480", "1日2時37分+"}, "   1日   2時  30分  \n"},
        {{"--day-minutes=480", "7時45分="}, "   0日   7時  45分  \n"},
        {{"--day-minutes", "0480", "1日="}, "   1日   0時   0分  \n"},
        {{"--day-minutes", "1", "1時=", "a2時-3時="},
         "  60日   0時   0分  \n  60日   0時   0分 -\n"},
        {{"--format", "dhm", "1日="}, "   1日   0時   0分  \n"},
        {{"--format", "compact", "2時-", "3時="}, "0日2時0分\n-0日1時0分\n"},
        {{"--format=hours", "--mode=2", "7分=", "465分="}, "0.12\n7.75\n"},
        {{"--format=hm", "--mode", "2", "--", "-2時5分="}, "-2:05\n"},
        {{"--format", "minutes", "1日=", "a"}, "465\n0\n"},
        {{"--format", "compact", "--day-minutes", "480", "1日-465分="}, "0日0時15分\n"},
        {{"-rpn", "--format", "hours", "1日\\r", "2時-"}, "7.75\n-2.00\n"},
        {{"--format", "minutes", "--format", "hm", "90分="}, "1:30\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = runCli(c.args);
        EXPECT_EQ(o.out, c.out) << c.args.back();
        EXPECT_EQ(o.status, 0) << c.args.back();
    }
}

TEST(Cli, DayLengthAppliesToTheTraceWhichNoFormatChanges) {
    const Outcome o = runCli({"--trace", "--day-minutes", "480", "--format", "hours", "8時="});
    EXPECT_NE(o.out.find(R"({"key": "=", "result": "   1日   0時   0分  ")"), std::string::npos)
        << o.out;
    // 8時 would be 8.00 in the hours format, so this text would appear if the format reached the
    // trace.
    EXPECT_EQ(o.out.find("8.00"), std::string::npos) << o.out;
}

TEST(Cli, TapeWritesCsvRowsAndKeepsErrorsAndStatus) {
    Outcome o = runCli({"--tape", "--unit", "0", "20分+", "c", "--format", "hours"});
    // The heading is written even when no row follows. Neither the failed + nor c leaves a row,
    // and --format does not change the columns.
    EXPECT_EQ(o.out, "key,entry,entry_minutes,rounded,rounded_minutes,unit,mode,result,"
                     "result_minutes,result_hours\n");
    EXPECT_EQ(o.err, "0 による浮動小数点数除算.\n不正な浮動小数点数演算命令.\n");
    EXPECT_EQ(o.status, 1);

    // No cell a spreadsheet would take for a formula; no time column.
    o = runCli({"--tape", "--day-minutes", "480", "--mode", "2"},
               "1日1分+\na\n\n2時=\na-3時=\n");
    // The line with a and the blank line add no row. Mode 2 keeps 481 unrounded in the first row,
    // and after a the rounding is down again. The negative time starts with the minus sign U+2212,
    // while the number columns keep the plain hyphen.
    EXPECT_EQ(o.out, "key,entry,entry_minutes,rounded,rounded_minutes,unit,mode,result,"
                     "result_minutes,result_hours\n"
                     "plus,1日0時1分,481,1日0時1分,481,15,none,1日0時1分,481,8.02\n"
                     "equals,0日2時0分,120,0日2時0分,120,15,down,0日2時0分,120,2.00\n"
                     "minus,0日0時0分,0,0日0時0分,0,15,down,0日0時0分,0,0.00\n"
                     "equals,0日3時0分,180,0日3時0分,180,15,up,−0日3時0分,-180,-3.00\n");
    EXPECT_EQ(o.status, 0);
}

TEST(Cli, HelpAndVersionAsGnuToolsDo) {
    Outcome o = runCli({"--version", "1日"});
    EXPECT_EQ(o.out.substr(0, o.out.find('\n')), "movrelta-cli (Movrelta) 1.0.0.0");
    EXPECT_EQ(o.status, 0);
    o = runCli({"--help"});
    // Searching backwards from position 0 can match at the very start alone, so this tests how the
    // text begins.
    EXPECT_EQ(o.out.rfind("Usage: movrelta-cli", 0), 0u);
    EXPECT_EQ(o.status, 0);
}

// The installed program, end to end: arguments, standard streams, status.
// (The Windows build is checked the same way by tests/windows/cli-checks.sh.)
#ifndef _WIN32
TEST(CliProcess, RunsAsACommand) {
    // The shell runs these lines, so the quotes keep an empty unit as an argument of its own.
    // Where a row ends in a pipe to wc, the status is that of wc. Rows with 2>&1 also check that
    // errors and results keep their order in a real pipe.
    const struct {
        std::string command;
        std::string out;
        int status;
    } cases[] = {
        {"'2時37分+5時10分='", "   1日   0時   0分  \n", 0},
        {"--unit '' '1日+' 2>&1", "'' は整数ではありません.\n   0日   0時   0分  \n", 1},
        {"--nope 2>/dev/null", "", 2},
        {"-rpn < /dev/null", "", 0},
        {"--trace 5 | wc -l", "1\n", 0},
        {"--tape '2時37分+5時10分='",
         "key,entry,entry_minutes,rounded,rounded_minutes,unit,mode,result,result_minutes,"
         "result_hours\n"
         "plus,0日2時37分,157,0日2時30分,150,15,down,0日2時30分,150,2.50\n"
         "equals,0日5時10分,310,0日5時15分,315,15,up,1日0時0分,465,7.75\n",
         0},
        {"--tape --unit '' '1日+' 2>&1",
         "key,entry,entry_minutes,rounded,rounded_minutes,unit,mode,result,result_minutes,"
         "result_hours\n'' は整数ではありません.\n",
         1},
        {"--tape --trace 1 2>/dev/null", "", 2},
        {"--day-minutes=480 --format=hm '1日+'", "8:00\n", 0},
        {"--day-minutes 1441 1 2>/dev/null", "", 2},
        {"--format days 1 2>/dev/null", "", 2},
        {"--format compact '1日+1時'", "1日0時0分\n", 0},
    };
    for (const auto& c : cases) {
        const std::string command = std::string(MOVRELTA_CLI_PATH) + " " + c.command;
        FILE* pipe = popen(command.c_str(), "r");
        // Ends the test at once, since reading from a null stream is undefined.
        ASSERT_NE(pipe, nullptr);
        std::string out;
        std::array<char, 256> buffer{};
        // Reads until nothing more comes, before the pipe is closed; closing early could stop the
        // program in the middle of a write and change its status.
        while (const std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) {
            out.append(buffer.data(), n);
        }
        // Waits for the command to end. The value is a wait status, from which WEXITSTATUS takes
        // the exit code.
        const int status = pclose(pipe);
        EXPECT_EQ(out, c.out) << c.command;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.command;
    }
}
#endif
