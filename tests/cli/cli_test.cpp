/*
 * Runs the command-line calculator in process through cli::run with string arguments and streams,
 * and on systems other than Windows also as a real program through a shell pipe. The checks
 * compare standard output, standard error and the exit status: 0 for success, 1 when a key or an
 * input line failed, 2 for a usage error, 3 for a failed read or write, 4 for a thrown exception.
 * Special stream buffers model a held output, an unbuffered error stream, input arriving line by
 * line and devices that fail, so flush order and error paths can be tested without a terminal or a
 * full disk.
 */
#include "cli/app.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <new>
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

Outcome runCli(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = movrelta::cli::run(args, in, out, err);
    return {out.str(), err.str(), status};
}

constexpr const char* zero = "   0日   0時   0分  \n";

// A standard output that is not a terminal: what is written reaches the file
// only when flushed. Standard error writes straight into the same file.
class HeldOutput : public std::stringbuf {
public:
    explicit HeldOutput(std::string& file) : file_(file) {}

protected:
    // Moves everything held so far into the file and empties the buffer; without the second step
    // the next flush would append the same text again. Output that run leaves unflushed never
    // reaches the file, and the order tests would show it.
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
    // Single characters arrive here and longer texts in xsputn. Both append at once, so an error
    // message lands in the file the moment it is written and shows whether the held output was
    // flushed before it.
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

    std::vector<std::string> seenWhileWaiting;

protected:
    // Called when the reader has used up the current line. It notes the file first and then hands
    // out the next line, so three lines give four notes, the last one taken at the end of input.
    // The return value is the first character of the line, so no line may be empty.
    int_type underflow() override {
        seenWhileWaiting.push_back(file_);
        if (next_ == lines_.size()) {
            return traits_type::eof();
        }
        // The get area points into this string, so it must stay unchanged until the next call.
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
    // One calculator serves all arguments or lines of a run, which is why 5時- in a third argument
    // adds to the day left by the first. Options may also follow the keys, and -- ends them so
    // that -1時= can be typed as keys. An empty line still gives a result; no input at all gives
    // none. A unit of -15 is accepted: 37 / -15 goes down to -3, and -3 x -15 is 45.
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
    // Keys that the calculator ignores, such as \e and the emoji, still get an object, and the
    // emoji counts as one key although UTF-16 needs two units for it. 時 without digits stores 0
    // hours, seen in the lost trailing blanks of the entry. The escape character and the backslash
    // are escaped in the key text, while 日 and the emoji stay UTF-8.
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
    // --trace stands after the keys and still applies to them. The same text goes to standard
    // error and into the error field of the object, with a full stop added to the calculator's own
    // message.
    Outcome o = runCli({"--unit", "", "1日+", "--trace"});
    EXPECT_EQ(o.err, "'' は整数ではありません.\n");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(
        o.out.find(
            R"("key": "+", "result": "   0日   0時   0分  ", "entry": "   1日   0時   0分", "memory": "", "operator": "", "mode": 0, "error": "'' は整数ではありません."})"),
        std::string::npos)
        << o.out;

    o = runCli({"--unit", "0", "20分+", "a", "--mode", "2"});
    EXPECT_EQ(o.out, std::string("   0日   0時  20分  \n") + zero)
        << "the options apply before any key";
    EXPECT_EQ(o.status, 0);

    o = runCli({"--unit", "0", "20分+", "\\u0061c", "2147483648."});
    EXPECT_EQ(o.err, "0 による浮動小数点数除算.\n不正な浮動小数点数演算命令.\n"
                     "不正な浮動小数点数演算命令.\n'2147483648' は整数ではありません.\n");
    EXPECT_EQ(o.out, std::string(zero) + zero + zero);
    EXPECT_EQ(o.status, 1);
}

TEST(Cli, ResultsAndErrorsKeepTheirOrderInOneFile) {
    // Both streams end in one string, as after 2>&1, so the expected order holds only if standard
    // output is flushed before an error is written and again at the end. A failing key does not
    // stop its line, whose result follows the message; an unknown escape ends the run with the
    // usage hint.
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
    // The first note is empty because nothing has been printed yet, and each later one holds the
    // results of all lines before it. Output flushed only at exit would leave a program at the
    // other end of a pipe waiting for an answer that does not come.
    EXPECT_EQ(lines.seenWhileWaiting, (std::vector<std::string>{"", first, second, second + zero}));
}

TEST(Cli, LongLinesGiveTheSameTexts) {
    const std::string digits(100000, '1');
    std::string backspaces;
    for (int i = 0; i < 99999; ++i) {
        backspaces += "\\b";
    }
    // 99999 Backspaces leave one of the 100000 digits, so 日 stores 1 day. The second argument is
    // far beyond 32 bits and fails at 分, so its result line repeats that day.
    Outcome o = runCli({digits + backspaces + "日=", digits + "分"});
    EXPECT_EQ(o.out, std::string("   1日   0時   0分  \n") + "   1日   0時   0分  \n");
    // The message quotes the start of a number this long.
    EXPECT_EQ(o.err, "'" + digits.substr(0, 40) + "…' は整数ではありません.\n");

    o = runCli({"--trace", "1時" + digits.substr(0, 3000)});
    const std::string last = o.out.substr(o.out.rfind("{"));
    EXPECT_EQ(last,
              R"({"key": "1", "result": "   0日   0時   0分  ", "entry": "   0日   1時   0分    )" +
                  digits.substr(0, 3000) +
                  R"(", "memory": "", "operator": "", "mode": 0, "error": null})"
                  "\n");
}

