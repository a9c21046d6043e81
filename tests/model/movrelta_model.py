"""An independent model of movrelta-cli, written from the documented behaviour only.

It shares no code with the engine: the differential test runs it beside the real binary on the
same random input and expects the same bytes on standard output and standard error and the same
exit status. Everything here favours being obviously right over being fast.
"""

import math

INT_MIN = -(2**31)
UINT_RANGE = 2**32

DAY_MINUTES_DEFAULT = 465
FORMS = ("dhm", "compact", "hours", "hm", "minutes")
MODE_NAMES = {0: "down", 1: "up", 2: "none"}

BACKSPACE = "\x08"
ENTER = "\r"
DAY_KEY, HOUR_KEY, MINUTE_KEY = "日", "時", "分"
PART_KEYS = {DAY_KEY: 0, HOUR_KEY: 1, MINUTE_KEY: 2}

NOT_AN_INTEGER = "'{}' は整数ではありません"
DIVISION_BY_ZERO = "0 による浮動小数点数除算"
INVALID_OPERATION = "不正な浮動小数点数演算命令"
TAPE_KEYS = {"+": "plus", "-": "minus", "=": "equals"}
HEADER = ("key,entry,entry_minutes,rounded,rounded_minutes,unit,mode,"
          "result,result_minutes,result_hours")


def wrap(n):
    """Two's complement 32-bit wrap-around of any Python integer."""
    n %= UINT_RANGE
    return n - UINT_RANGE if n >= 2**31 else n


