#!/usr/bin/env python3
"""Differential test: movrelta-cli against the independent model on random key sequences.

Usage: differential.py BINARY [--seed N] [--cases N] [--emulator PROGRAM]

Every case is one session (mode, unit, rounding mode, day length, a few KEYS arguments) run
through the binary once for each output: the result lines, --format in one of the forms, --tape
and --trace. Standard output, the key errors on standard error and the exit status must match
the model byte for byte. A mismatch is shrunk to a short reproduction before it is reported.

MOVRELTA_DIFF_CASES and MOVRELTA_DIFF_SEED override the number of cases and the seed, for a
longer run than the one CTest makes. --emulator runs the binary through a program, such as
cmake/wine-run.sh for a Windows build.
"""

import argparse
import os
import random
import shlex
import subprocess
import sys

sys.dont_write_bytecode = True  # the tests run from the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import movrelta_model as model  # noqa: E402


HUGE_NUMBERS = ["2147483647", "2147483648", "4294967295", "4294967296", "99999999999999",
                "1000000", "4618244", "4618245", "10000000", "35791394", "35791395"]
# Keys that mean nothing, and ways of writing meaningful keys through an escape. The part keys
# written as escapes (\u65e5 and so on) are left out while their meaning is not settled: the model
# takes them as the buttons, the CLI as the typed characters, which the calculator ignores.
ODD_KEYS = ["\r", "A", "C", "M", "R", "x", " ", "\\t", "\\e", "\\u0041", "\\u0000", "\\\\", "é",
            "😀", "\\uFF11", "\\u000d", "\\u0008", "\\u002b",
            "\\u3000", "\\u000a", "\\u2028", "\\u0085", "\\uD83D\\uDE00", "\\uDC00", "\\u007f",
            "\\uFFFF"]
BAD_ESCAPES = ["\\q", "\\u12", "\\uzzzz", "\\n"]
UNITS = ["", "0", "-15", "$F", "7", "1", "60", "61", "-1", "x1E", "X1e", "0x7FFFFFFF", "0X10",
         "-$80000000", "$FFFFFFFF", "-$FFFFFFFF", " 15", "15 ", "+30", "abc", "2147483647",
         "2147483648", "-2147483648", "-2147483649", "00015", "$", "0x", "-", "+", " ",
         "$100000000", "$0000000010", "1.5", "１５", "- 15", "+-1", "0x-1"]


def weighted_key(rng):
    roll = rng.random()
    if roll < 0.38:
        return rng.choice("123456789" * 3 + "0" * 4)
    if roll < 0.50:
        return rng.choice([".", ":"])
    if roll < 0.62:
        return rng.choice(["日", "時", "分"])
    if roll < 0.76:
        return rng.choice(["+", "-", "=", "\\r"])
    if roll < 0.85:
        return rng.choice(["a", "c", "m", "r"])
    if roll < 0.90:
        return "\\b"
    if roll < 0.92:
        # a large part, so that composing and adding wrap around
        return str(rng.choice([rng.randint(10**6, 2**31 - 1), rng.randint(4 * 10**6, 5 * 10**6),
                               rng.randint(3 * 10**7, 4 * 10**7)])) + rng.choice("日時分")
    if roll < 0.93:
        # a part key that fails still chose its part: shorten the digits and store them
        return rng.choice(HUGE_NUMBERS[1:5]) + rng.choice("日時分") + "\\b" * rng.randint(1, 3) + \
            rng.choice(".:")
    if roll < 0.95:
        return rng.choice(HUGE_NUMBERS + [str(rng.randint(2**31 - 100, 2**31 + 100)),
                                          str(rng.randint(1, 10**12))])
    return rng.choice(ODD_KEYS)


# Documented examples the model itself must reproduce, so that the model and the binary cannot
# agree on a misreading: (arguments of model.run, the keys, standard output, key errors, status).
EXAMPLE_TRACE = (
    '{"key": "1", "result": "   0日   0時   0分  ", "entry": "   0日   0時   0分    1", '
    '"memory": "", "operator": "", "mode": 0, "error": null}\n'
    '{"key": "日", "result": "   0日   0時   0分  ", "entry": "   1日   0時   0分", '
    '"memory": "", "operator": "", "mode": 0, "error": null}\n')
EXAMPLE_TAPE = (
    model.HEADER + "\n"
    "plus,0日2時37分,157,0日2時30分,150,15,down,0日2時30分,150,2.50\n"
    "equals,0日5時10分,310,0日5時15分,315,15,up,1日0時0分,465,7.75\n")