TEST(Cli, UsageErrorsExitWith2BeforeTheOffendingKeysRun) {
    // Keys are checked one argument at a time: 1日= has already printed its result when \q in the
    // next argument is refused, and there the 2時 before it does not run. The encoding is tested
    // before the escapes, so \q followed by a bad byte is reported as invalid UTF-8. Numbers are
    // taken strictly: 01 is no mode, and +480, 7.5 or a leading blank make no day length.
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
        {{"--tape", "--format", "hours", "1日="},
         "",
         "",
         "'--tape' and '--format' cannot be used together"},
        {{"--format=dhm", "--tape"}, "", "", "'--tape' and '--format' cannot be used together"},
    };
    for (const auto& c : cases) {
        const Outcome o = runCli(c.args, c.input);
        EXPECT_EQ(o.status, 2) << c.message;
        EXPECT_EQ(o.out.substr(0, c.out.size()), c.out) << c.message;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("--help"), std::string::npos) << o.err;
    }
}

TEST(Cli, MessagesQuoteALongTextByItsStart) {
    const std::string digits256(256, '7');
    const std::string digits257(257, '7');
    const std::string huge(1000000, '9');
    // 40 characters of three bytes each, a fourth, and more.
    std::string kanji;
    for (int i = 0; i < 300; ++i) {
        kanji += "時";
    }
    const std::string kanji40 = kanji.substr(0, 40 * 3);
    // A text over 40 characters is cut to 40 and an ellipsis, except that a number is quoted whole
    // up to 256, hence the pair of 256 and 257 digits. Blank, sign and 0x may belong to a number,
    // but 40 digits and an x do not form one and are cut. Characters are counted, not bytes, and
    // an option's dashes count too, which leaves room for 38 kanji.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--unit", digits256, "1分+"}, "'" + digits256 + "' は整数ではありません.\n"},
        {{"--unit", digits257, "1分+"},
         "'" + digits257.substr(0, 40) + "…' は整数ではありません.\n"},
        {{huge + "."}, "'" + huge.substr(0, 40) + "…' は整数ではありません.\n"},
        // Only a number is quoted whole up to 256 characters.
        {{"--unit", " -0x" + std::string(200, 'f'), "1分+"},
         "' -0x" + std::string(200, 'f') + "' は整数ではありません.\n"},
        {{"--unit", std::string(41, 'u'), "1分+"},
         "'" + std::string(40, 'u') + "…' は整数ではありません.\n"},
        {{"--unit", std::string(40, '7') + "x", "1分+"},
         "'" + std::string(40, '7') + "…' は整数ではありません.\n"},
        {{"--unit", kanji.substr(0, 255 * 3), "1分+"},
         "'" + kanji40 + "…' は整数ではありません.\n"},
        {{"--format", kanji},
         "movrelta-cli: invalid format '" + kanji40 +
             "…': expected dhm, "
             "compact, hours, hm or minutes\n"},
        {{"--" + kanji},
         "movrelta-cli: unrecognized option '--" + kanji40.substr(0, 38 * 3) + "…'\n"},
        {{"--mode", kanji.substr(0, 40 * 3)},
         "movrelta-cli: invalid mode '" + kanji40 + "': expected 0, 1 or 2\n"},
        // A character cut by the end of the bytes is one character.
        {{"--mode", std::string(39, 'x') + "\xe6\x99" + "yz"},
         "movrelta-cli: invalid mode '" + std::string(39, 'x') +
             "\xe6\x99…': expected 0, 1 or 2\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = runCli(c.args);
        // Drops the usage hint, which begins with Try. Calculator messages have none; find then
        // returns npos and substr keeps the whole text.
        EXPECT_EQ(o.err.substr(0, o.err.find("Try")), c.err) << c.err.substr(0, 60);
    }
}

