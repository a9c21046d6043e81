/*
 * Runs one calculation from the command line and turns its outcome into an exit status.
 * runGuarded() wraps run(), which has parseOptions() fill an Options and then takes one of two
 * paths: runKeys() feeds arguments or input lines to a Session that keeps one calculator for the
 * whole run, while runAmounts() reads all its rows before it adds the first. Failures travel as
 * three exceptions: Error for a key or an amount, UsageError for the command line or a whole
 * string of keys, and WriteFailed, which climbs to run() and ends the run.
 */
#include "cli/app.h"

#include "calc/calculator.h"
#include "calc/stateview.h"
#include "cli/keys.h"
#include "cli/lines.h"
#include "worktime/errors.h"
#include "worktime/forms.h"
#include "worktime/pastelist.h"
#include "worktime/scale.h"
#include "worktime/text.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <istream>
#include <new>
#include <optional>
#include <ostream>
#include <string_view>

namespace movrelta::cli {

namespace {

constexpr const char* programName = "movrelta-cli";

// A raw string, so backslashes and quotes stand as typed. Its numbers are written out by hand and
// must follow the code: 1048576 is maxLineKeys (2 to the 20th), and the range 1 to 1440 also
// stands in the message of dayMinutesValue().
constexpr const char* helpText =
    R"(Usage: movrelta-cli [-rpn] [--unit TEXT] [--mode N] [--day-minutes N]
                    [--format FORM] [--trace | --tape] [--] [KEYS ...]
       movrelta-cli --amounts [-rpn] [--unit TEXT] [--mode N] [--day-minutes N]
                    [--format FORM | --tape] [--] [AMOUNT ...]
Add and subtract working time (1 day = 7 h 45 min) from a terminal or script.

Each KEYS argument is a string of keys, one key per character, as typed at
the calculator window: digits, "." or ":" (separator), "+", "-", "=",
"a" (all clear), "c" (clear entry), "m" (memory store), "r" (memory recall).
日, 時 and 分 stand for the day, hour and minute buttons.
Escapes: \b Backspace, \r Enter, \e Escape, \t Tab, \\ a backslash,
\uXXXX the key with that 16-bit code.
\{...} works on the result (結果の計算): "×" (or "*") and "÷" (or "/") a
decimal number with up to 4 decimal places or a percentage, then the
rounding, done once from the exact value: 切り捨て, 四捨五入 (the default)
or 切り上げ, to the minute or to "N分単位で"; the entry, the pending
operator and the memory stay as they are. Examples: \{×31÷7 四捨五入},
\{×10% 切り捨て}, \{60分単位で四捨五入}. Dividing by 0 or a result
outside the 32-bit range fails and changes nothing.
Without KEYS, each line of standard input is a string of keys.

With --amounts (-A), each AMOUNT argument, or each line of standard input,
is a text as 貼り付け reads it instead of keys: one amount ("7:45", "1時間半",
"18:00-19:30", "7.75h") or a row of tab-separated cells, two clock times
and optionally a break ("9:00<TAB>17:45<TAB>0:45" is 8:00). A row without
any digit (a header, an empty line) is skipped. The rows are added in
turn, each rounded as a typed entry is (the first one of the calculation
down, then up), and one result line is printed at the end (with --tape,
the tape's CSV of the rows instead). A row that cannot be read prints its
line (or argument) number and the message to standard error, and no
result is printed.

Options:
  -rpn          RPN mode (any letter case): "=" loads the entry, "+" and "-"
                apply at once
  --unit TEXT   the rounding unit text (default 15)
  --mode N      rounding: 0 round down (default), 1 round up, 2 none
  --day-minutes N
                the working-day length in minutes, 1 to 1440 (default 465)
  --format FORM the form of the result lines: dhm (the display text, default),
                compact (1日0時0分), hours (7.75), hm (7:45), minutes (465)
  --trace       after every key print one JSON object with every display
  -A, --amounts the arguments or lines are amounts to add, not keys (above)
  --tape        print the tape as CSV instead of the result lines: a header,
                then one row for every "+", "-", "=" or Enter that completes,
                and for every \{...} (key "scale", the factors as its entry);
                not with --format or --trace
  -h, --help    display this help and exit
  --version     output version information and exit

After each argument or line the result display is printed (in the --format
form). A key that fails prints its error to standard error and processing
goes on; with --tape it adds no row.

A line of standard input that is not a string of keys (not UTF-8, an unknown
escape, more than 1048576 keys) is refused with its line number, and the
next lines are processed.

Exit status: 0 if no key failed, 1 if a key failed or a line was refused,
2 for a usage error, 3 if reading or writing failed (the run stops there),
4 if the program ran out of memory.

Examples:
  movrelta-cli '2時37分+5時10分='
  movrelta-cli --day-minutes 480 --format hours '1日+30分='
  movrelta-cli --tape '2時37分+5時10分='
  movrelta-cli '40時=\{×31÷7 四捨五入}'
  movrelta-cli --amounts --format hm < overtime.txt
)";

// MOVRELTA_PRODUCT_VERSION has to be a string literal, because the pieces are joined at compile
// time.
constexpr const char* versionText = "movrelta-cli (Movrelta) " MOVRELTA_PRODUCT_VERSION "\n";

// What the command line asked for. An unset optional leaves the calculator's own setting alone,
// which differs from an empty value: "--unit=" sets an empty unit text.
struct Options {
    bool rpn = false;
    bool trace = false;
    std::optional<std::u16string> unit;
    std::optional<int> mode;
    std::optional<std::int32_t> dayMinutes;
    AmountForm format = AmountForm::dhm;
    // Tells an explicit "--format dhm" from the default, so that --tape refuses even that.
    bool formatGiven = false;
    bool tape = false;
    bool amounts = false;
    // The strings of keys, or the amounts with --amounts, in the order given. Standard input is
    // read only when this is empty; a single empty argument is enough to keep it unread.
    std::vector<std::string> keys;
    bool help = false;
    bool version = false;
};

// Changes only A to Z, whatever the locale, and passes other bytes through. It serves -rpn alone;
// the other options must match exactly.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

// The value of "--name VALUE" or "--name=VALUE" at args[i] (advancing i
// past a separate value); nullopt when args[i] is not that option.
std::optional<std::string> optionValue(const std::vector<std::string>& args, std::size_t& i,
                                       std::string_view name) {
    const std::string& arg = args[i];
    if (arg == name) {
        if (i + 1 >= args.size()) {
            throw UsageError("option '" + std::string(name) + "' requires an argument");
        }
        // The next argument is the value whatever it looks like: "--unit --tape" sets the unit
        // text to "--tape" and turns no tape on.
        return args[++i];
    }
    // The "=" must come right after the name, so "--modest" is not taken for --mode.
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        return arg.substr(name.size() + 1);
    }
    return std::nullopt;
}

// Decimal digits only, leading zeros allowed, 1 ... 1440.
std::int32_t dayMinutesValue(const std::string& value) {
    std::int32_t n = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') {
            // Puts n outside the range so that the check below refuses the value; otherwise the
            // digits before a stray character would count, and "480x" would pass as 480.
            n = -1;
            break;
        }
        // Stops growing at one past the longest day, so a long run of digits cannot overflow:
        // "99999" goes 9, 99, 999, 1441, 1441 and is refused, while "0480" is 480.
        n = std::min(n * 10 + (c - '0'), TWorkTime::maxDayMinutes + 1);
    }
    if (!TWorkTime::isDayLength(n)) {
        throw UsageError("invalid day length '" + quotedText(value) +
                         "': expected an integer from 1 to 1440");
    }
    return n;
}