EXAMPLES = [
    ({}, ["2時37分+5時10分="], "   1日   0時   0分  \n", "", 0),
    ({}, [".2.37.+.5.10.="], "   1日   0時   0分  \n", "", 0),
    ({"rpn": True}, ["1日\\r2時-"], "   0日   2時   0分 -\n", "", 0),
    ({"mode": 2}, ["1時7分+", "20分="], "   0日   1時   7分  \n   0日   1時  27分  \n", "", 0),
    ({}, ["-1日="], "   1日   0時   0分 -\n", "", 0),
    ({}, ["a1日+=5時-"], "   1日   5時   0分  \n", "", 0),
    ({}, ["a1日+=5時="], "   0日   5時   0分  \n", "", 0),
    ({"unit": ""}, ["1日+"], "   0日   0時   0分  \n", "'' は整数ではありません.\n", 1),
    ({"unit": "-15"}, ["37分+"], "   0日   0時  45分  \n", "", 0),
    ({"unit": "7", "mode": 1}, ["20分+"], "   0日   0時  21分  \n", "", 0),
    ({"mode": 1}, ["52分+"], "   0日   1時   0分  \n", "", 0),
    ({"mode": 2}, ["4618244日3時8分="], "4618244日   3時   8分 -\n", "", 0),
    ({"unit": "0"}, ["+", "1分+"], "   0日   0時   0分  \n" * 2,
     model.INVALID_OPERATION + ".\n" + model.DIVISION_BY_ZERO + ".\n", 1),
    ({"day_minutes": 480}, ["1日2時37分+"], "   1日   2時  30分  \n", "", 0),
    ({"output": "hours"}, ["2時37分+5時10分="], "7.75\n", "", 0),
    ({"output": "compact", "mode": 2}, ["-2時5分="], "-0日2時5分\n", "", 0),
    ({"output": "hours", "mode": 2}, ["7分=", "-8分=", "1分=", "a-="], "0.12\n-0.02\n0.02\n0.00\n",
     "", 0),
    ({"output": "hm", "mode": 2}, ["7時45分=", "25時="], "7:45\n25:00\n", "", 0),
    ({"output": "hm", "mode": 2}, ["-2時5分="], "-2:05\n", "", 0),
    ({"output": "minutes"}, ["1日=", "a-2時="], "465\n-120\n", "", 0),
    ({"output": "trace"}, ["1日"], EXAMPLE_TRACE, "", 0),
    ({"output": "tape"}, ["2時37分+5時10分="], EXAMPLE_TAPE, "", 0),
    ({"output": "tape", "mode": 2}, ["-2時5分="],
     model.HEADER + "\nminus,0日0時0分,0,0日0時0分,0,15,none,0日0時0分,0,0.00\n"
     "equals,0日2時5分,125,0日2時5分,125,15,none,\u22120日2時5分,-125,-2.08\n", "", 0),
]


def check_model():
    """Returns the documented examples that the model gets wrong."""
    wrong = []
    for kwargs, keys, out, err, status in EXAMPLES:
        got = model.run(keys, **kwargs)
        if got != (out, err, False, status):
            wrong.append("model %r %r gives %r" % (kwargs, keys, got))
    return wrong


def session(args, rpn=False, unit="15", mode=None, day_minutes=465):
    return {"rpn": rpn, "unit": unit, "mode": mode, "day_minutes": day_minutes,
            "args": [[arg] for arg in args], "spelling": 0.5, "stdin": None}


# Sessions that reach rare paths on purpose, run before the random ones.
DIRECTED = [
    session(["0.", "1....", "a+=", "c8+", "a1日+=5時-", "5時="]),
    session(["2時37分+5時10分=", "==", "\\r", "a-1日=", "5時+", "m", "a", "r+", "m=m"]),
    session(["1日\\r2時-", "3時+\\r", "r-"], rpn=True),
    session(["A\\bx", "a\\b", "52分+", "-20分="], mode=1),
    session(["2147483648時\\b.", "2147483648日\\b\\b:=", "99999999999分\\b\\b\\b分+"]),
    session(["4618244日3時8分=", "4618244日3時7分-2分=", "1+", "m", "r"], mode=2),
    session(["37分+", "1時+", "a", "c", "m", "=", "r", "a"], unit="0"),
    session(["37分+", "=", "a"], unit="0", mode=2),
    session(["1日+", "a", "c", "r="], unit=""),
    session(["37分+20分-", "1時1分="], unit="-15"),
    session(["37分+75分=", "59分-1分="], unit="2147483647"),
    session(["1日+1分=", "-", "1分=", "r", "7分-"], day_minutes=1),
    session(["1日1時1分+1日=", "\\r-1分="], day_minutes=1440, rpn=True),
    session(["1分-", "1分=", "1分-2分=", "a-1分="], mode=2),
    session(["1.2.3.4.+", "9999999999.\\b\\b\\b\\b.+"], unit="$1E"),
    session(["37分+", "20分-"], unit="-$FFFFFFF1"),
    session(["37分+", "20分-"], unit=" -0x7fffffff"),
]