TEST(Cli, RefusedLinesOfInputAreErrorsOfTheirOwnAndTheNextLinesRun) {
    // Clearing an empty entry changes nothing, so c can pad the line. The three keys 1時= bring it
    // to exactly maxLineKeys, and the carriage return before a line feed is not counted.
    const std::string atLimit = std::string(movrelta::cli::maxLineKeys - 3, 'c') + "1時=";
    const std::string overLimit(movrelta::cli::maxLineKeys + 1, 'c');
    const auto hours = [](std::size_t count) {
        std::string keys;
        keys.reserve(count * 3);
        for (std::size_t i = 0; i < count; ++i) {
            keys += "時";
        }
        return keys;
    };
    const std::string one = "   1日   0時   0分  \n";
    const std::string three = "   0日   3時   0分  \n";
    // A refused line runs none of its keys but still prints the unchanged result, so the output
    // keeps one line per input line; that is why the first result appears twice. The lines after
    // it run as usual, and the status at the end is 1. A full line of 時 keys is accepted and
    // repeats the first result too, because it contains no key that computes.
    const struct {
        const char* name;
        std::string input;
        std::string out;
        std::string err;
        int status;
    } cases[] = {
        {"invalid UTF-8 on line 2", "1日=\n2時\xff=\n3時=\n", one + one + three,
         "movrelta-cli: line 2: input is not valid UTF-8\n", 1},
        {"an encoded surrogate", "1日=\n2時\xed\xa0\x80=\n3時=\n", one + one + three,
         "movrelta-cli: line 2: input is not valid UTF-8\n", 1},
        {"an unknown escape", "1日=\n\\q\n3時=\n", one + one + three,
         "movrelta-cli: line 2: unknown escape '\\q'\n", 1},
        {"a line over the limit", "1日=\n" + overLimit + "\n3時=\n", one + one + three,
         "movrelta-cli: line 2: line longer than 1048576 keys\n", 1},
        {"over the limit, the last line", "1日=\n3時=\n" + overLimit, one + three + three,
         "movrelta-cli: line 3: line longer than 1048576 keys\n", 1},
        {"at the limit, and a CR before the LF", "1日=\n" + atLimit + "\r\n3時=\n",
         one + "   0日   1時   0分  \n" + three, "", 0},
        {"one key over the limit, and a CR", "1日=\n" + atLimit + "c\r\n3時=\n", one + one + three,
         "movrelta-cli: line 2: line longer than 1048576 keys\n", 1},
        // The limit counts keys, not bytes.
        {"the limit in keys of three bytes",
         "1日=\n" + hours(movrelta::cli::maxLineKeys) + "\n3時=\n", one + one + three, "", 0},
        {"one key of three bytes over",
         "1日=\n" + hours(movrelta::cli::maxLineKeys + 1) + "\n3時=\n", one + one + three,
         "movrelta-cli: line 2: line longer than 1048576 keys\n", 1},
    };
    for (const auto& c : cases) {
        const Outcome o = runCli({}, c.input);
        EXPECT_EQ(o.out, c.out) << c.name;
        EXPECT_EQ(o.err, c.err) << c.name;
        EXPECT_EQ(o.status, c.status) << c.name;
    }
}

// Standard output that fails after `room` bytes, with the system's reason.
class FailingOutput : public movrelta::cli::SystemBuffer {
public:
    explicit FailingOutput(std::size_t room) : room_(room) {}
    std::string written;

protected:
    // Takes one byte per call until the room is used up. The reason has to be set before eof is
    // returned, because the expected message quotes it. written then holds exactly the bytes that
    // got through.
    int_type overflow(int_type c) override {
        if (written.size() == room_) {
            setFailure("No space left on device");
            return traits_type::eof();
        }
        written.push_back(traits_type::to_char_type(c));
        return c;
    }

private:
    std::size_t room_;
};