// GNU-style: options may stand anywhere before "--"; "-" alone is a key.
Options parseOptions(const std::vector<std::string>& args) {
    Options options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A string of keys such as "-5=" would be taken for an option here, so it has to follow
        // "--". After that everything is a key string, a second "--" included.
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            options.keys.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            // Later arguments are not looked at and the conflict checks below are skipped, but a
            // bad option standing earlier has already thrown.
            options.help = true;
            return options;
        } else if (arg == "--version") {
            options.version = true;
            return options;
        } else if (lower(arg) == "-rpn") {
            options.rpn = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--tape") {
            options.tape = true;
        } else if (arg == "--amounts" || arg == "-A") {
            options.amounts = true;
        } else if (const auto day = optionValue(args, i, "--day-minutes")) {
            // optionValue() may have moved i on to a separate value, so the loop continues after
            // it; arg still refers to the option itself.
            options.dayMinutes = dayMinutesValue(*day);
        } else if (const auto format = optionValue(args, i, "--format")) {
            const auto form = formFromName(*format);
            if (!form) {
                throw UsageError("invalid format '" + quotedText(*format) +
                                 "': expected dhm, compact, hours, hm or minutes");
            }
            options.format = *form;
            options.formatGiven = true;
        } else if (const auto unitText = optionValue(args, i, "--unit")) {
            const auto unit = decodeUtf8(*unitText);
            if (!unit) {
                throw UsageError("the unit text is not valid UTF-8");
            }
            // Only the encoding is checked here; the text is handed on as it was typed.
            options.unit = toUtf16(*unit);
        } else if (const auto mode = optionValue(args, i, "--mode")) {
            if (*mode != "0" && *mode != "1" && *mode != "2") {
                throw UsageError("invalid mode '" + quotedText(*mode) + "': expected 0, 1 or 2");
            }
            // The check above leaves exactly one digit, so this gives 0, 1 or 2.
            options.mode = (*mode)[0] - '0';
        } else {
            throw UsageError("unrecognized option '" + quotedText(arg) + "'");
        }
    }
    // Conflicts are checked after the loop, so the order of the options does not matter.
    if (options.amounts && options.trace) {
        throw UsageError("options '--amounts' and '--trace' cannot be used together");
    }
    if (options.tape && options.trace) {
        throw UsageError("options '--tape' and '--trace' cannot be used together");
    }
    // The tape's columns are fixed, each amount in three forms.
    if (options.tape && options.formatGiven) {
        throw UsageError("options '--tape' and '--format' cannot be used together");
    }
    return options;
}