def random_case(rng):
    """A session: options and a list of KEYS arguments, each a list of tokens."""
    unit = "15"
    roll = rng.random()
    if roll < 0.45:
        unit = rng.choice(UNITS)
    elif roll < 0.55:
        unit = str(rng.randint(-100, 100))
    args = []
    for _ in range(rng.choice([1, 1, 2, 3, 4])):
        args.append([weighted_key(rng) for _ in range(rng.randint(0, 24))])
    if rng.random() < 0.02:
        victim = rng.randrange(len(args))
        args[victim].insert(rng.randint(0, len(args[victim])), rng.choice(BAD_ESCAPES))
    day_minutes = 465
    roll = rng.random()
    if roll < 0.15:
        day_minutes = rng.choice([1, 59, 60, 61, 480, 1440])
    elif roll < 0.35:
        day_minutes = rng.randint(1, 1440)
    return {
        "rpn": rng.random() < 0.3,
        "unit": unit,
        "mode": rng.choice([None, None, 0, 1, 2]),
        "day_minutes": day_minutes,
        "args": args,
        "spelling": rng.random(),  # how options are written; never changes the meaning
        # keys as lines of standard input instead of arguments, with these line ends
        "stdin": rng.choice([None, None, None, "\n", "\r\n", "\n."]),
    }


def command(program, case, output):
    """The command line for one run; program is the binary with any emulator before it."""
    spell = random.Random(case["spelling"])
    opts = []
    if case["rpn"]:
        opts.append([spell.choice(["-rpn", "-RPN", "-Rpn"])])
    if case["unit"] != "15" or spell.random() < 0.2:
        if case["unit"].startswith("-") or spell.random() < 0.5:
            opts.append(["--unit=" + case["unit"]])
        else:
            opts.append(["--unit", case["unit"]])
    if case["mode"] is not None:
        opts.append(spell.choice([["--mode", str(case["mode"])], ["--mode=%d" % case["mode"]]]))
    if case["day_minutes"] != 465 or spell.random() < 0.1:
        opts.append(spell.choice([["--day-minutes", str(case["day_minutes"])],
                                  ["--day-minutes=%d" % case["day_minutes"]]]))
    if output in ("trace", "tape"):
        opts.append(["--" + output])
        if output == "trace" and spell.random() < 0.2:
            # the form of the result lines does not change the trace (with the
            # tape it is a usage error)
            opts.append(["--format", spell.choice(model.FORMS)])
    elif output != "dhm" or spell.random() < 0.2:
        opts.append(spell.choice([["--format", output], ["--format=" + output]]))
    spell.shuffle(opts)
    keys = [] if case["stdin"] else ["".join(tokens) for tokens in case["args"]]
    if spell.random() < 0.3 and not any(k.startswith("-") for k in keys):
        # options may stand anywhere before "--", between the strings of keys too
        words = list(keys)
        for opt in opts:
            at = spell.randint(0, len(words))
            while 0 < at < len(words) and words[at - 1] in ("--unit", "--mode", "--day-minutes",
                                                             "--format"):
                at -= 1
            words[at:at] = opt
        return program + words
    return program + [word for opt in opts for word in opt] + ["--"] + keys


def stdin_text(case):
    """The keys as lines; "\\n." means LF line ends and no line end after the last line."""
    if not case["stdin"]:
        return b""
    end = case["stdin"][:-1] if case["stdin"] == "\n." else case["stdin"]
    text = end.join("".join(tokens) for tokens in case["args"])
    return (text if case["stdin"] == "\n." else text + end).encode()