// Standard input whose read fails after the bytes it holds.
class FailingInput : public movrelta::cli::SystemBuffer {
public:
    explicit FailingInput(std::string bytes) : bytes_(std::move(bytes)) {}

protected:
    // The first call hands out all bytes, the second fails. An eof alone would look like the
    // normal end of input; the reason set before it tells the two apart. bytes_ must not be empty,
    // as its first character is returned.
    int_type underflow() override {
        if (!given_) {
            given_ = true;
            setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
            return traits_type::to_int_type(bytes_[0]);
        }
        setFailure("Is a directory");
        return traits_type::eof();
    }

private:
    std::string bytes_;
    bool given_ = false;
};

TEST(Cli, AFailedReadOrWriteEndsTheRunWithStatus3) {
    const std::string zeros = std::string(zero) + zero;
    // Room is counted in bytes and may split a character: the five bytes of the third case are
    // three blanks, a 0 and the first byte of 日. In the second case two results fit, then the
    // three blanks that open the next one.
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::size_t room;
        std::string written;
    } cases[] = {
        {"nothing fits", {"1日"}, 0, ""},
        {"stops at the first failure", {"1", "2", "3"}, zeros.size() + 3, zeros + "   "},
        {"input never ends, output fails", {}, 5, std::string("   0日").substr(0, 5)},
        {"trace", {"--trace", "1日+"}, 10, "{\"key\": \"1"},
        {"tape header", {"--tape", "1日+"}, 3, "key"},
        {"help", {"--help"}, 6, "Usage:"},
    };
    for (const auto& c : cases) {
        FailingOutput failing(c.room);
        std::ostream out(&failing);
        std::ostringstream err;
        // Endless input: only the failed write can end the run.
        std::istringstream in(c.args.empty() ? std::string(1000000, '\n') : "");
        EXPECT_EQ(movrelta::cli::run(c.args, in, out, err), 3) << c.name;
        EXPECT_EQ(err.str(), "movrelta-cli: write error: No space left on device\n") << c.name;
        EXPECT_EQ(failing.written, c.written) << c.name;
        if (c.args.empty()) {
            // It stopped at once: most of the input is still unread.
            EXPECT_GT(in.rdbuf()->in_avail(), 900000) << c.name;
        }
    }

    // The last line has no line feed when the read fails, yet its keys run and its result is
    // printed before the error is reported.
    FailingInput failing("1日=\n2時=");
    std::istream in(&failing);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(movrelta::cli::run({}, in, out, err), 3);
    EXPECT_EQ(out.str(), "   1日   0時   0分  \n   0日   2時   0分  \n");
    EXPECT_EQ(err.str(), "movrelta-cli: read error: Is a directory\n");
}

// Standard input whose read runs out of memory.
class ExhaustedInput : public std::streambuf {
protected:
    // The read functions of an istream catch such an exception and merely set badbit unless
    // exceptions are switched on. Status 4 rather than 3 therefore shows that it got through to
    // runGuarded.
    int_type underflow() override { throw std::bad_alloc(); }
};

TEST(Cli, AnythingThrownEndsTheRunWithAMessageAndStatus4) {
    ExhaustedInput exhausted;
    std::istream in(&exhausted);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(movrelta::cli::runGuarded({}, in, out, err), 4);
    EXPECT_EQ(err.str(), "movrelta-cli: out of memory\n");
}

TEST(Cli, DayLengthAndFormatShapeTheResultLines) {
    // A day length of 1 turns a minute into a day, so 1時 shows as 60日 and 120 - 180 as 60日 with a
    // minus. The hours format rounds to two decimals: 7 minutes are 0.1166 hours and print as
    // 0.12. The last --format wins. In the RPN case the kept 1日 grows to 585 minutes, and 465 -
    // 585 prints as -2.00.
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
    EXPECT_EQ(o.out.find("8.00"), std::string::npos) << o.out;
}