// Standard output failed: nothing more is written there.
struct WriteFailed {};

// Writes each tape row as a CSV line as soon as its key completes.
class CsvTape final : public TapeObserver {
public:
    explicit CsvTape(std::ostream& out) : out_(out) {}
    // A failed write shows only in the stream's state, which Session::press() tests once the key
    // is done.
    void tapeRow(const TapeRow& row) override { out_ << tapeCsvRow(row) << '\n'; }
    // All clear adds no row to the CSV.
    void tapeDivider() override {}

private:
    std::ostream& out_;
};

// One calculator and its displays for the whole run: each argument or line goes on from the state
// the one before left, so a sum begun in one can be finished in the next.
class Session {
public:
    Session(const Options& options, std::ostream& out, std::ostream& err)
        : out_(out), err_(err), trace_(options.trace), tape_(options.tape), format_(options.format),
          csv_(out), calc_(view_, options.rpn) {
        // As a user would set them right after the window opened.
        if (options.unit) {
            view_.unit = *options.unit;
        }
        if (options.mode) {
            view_.mode = *options.mode;
        }
        if (options.dayMinutes) {
            calc_.setDayMinutes(*options.dayMinutes);
        }
        if (tape_) {
            // Flushed at once so that the header comes before any error.
            out_ << tapeCsvHeader() << '\n' << std::flush;
            calc_.setTapeObserver(&csv_);
        }
        // Only --trace shows the entry display.
        view_.entryRead = options.trace;
    }

    // One argument or line; the whole string is checked before any key runs.
    void process(std::string_view line) {
        // UsageError leaves from here before any key runs and before the result line; runKeys()
        // decides what follows.
        forEachKey(line, [this](const Key& key) { press(key); });
        printResult();
    }