def trunc_div(a, b):
    """Division truncated toward zero, as the engine divides."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


class CalcError(Exception):
    pass


def text_to_int(text):
    """The text-to-integer conversion of the unit and of typed parts."""
    fail = CalcError(NOT_AN_INTEGER.format(text))
    i = 0
    while i < len(text) and text[i] == " ":
        i += 1
    negative = False
    if i < len(text) and text[i] in "+-":
        negative = text[i] == "-"
        i += 1
    rest = text[i:]
    if rest[:2] in ("0x", "0X"):
        digits, base = rest[2:], 16
    elif rest[:1] in ("$", "x", "X"):
        digits, base = rest[1:], 16
    else:
        digits, base = rest, 10
    allowed = "0123456789abcdefABCDEF" if base == 16 else "0123456789"
    if not digits or any(c not in allowed for c in digits):
        raise fail
    value = int(digits, base)
    if base == 16:
        if value >= UINT_RANGE:
            raise fail
        return wrap(-wrap(value)) if negative else wrap(value)
    value = -value if negative else value
    if not INT_MIN <= value <= 2**31 - 1:
        raise fail
    return value


def magnitude_parts(value, day_minutes):
    a = abs(value)
    return a // day_minutes, (a % day_minutes) // 60, (a % day_minutes) % 60


def display_text(value, day_minutes):
    d, h, n = magnitude_parts(value, day_minutes)
    return "%4d日%4d時%4d分 %s" % (d, h, n, "-" if value < 0 else " ")


def format_amount(value, form, day_minutes):
    sign = "-" if value < 0 else ""
    a = abs(value)
    if form == "dhm":
        return display_text(value, day_minutes)
    if form == "compact":
        d, h, n = magnitude_parts(value, day_minutes)
        return f"{sign}{d}日{h}時{n}分"
    if form == "hours":
        hundredths, rest = divmod(a * 100, 60)
        if 2 * rest >= 60:  # half away from zero, on the magnitude
            hundredths += 1
        return f"{sign}{hundredths // 100}.{hundredths % 100:02d}"
    if form == "hm":
        return f"{sign}{a // 60}:{a % 60:02d}"
    if form == "minutes":
        return str(value)
    raise ValueError(form)


def error_box_text(message):
    if message and ord(message[-1]) > ord("."):
        return message + "."
    return message


class Amount:
    """One register: its minutes and its (possibly stale) parts."""

    def __init__(self, calc):
        self.calc = calc
        self.value = self.day = self.hour = self.minute = 0

    def reset(self):
        self.setdhm(0, 0, 0)

    def setdhm(self, d, h, m):
        self.day, self.hour, self.minute = d, h, m
        self.adjust()

    def rounded_minute(self):
        unit = text_to_int(self.calc.unit_text)
        mode = self.calc.mode
        q = trunc_div(self.minute, 60)
        r = self.minute - q * 60
        if mode not in (0, 1):
            return self.minute, unit
        if unit == 0:
            raise CalcError(DIVISION_BY_ZERO if r != 0 else INVALID_OPERATION)
        quotient = r / unit
        steps = math.floor(quotient) if mode == 0 else math.ceil(quotient)
        return wrap(q * 60 + wrap(unit * steps)), unit

    def adjust(self):
        minute, unit = self.rounded_minute()
        self.minute = minute
        self.value = self.composed()
        return unit

    def composed(self):
        return wrap(self.day * self.calc.day_minutes + self.hour * 60 + self.minute)

    def split(self):
        dm = self.calc.day_minutes
        self.day = trunc_div(self.value, dm)
        self.hour = trunc_div(wrap(self.value - self.day * dm), 60)
        self.minute = wrap(self.value - self.day * dm - self.hour * 60)

    def apply(self, amount, op):
        if op == "+":
            self.value = wrap(self.value + amount)
        elif op == "-":
            self.value = wrap(self.value - amount)
        self.split()

    def text(self):
        return display_text(self.value, self.calc.day_minutes)


class Calculator:
    def __init__(self, rpn=False, unit_text="15", mode=0, day_minutes=DAY_MINUTES_DEFAULT):
        self.rpn = rpn
        self.unit_text = "15"
        self.mode = 0
        self.day_minutes = day_minutes
        self.ope = ""
        self.sepcounter = 0
        self.tmpstr = ""
        self.entflag = False
        self.memory = 0
        self.memory_mark = ""
        self.cvalue = Amount(self)
        self.evalue = Amount(self)
        self.result_text = self.cvalue.text()
        self.entry_text = self.evalue.text()
        # The options act as a user acting right after the window opened.
        self.unit_text = unit_text
        self.mode = mode
        self.tape = []

    def typing_form(self):
        e = self.evalue
        return "%4d日%4d時%4d分    %s" % (e.day, e.hour, e.minute, self.tmpstr)

    def stored_form(self):
        e = self.evalue
        return "%4d日%4d時%4d分" % (e.day, e.hour, e.minute)

    def key(self, k):
        """Processes one key; raises CalcError when it fails."""
        if k in PART_KEYS:
            self.sepcounter = PART_KEYS[k]
            self.separator()
        elif "0" <= k <= "9" and len(k) == 1:
            if self.tmpstr == "" and k == "0":
                return
            self.tmpstr += k
            self.entry_text = self.typing_form()
        elif k in (".", ":"):
            self.separator()
        elif k == BACKSPACE:
            self.tmpstr = self.tmpstr[:-1]
            self.entry_text = self.typing_form()
        elif k in ("+", "-", "=", ENTER):
            self.operator(k)
        elif k == "a":
            self.cvalue.reset()
            self.result_text = self.cvalue.text()
            self.evalue.reset()
            self.entry_text = self.evalue.text()
            self.sepcounter, self.tmpstr, self.entflag = 0, "", False
            self.mode = 0
            self.ope = ""
        elif k == "c":
            self.evalue.reset()
            self.entry_text = self.evalue.text()
            self.sepcounter, self.tmpstr, self.entflag = 0, "", False
        elif k == "m":
            self.memory = self.cvalue.value
            self.memory_mark = "M" if self.memory != 0 else ""
        elif k == "r":
            self.evalue.value = self.memory
            self.evalue.split()
            self.entry_text = self.evalue.text()
            self.sepcounter, self.tmpstr, self.entflag = 2, "", True

    def separator(self):
        self.entflag = True
        if self.tmpstr == "":
            self.tmpstr = "0"
        part = text_to_int(self.tmpstr)
        e = self.evalue
        if self.sepcounter == 0:
            e.day, self.sepcounter = part, 1
        elif self.sepcounter == 1:
            e.hour, self.sepcounter = part, 2
        else:
            e.minute = part
        self.tmpstr = ""
        self.entry_text = self.stored_form()

    def operator(self, k):
        e, c = self.evalue, self.cvalue
        entry = e.composed()
        mode = self.mode
        unit = e.adjust()
        rounded = e.value
        equals = k in ("=", ENTER)
        if self.rpn:
            if equals:
                c.value = e.value
                c.split()
            else:
                c.apply(e.value, k)
        elif equals and self.ope == "":
            c.value = e.value
            c.split()
        else:
            op = self.ope or "+"
            if self.entflag:
                c.apply(e.value, op)
            else:
                c.value = e.value
                c.split()
            self.ope = "" if equals else k
        self.result_text = c.text()
        self.tmpstr, self.sepcounter = "", 0
        if not self.rpn:
            e.reset()
        self.entry_text = e.text()
        if self.mode == 0:
            self.mode = 1
        self.tape.append(self.tape_row("=" if equals else k, entry, rounded, unit, mode))

    def tape_row(self, key, entry, rounded, unit, mode):
        dm = self.day_minutes
        r = self.cvalue.value

        def cell(minutes):
            # A spreadsheet takes a cell starting with "-" for a formula: U+2212 instead.
            text = format_amount(minutes, "compact", dm)
            return "\u2212" + text[1:] if text.startswith("-") else text

        return ",".join([TAPE_KEYS[key], cell(entry), str(entry), cell(rounded), str(rounded),
                         str(unit), MODE_NAMES.get(mode, str(mode)), cell(r), str(r),
                         format_amount(r, "hours", dm)])


def json_string(s):
    out = ['"']
    for ch in s:
        o = ord(ch)
        if ch == '"':
            out.append('\\"')
        elif ch == "\\":
            out.append("\\\\")
        elif ch in "\b\f\n\r\t":
            out.append({"\b": "\\b", "\f": "\\f", "\n": "\\n", "\r": "\\r", "\t": "\\t"}[ch])
        elif o < 0x20 or o == 0x7F or 0xD800 <= o <= 0xDFFF:
            out.append("\\u%04x" % o)
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


ESCAPES = {"b": "\b", "r": "\r", "e": "\x1b", "t": "\t", "\\": "\\"}


class UsageError(Exception):
    pass


def decode_keys(text):
    """Turns one KEYS argument into its keys; raises UsageError on a bad escape."""
    keys = []
    i = 0
    while i < len(text):
        ch = text[i]
        if ch != "\\":
            keys.append(ch)
            i += 1
            continue
        nxt = text[i + 1:i + 2]
        if nxt in ESCAPES:
            keys.append(ESCAPES[nxt])
            i += 2
        elif nxt == "u":
            hexa = text[i + 2:i + 6]
            if len(hexa) != 4 or any(c not in "0123456789abcdefABCDEF" for c in hexa):
                raise UsageError("unknown escape: \\u needs four hexadecimal digits")
            keys.append(chr(int(hexa, 16)))
            i += 6
        elif nxt == "":
            raise UsageError("unknown escape '\\' at the end of the keys")
        else:
            raise UsageError("unknown escape '\\" + nxt + "'")
    return keys


def run(args_keys, rpn=False, unit="15", mode=0, day_minutes=DAY_MINUTES_DEFAULT,
        output="dhm", lines=False):
    """Runs a session. output is a form name, "tape" or "trace"; lines when the keys are lines
    of standard input rather than arguments.

    Returns (stdout, stderr_key_errors, usage_error, exit_status). On a usage error the CLI adds
    its own message, whose wording is not modelled; usage_error tells the caller to expect it.
    A line of input that is not keys is no usage error: its message names the line, no key of it
    runs, its result line follows and the next lines run.
    """
    calc = Calculator(rpn=rpn, unit_text=unit, mode=mode, day_minutes=day_minutes)
    out, err = [], []
    failed = False
    if output == "tape":
        out.append(HEADER + "\n")
    for number, arg in enumerate(args_keys, start=1):
        try:
            keys = decode_keys(arg)
        except UsageError as exc:
            if not lines:
                return "".join(out), "".join(err), True, 2
            err.append(f"movrelta-cli: line {number}: {exc}\n")
            failed = True
            keys = []
        for k in keys:
            rows_before = len(calc.tape)
            error = None
            try:
                calc.key(k)
            except CalcError as exc:
                error = error_box_text(str(exc))
                err.append(error + "\n")
                failed = True
            if output == "trace":
                out.append("{" + ", ".join([
                    '"key": ' + json_string(k),
                    '"result": ' + json_string(calc.result_text),
                    '"entry": ' + json_string(calc.entry_text),
                    '"memory": ' + json_string(calc.memory_mark),
                    '"operator": ' + json_string(calc.ope),
                    '"mode": ' + str(calc.mode),
                    '"error": ' + ("null" if error is None else json_string(error)),
                ]) + "}\n")
            elif output == "tape":
                for row in calc.tape[rows_before:]:
                    out.append(row + "\n")
        if output in FORMS:
            line = calc.result_text if output == "dhm" else format_amount(
                calc.cvalue.value, output, day_minutes)
            out.append(line + "\n")
    return "".join(out), "".join(err), False, 1 if failed else 0