TEST(Cli, TapeWritesCsvRowsAndKeepsErrorsAndStatus) {
    Outcome o = runCli({"--tape", "--unit", "0", "20分+", "c"});
    EXPECT_EQ(o.out, "key,entry,entry_minutes,rounded,rounded_minutes,unit,mode,result,"
                     "result_minutes,result_hours\n");
    EXPECT_EQ(o.err, "0 による浮動小数点数除算.\n不正な浮動小数点数演算命令.\n");
    EXPECT_EQ(o.status, 1);

    // No cell a spreadsheet would take for a formula; no time column.
    o = runCli({"--tape", "--day-minutes", "480", "--mode", "2"}, "1日1分+\na\n\n2時=\na-3時=\n");
    // Keys are spelled as words and the minus of a text amount is U+2212, since a spreadsheet may
    // read a cell that starts with an ASCII +, - or = as a formula; the number columns keep the
    // plain minus. All clear and the empty line add no row, but all clear resets the mode, so none
    // becomes down. 481 minutes are 8.0166 hours, printed as 8.02.
    EXPECT_EQ(o.out, "key,entry,entry_minutes,rounded,rounded_minutes,unit,mode,result,"
                     "result_minutes,result_hours\n"
                     "plus,1日0時1分,481,1日0時1分,481,15,none,1日0時1分,481,8.02\n"
                     "equals,0日2時0分,120,0日2時0分,120,15,down,0日2時0分,120,2.00\n"
                     "minus,0日0時0分,0,0日0時0分,0,15,down,0日0時0分,0,0.00\n"
                     "equals,0日3時0分,180,0日3時0分,180,15,up,−0日3時0分,-180,-3.00\n");
    EXPECT_EQ(o.status, 0);
}

// --amounts: each argument or line is pasted text, added in turn; the
// result (or the tape) only when every row was read and added.
TEST(Cli, AmountsAddPastedRowsAndPrintOneResult) {
    // Headers and empty lines count as no amount, not as errors. Two times in a row are a start
    // and an end, and a third cell is taken off: 9:00 to 17:45 less 0:45 is 480 minutes, and with
    // 1:30 that makes 570, one day and 1:45. The first case adds 90 + 90 + 90 + 525 = 795 minutes,
    // 13:15.
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        std::string out;
        std::string err;
        int status;
    } cases[] = {
        {"a column on standard input, headers skipped",
         {"--amounts", "--format", "hm"},
         "開始\t終了\n18:00\t19:30\n1:30\r\n\n1時間半\n9:00-17:45\n",
         "13:15\n",
         "",
         0},
        {"arguments, -A", {"-A", "1:30", "9:00\t17:45\t0:45"}, "", "   1日   1時  45分  \n", "", 0},
        {"rounded as typed: the first down, then up",
         {"-A", "--format", "minutes", "0:37", "0:37"},
         "",
         "75\n",
         "",
         0},
        {"unit, mode, day length and RPN",
         {"-A", "-rpn", "--unit", "10", "--mode", "1", "--day-minutes", "480", "1日", "0:37"},
         "",
         "   1日   0時  40分  \n",
         "",
         0},
        {"nothing to add", {"-A", "--format", "hours"}, "時間\n\n", "0.00\n", "", 0},
        {"bad rows: each named, no result",
         {"-A"},
         "1:30\n7,5\n2:30\n25:00-26:00\n",
         "",
         "movrelta-cli: line 2: '7,5' は時間として読めません.\n"
         "movrelta-cli: line 4: '25:00' は 0:00〜24:00 の時刻ではありません.\n",
         1},
        {"a bad argument",
         {"-A", "1:30", "1,5"},
         "",
         "",
         "movrelta-cli: argument 2: '1,5' は時間として読めません.\n",
         1},
        {"not UTF-8",
         {"-A"},
         "1:30\n\xff\n",
         "",
         "movrelta-cli: line 2: input is not valid UTF-8\n",
         1},
        {"a unit the first row cannot use",
         {"-A", "--unit", "0", "0:37"},
         "",
         "",
         "0 による浮動小数点数除算.\n",
         1},
        {"the tape of the rows",
         {"-A", "--tape", "1:30", "18:00\t19:30"},
         "",
         "key,entry,entry_minutes,rounded,rounded_minutes,unit,mode,result,result_minutes,"
         "result_hours\n"
         "plus,0日1時30分,90,0日1時30分,90,15,down,0日1時30分,90,1.50\n"
         "plus,0日1時30分,90,0日1時30分,90,15,up,0日3時0分,180,3.00\n",
         "",
         0},
        {"no tape for a bad row",
         {"-A", "--tape", "1:30", "x1"},
         "",
         "",
         "movrelta-cli: argument 2: 'x1' は時間として読めません.\n",
         1},
        {"not with --trace", {"-A", "--trace", "1:30"}, "", "", "", 2},
    };
    // One unreadable row holds back the whole answer: the good rows give no result, and with
    // --tape not even the header appears. The messages name all bad rows, by line on standard
    // input and by position among the arguments.
    for (const auto& c : cases) {
        const Outcome o = runCli(c.args, c.input);
        EXPECT_EQ(o.out, c.out) << c.name;
        if (c.status != 2) {
            EXPECT_EQ(o.err, c.err) << c.name;
        }
        EXPECT_EQ(o.status, c.status) << c.name;
    }
}