    // A line of input that is not keys: no key of it runs, the message names
    // the line, and the result line follows as after any other line.
    void refuse(std::size_t number, const std::string& message) {
        // Counts towards the exit status as a failed key does. The calculator is not touched, so
        // the result printed below is the one from before the line.
        failed_ = true;
        out_.flush();
        err_ << programName << ": line " << number << ": " << message << '\n';
        printResult();
    }

    bool failed() const { return failed_; }

private:
    // Silent with --trace and --tape, which write their own lines. Forms other than dhm are built
    // from the value in minutes: 465 gives "7:45" as hm and "7.75" as hours.
    void printResult() {
        if (!trace_ && !tape_) {
            // The result display shows the result register in the dhm form.
            out_ << toUtf8(format_ == AmountForm::dhm
                               ? view_.result
                               : formatAmount(calc_.cvalue().value, format_, calc_.dayMinutes()))
                 << '\n';
        }
    }

    void press(const Key& key) {
        // Outlives the catch because the trace line reports it too; it stays unset when the key
        // worked.
        std::optional<std::u16string> error;
        try {
            // A key with none of the three, a character beyond 16 bits, leaves the calculator as
            // it is but still gets its trace line. The scaling text is read inside the try, so a
            // bad one fails as a key and the rest of the line still runs.
            if (key.scaling) {
                calc_.scale(readScaling(*key.scaling));
            } else if (key.part) {
                calc_.partkey(*key.part);
            } else if (key.code) {
                calc_.keyproc(*key.code);
            }
        } catch (const Error& e) {
            // As in the window: the key ends here, the next one is handled.
            error = errorBoxText(e.message());
            failed_ = true;
            // Results before the error stay before it when both streams
            // go to one file.
            out_.flush();
            err_ << toUtf8(*error) << '\n';
        }
        if (trace_) {
            // Written after the error has been handled, so the displays are shown as the key left
            // them. The braces are put back around a scaling text to show the key as typed.
            out_ << "{\"key\": "
                 << (key.scaling ? jsonString(u"\\{" + *key.scaling + u"}") : jsonString(key.label))
                 << ", \"result\": " << jsonString(view_.result)
                 << ", \"entry\": " << jsonString(view_.entry)
                 << ", \"memory\": " << jsonString(view_.memory)
                 << ", \"operator\": " << jsonString(view_.op) << ", \"mode\": " << view_.mode
                 << ", \"error\": " << (error ? jsonString(*error) : std::string("null")) << "}\n";
        }
        // Every key may write a line: a failed write stops the run here.
        if (!out_) {
            throw WriteFailed();
        }
    }

    std::ostream& out_;
    std::ostream& err_;
    bool trace_;
    bool tape_;
    AmountForm format_;
    bool failed_ = false;
    CsvTape csv_;
    // Must stay declared before calc_, which is constructed with it: members are built in the
    // order of declaration, whatever the initializer list says.
    StateView view_;
    TCalculator calc_;
};

// Takes std::ios, the base that input and output streams share. A buffer that is not a
// SystemBuffer, or one that kept no reason, gets the general text.
std::string failureOf(const std::ios& stream) {
    const auto* buffer = dynamic_cast<const SystemBuffer*>(stream.rdbuf());
    return buffer != nullptr && !buffer->failure().empty() ? buffer->failure()
                                                           : std::string("Input/output error");
}

// Returns the status so that a caller can report and leave in one statement, as usageError() does
// too.
int ioError(std::ostream& err, const char* what, const std::string& reason) {
    err << programName << ": " << what << " error: " << reason << '\n' << std::flush;
    return exitIoError;
}

int usageError(std::ostream& err, const std::string& message) {
    err << programName << ": " << message << '\n'
        << "Try '" << programName << " --help' for more information.\n";
    return exitUsage;
}

// LineReader takes bytes straight from the stream's buffer, so a failed read does not mark the
// stream and looks like the end of input. The reason kept by the buffer tells the two apart.
bool readFailed(const std::istream& in) {
    const auto* buffer = dynamic_cast<const SystemBuffer*>(in.rdbuf());
    return in.bad() || (buffer != nullptr && !buffer->failure().empty());
}