def key_lines(case):
    """What the CLI should make of its input: one string of keys per argument or line."""
    if not case["stdin"]:
        return ["".join(tokens) for tokens in case["args"]]
    lines = stdin_text(case).decode().split("\n")
    if lines[-1] == "":
        lines.pop()
    return [line[:-1] if line.endswith("\r") else line for line in lines]


def expected(case, output):
    return model.run(key_lines(case), rpn=case["rpn"],
                     unit=case["unit"], mode=case["mode"] or 0,
                     day_minutes=case["day_minutes"], output=output,
                     lines=bool(case["stdin"]))


def mismatch(program, case, output):
    """None when the binary agrees with the model, else a description of the difference."""
    cmd = command(program, case, output)
    proc = subprocess.run(cmd, input=stdin_text(case), capture_output=True, timeout=30)
    want_out, want_err, usage, want_status = expected(case, output)
    want_out, want_err = want_out.encode(), want_err.encode()
    problems = []
    if proc.stdout != want_out:
        problems.append(("stdout", want_out, proc.stdout))
    if usage:
        # The wording of a usage message is the CLI's own; only the key errors before it count.
        if not proc.stderr.startswith(want_err) or len(proc.stderr) == len(want_err):
            problems.append(("stderr", want_err + b"<usage message>", proc.stderr))
    elif proc.stderr != want_err:
        problems.append(("stderr", want_err, proc.stderr))
    if proc.returncode != want_status:
        problems.append(("exit status", want_status, proc.returncode))
    return problems or None


def shrink(program, case, output):
    """Greedy shrinking: drop arguments, then tokens, then options, while the mismatch stays."""
    def still_fails(candidate):
        return mismatch(program, candidate, output) is not None

    def copy(c):
        return dict(c, args=[list(a) for a in c["args"]])

    changed = True
    while changed:
        changed = False
        for i in range(len(case["args"])):
            if len(case["args"]) > 1:
                candidate = copy(case)
                del candidate["args"][i]
                if still_fails(candidate):
                    case, changed = candidate, True
                    break
        for i, tokens in enumerate(case["args"]):
            j = 0
            while j < len(tokens):
                candidate = copy(case)
                del candidate["args"][i][j]
                if still_fails(candidate):
                    case, tokens, changed = candidate, candidate["args"][i], True
                else:
                    j += 1
        for field, plain in (("rpn", False), ("unit", "15"), ("mode", None),
                             ("day_minutes", 465)):
            if case[field] != plain:
                candidate = dict(copy(case), **{field: plain})
                if still_fails(candidate):
                    case, changed = candidate, True
    return case


def report(program, case, output):
    problems = mismatch(program, case, output)
    shown = shlex.join(command(program, case, output))
    if case["stdin"]:
        shown = "printf %%s %s | %s" % (shlex.quote(stdin_text(case).decode()), shown)
    lines = ["MISMATCH (%s): %s" % (output, shown)]
    for what, want, got in problems:
        lines.append("  %s expected: %r" % (what, want))
        lines.append("  %s actual:   %r" % (what, got))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--seed", type=int, default=int(os.environ.get("MOVRELTA_DIFF_SEED", 1)))
    parser.add_argument("--cases", type=int,
                        default=int(os.environ.get("MOVRELTA_DIFF_CASES", 60)))
    parser.add_argument("--max-reports", type=int, default=5)
    parser.add_argument("--emulator", action="append", default=[], metavar="PROGRAM",
                        help="run the binary through PROGRAM (repeat for its arguments)")
    options = parser.parse_args()
    program = options.emulator + [options.binary]

    wrong = check_model()
    if wrong:
        print("\n".join(wrong))
        return 1
    outputs = ["dhm", "forms", "tape", "trace"]

    rng = random.Random(options.seed)
    failures = 0
    seen = set()
    cases = DIRECTED + [random_case(rng) for _ in range(options.cases)]
    for n, case in enumerate(cases):
        for output in outputs:
            if output == "forms":
                output = model.FORMS[n % len(model.FORMS)]
            if mismatch(program, case, output) is None:
                continue
            failures += 1
            if failures > options.max_reports:
                continue
            small = shrink(program, case, output)
            text = report(program, small, output)
            if text not in seen:
                seen.add(text)
                print("case %d, seed %d\n%s" % (n, options.seed, text), flush=True)
    print("%d directed and %d random cases, %d mismatching runs (seed %d)"
          % (len(DIRECTED), options.cases, failures, options.seed))
    if failures:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