TEST(Cli, ScalingEscapeWorksOnTheResult) {
    // Rounding comes after the whole calculation: 2400 x 31 / 7 = 10628.57 gives 10629 minutes
    // (177:09), or 10628 (177:08) when cut. To whole hours 60:29 falls to 60:00 and 60:30 rises to
    // 61:00, and -0:30 becomes -1:00 because halves go away from zero. Ten percent of 465 is 46.5
    // and goes up to 47.
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string out;
        std::string err;
        int status;
    } cases[] = {
        {"a flex-time frame", {"--format", "hm", "40時=\\{×31÷7 四捨五入}"}, "177:09\n", "", 0},
        {"rounded down", {"--format", "hm", "40時=\\{×31÷7 切り捨て}"}, "177:08\n", "", 0},
        {"a part-timer's leave", {"--format", "hm", "155時=\\{*31/38.75}"}, "124:00\n", "", 0},
        {"the divisor of an hourly rate, the next keys go on",
         {"--format", "hm", "7時45分=\\{×16}ma38時45分=\\{×52}-r="},
         "1891:00\n",
         "",
         0},
        {"a tenth of a day", {"--format", "minutes", "7時45分=\\{×10%切り上げ}"}, "47\n", "", 0},
        {"overtime rounded as a total",
         {"--mode", "2", "--format", "hm", "60時29分=\\{60分単位で四捨五入}",
          "a60時30分=\\{60分単位で四捨五入}"},
         "60:00\n61:00\n",
         "",
         0},
        {"a negative balance by magnitude",
         {"--format", "hm", "30分-1時=\\{60分単位で四捨五入}"},
         "-1:00\n",
         "",
         0},
        {"rpn", {"-rpn", "--format", "hm", "1時\\r\\{×3}"}, "3:00\n", "", 0},
        {"÷ 0 changes nothing and the next keys go on",
         {"--format", "hm", "1時=\\{÷0}\\{×2}"},
         "2:00\n",
         "0 で割ることはできません.\n",
         1},
        {"outside 32 bits",
         {"--format", "minutes", "\\{×1}1時=\\{×99999999}"},
         "60\n",
         "計算の結果が扱える範囲（-2147483648〜2147483647 分）を超えます.\n",
         1},
        {"an unreadable number",
         {"\\{×1.23456}"},
         zero,
         "'1.23456' は小数点以下が 4 桁を超えています.\n",
         1},
        {"an unreadable text",
         {"\\{2時}"},
         zero,
         "'2時' は結果の計算として読めません（例: × 31 ÷ 7 60分単位で四捨五入）.\n",
         1},
    };
    // A failing escape reports its error and leaves the result alone, and the keys after it still
    // run: after ÷0 the ×2 works on the old hour. 60 x 99999999 is far above 2147483647, so the
    // result stays at 60. Memory keys see the scaled result: 465 x 16 = 7440 is stored, and 2325 x
    // 52 - 7440 = 113460 minutes is 1891:00.
    for (const auto& c : cases) {
        const Outcome o = runCli(c.args);
        EXPECT_EQ(o.out, c.out) << c.name;
        EXPECT_EQ(o.err, c.err) << c.name;
        EXPECT_EQ(o.status, c.status) << c.name;
    }

    // An unclosed escape refuses the whole string before any key runs.
    Outcome o = runCli({"1時=\\{×2"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("unclosed escape '\\{'"), std::string::npos) << o.err;

    // --trace names the escape as written; --tape gives it a row.
    o = runCli({"--trace", "\\{×2}"});
    EXPECT_EQ(o.out.substr(0, 19), R"({"key": "\\{×2}", )") << o.out;
    o = runCli({"--tape", "40時=\\{×31÷7 四捨五入}"});
    // The row for a scaling fills the usual columns: the calculation stands in place of the entry
    // text, 2400 is the amount before it, and the unit is 1 minute. 10629 is 22 x 465 + 399, shown
    // as 22日6時39分, or 177.15 hours.
    EXPECT_EQ(o.out.substr(o.out.rfind("scale,")),
              "scale,× 31 ÷ 7,2400,22日6時39分,10629,1,halfup,22日6時39分,10629,177.15\n");
}