// Runs the keys of the arguments, or of every line of standard input.
// Throws WriteFailed when standard output fails.
int runKeys(Session& session, const Options& options, std::istream& in, std::ostream& out,
            std::ostream& err) {
    // A stream records a failed write without throwing by default, so it has to be asked after
    // each step that may have written.
    const auto written = [&out] {
        if (!out) {
            throw WriteFailed();
        }
    };
    if (!options.keys.empty()) {
        for (const std::string& keys : options.keys) {
            try {
                session.process(keys);
            } catch (const UsageError& e) {
                // A refused argument ends the run, unlike a refused line, and later arguments are
                // not processed. Earlier results are flushed and tested first, so that they
                // precede the message and a write failure wins, with status 3 instead of 2.
                out.flush();
                written();
                return usageError(err, e.what());
            }
            written();
        }
        out.flush();
        written();
        return session.failed() ? exitKeyFailed : exitOk;
    }

    LineReader reader(*in.rdbuf());
    std::string line;
    // Refused and empty lines count too, so the number in a message matches the input. An empty
    // line is not the end: it runs no key and goes on to the result line.
    for (std::size_t number = 1;; ++number) {
        const LineReader::Result read = reader.next(line);
        if (read == LineReader::Result::end) {
            break;
        }
        if (read == LineReader::Result::tooLong) {
            // The reader has cleared the line by now, so only its number can be named.
            session.refuse(number, "line longer than " + std::to_string(maxLineKeys) + " keys");
        } else {
            try {
                session.process(line);
            } catch (const UsageError& e) {
                session.refuse(number, e.what());
            }
        }
        written();
        // Results wait in the buffer while more input is already there,
        // and go out before the program waits for more: a file costs a
        // write per buffer, not per line, and a user or a program at the
        // other end of a pipe sees each result.
        if (reader.waiting()) {
            out.flush();
            written();
        }
    }
    // Flushed before the read failure is looked at, so that finished results come before its
    // message.
    out.flush();
    written();
    // Outranks failed keys: the status is 3 even when session.failed() is true.
    if (readFailed(in)) {
        return ioError(err, "read", failureOf(in));
    }
    return session.failed() ? exitKeyFailed : exitOk;
}

// Keeps the tape's rows for the CSV printed once every row was added.
class TapeRows final : public TapeObserver {
public:
    // Holds the rows back because an error later in the sum must leave standard output empty.
    void tapeRow(const TapeRow& row) override { rows.push_back(row); }
    void tapeDivider() override {}
    std::vector<TapeRow> rows;
};

// --amounts: every row read first, then added; one result (or the tape's
// CSV) only when every row was read and added. Throws WriteFailed.
int runAmounts(const Options& options, std::istream& in, std::ostream& out, std::ostream& err) {
    StateView view;
    view.entryRead = false;
    TCalculator calc(view, options.rpn);
    if (options.unit) {
        view.unit = *options.unit;
    }
    if (options.mode) {
        view.mode = *options.mode;
    }
    // Has to come before the first row is read, since readListRow() is given calc.dayMinutes()
    // each time.
    if (options.dayMinutes) {
        calc.setDayMinutes(*options.dayMinutes);
    }
    std::vector<std::int32_t> amounts;
    bool failed = false;
    // Notes the failure without stopping, so the rows after a bad one are still read and reported.
    const auto refuse = [&](const char* where, std::size_t number, const std::string& message) {
        failed = true;
        err << programName << ": " << where << ' ' << number << ": " << message << '\n';
    };
    const auto read = [&](const char* where, std::size_t number, const std::string& bytes) {
        const std::optional<std::u32string> text = decodeUtf8(bytes);
        if (!text) {
            refuse(where, number, "input is not valid UTF-8");
            return;
        }
        try {
            // A row without an amount is passed over silently but keeps its place in the
            // numbering.
            if (const auto amount = readListRow(toUtf16(*text), calc.dayMinutes())) {
                amounts.push_back(*amount);
            }
        } catch (const Error& e) {
            refuse(where, number, toUtf8(errorBoxText(e.message())));
        }
    };
    if (!options.keys.empty()) {
        for (std::size_t i = 0; i < options.keys.size(); ++i) {
            // Counts amounts from 1 and leaves options out: in "--tape 9:00" the amount is
            // argument 1.
            read("argument", i + 1, options.keys[i]);
        }
    } else {
        LineReader reader(*in.rdbuf());
        std::string line;
        for (std::size_t number = 1;; ++number) {
            const LineReader::Result result = reader.next(line);
            if (result == LineReader::Result::end) {
                break;
            }
            if (result == LineReader::Result::tooLong) {
                refuse("line", number,
                       "line longer than " + std::to_string(maxLineKeys) + " characters");
            } else {
                read("line", number, line);
            }
        }
        // Tested before the refused rows, so a broken read gives status 3 in any case, and input
        // that was cut off is never added as if it were whole.
        if (readFailed(in)) {
            return ioError(err, "read", failureOf(in));
        }
    }
    // Nothing has been added or written to standard output yet, so a bad row leaves no partial sum
    // behind.
    if (failed) {
        return exitKeyFailed;
    }
    TapeRows tape;
    // Attached with or without --tape; without it the gathered rows are not printed.
    calc.setTapeObserver(&tape);
    try {
        calc.addAmounts(amounts);
    } catch (const Error& e) {
        // Rows gathered before the error are dropped with the tape: the message goes out alone,
        // with status 1.
        err << toUtf8(errorBoxText(e.message())) << '\n';
        return exitKeyFailed;
    }
    if (options.tape) {
        out << tapeCsvHeader() << '\n';
        for (const TapeRow& row : tape.rows) {
            out << tapeCsvRow(row) << '\n';
        }
    } else {
        // The value is formatted for dhm as well, where Session prints the display text.
        out << toUtf8(formatAmount(calc.cvalue().value, options.format, calc.dayMinutes())) << '\n';
    }
    // Output can sit in the buffer and fail only on its way out, so the flush must come before the
    // test.
    out.flush();
    if (!out) {
        throw WriteFailed();
    }
    return exitOk;
}

} // namespace

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
    Options options;
    try {
        options = parseOptions(args);
    } catch (const UsageError& e) {
        return usageError(err, e.what());
    }
    int status = exitOk;
    try {
        // At most one of the two is set, because parseOptions() returns at the first it meets.
        if (options.help || options.version) {
            out << (options.help ? helpText : versionText) << std::flush;
            if (!out) {
                throw WriteFailed();
            }
        } else if (options.amounts) {
            status = runAmounts(options, in, out, err);
        } else {
            // With --tape the constructor already writes the header; a failure there is noticed at
            // the next test of the stream.
            Session session(options, out, err);
            status = runKeys(session, options, in, out, err);
        }
    } catch (const WriteFailed&) {
        // Replaces whatever status failed keys would have given.
        return ioError(err, "write", failureOf(out));
    }
    // Messages that could not be written leave nothing to say them with,
    // but the status tells.
    err.flush();
    // Only a run that would have ended in 0 becomes 3 when standard error failed; a failed key
    // still gives 1.
    return !err && status == exitOk ? exitIoError : status;
}

int runGuarded(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               std::ostream& err) noexcept {
    // The order of the handlers matters: std::bad_alloc derives from std::exception and would be
    // caught there if that came first. Its message is made of fixed texts, so no string is built
    // while memory is short.
    try {
        return run(args, in, out, err);
    } catch (const std::bad_alloc&) {
        err << programName << ": out of memory\n" << std::flush;
    } catch (const std::exception& e) {
        err << programName << ": " << e.what() << '\n' << std::flush;
    } catch (...) {
        err << programName << ": unexpected failure\n" << std::flush;
    }
    return exitInternal;
}

} // namespace movrelta::cli