TEST(Cli, HelpAndVersionAsGnuToolsDo) {
    Outcome o = runCli({"--version", "1日"});
    EXPECT_EQ(o.out.substr(0, o.out.find('\n')), "movrelta-cli (Movrelta) 1.0.0.0");
    EXPECT_EQ(o.status, 0);
    // -h is --help, as most tools take it; among keys too.
    const std::string help = runCli({"--help"}).out;
    EXPECT_EQ(help.rfind("Usage: movrelta-cli", 0), 0u);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"1日", "-h", "2日"}}) {
        o = runCli(args);
        EXPECT_EQ(o.out, help) << args.size();
        EXPECT_EQ(o.err, "") << args.size();
        EXPECT_EQ(o.status, 0) << args.size();
    }
}

// The installed program, end to end: arguments, standard streams, status.
// (The Windows build is checked the same way by tests/win32/cli-checks.sh.)
#ifndef _WIN32
TEST(CliProcess, RunsAsACommand) {
    // popen hands the command to a shell, so quotes, redirections and pipes work as typed. With
    // 2>&1 the order of the two streams in the real program is checked as well. Where the output
    // goes to wc, the status is that of wc, the last command of the pipeline.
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
        ASSERT_NE(pipe, nullptr);
        std::string out;
        std::array<char, 256> buffer{};
        // fread returns 0 at the end of the output and so ends the loop. Reading everything before
        // pclose matters, because a child with much output would otherwise block on a full pipe.
        while (const std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) {
            out.append(buffer.data(), n);
        }
        const int status = pclose(pipe);
        EXPECT_EQ(out, c.out) << c.command;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.command;
    }
}

// Failed reads and writes of the real program, and refused lines of input:
// the status, the message, and the lines after a refused one.
TEST(CliProcess, ReadAndWriteFailuresAndRefusedLines) {
    const std::string cli = MOVRELTA_CLI_PATH;
    // In 2>&1 >/dev/full the order counts: standard error goes to the captured pipe before
    // standard output is sent to the full device. >&- closes standard output, and </ opens a
    // directory as input. trap '' PIPE makes the shell ignore the signal and the program inherits
    // that, so its write fails with a reportable error instead of ending it. The generated line of
    // 1100000 keys exceeds the limit of 1048576.
    const struct {
        std::string command;
        std::string out;
    } cases[] = {
        {cli + " 1日 2>&1 >/dev/full; echo $?",
         "movrelta-cli: write error: No space left on device\n3\n"},
        {cli + " 1日 2>&1 >&-; echo $?", "movrelta-cli: write error: Bad file descriptor\n3\n"},
        {cli + " 2>&1 </; echo $?", "movrelta-cli: read error: Is a directory\n3\n"},
        // Endless input: only the broken pipe can end the run.
        {"trap '' PIPE; yes 1日 2>/dev/null | { " + cli + "; echo $? >&2; } | head -c 1 >/dev/null",
         "movrelta-cli: write error: Broken pipe\n3\n"},
        {"printf '1日=\\n2時\\377=\\n3時=\\n' | " + cli + " 2>&1; echo $?",
         "   1日   0時   0分  \nmovrelta-cli: line 2: input is not valid UTF-8\n"
         "   1日   0時   0分  \n   0日   3時   0分  \n1\n"},
        {"{ printf '1日=\\n'; head -c 1100000 /dev/zero | tr '\\0' c; printf '\\n3時=\\n'; } | " +
             cli + " 2>&1; echo $?",
         "   1日   0時   0分  \nmovrelta-cli: line 2: line longer than 1048576 keys\n"
         "   1日   0時   0分  \n   0日   3時   0分  \n1\n"},
    };
    for (const auto& c : cases) {
        // The outer group brings an echo sent to standard error into the captured text. The status
        // is part of that text, so the value of pclose is not needed.
        const std::string command = "{ " + c.command + "; } 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        std::array<char, 256> buffer{};
        while (const std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) {
            out.append(buffer.data(), n);
        }
        pclose(pipe);
        EXPECT_EQ(out, c.out) << c.command;
    }
}
#endif
