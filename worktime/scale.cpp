/*
 * Reads a multiply, divide and round expression from text, applies it to an amount of minutes, and
 * writes the settings and the outcome back as text. Factors are held as scaled integers and
 * combined as one 128-bit fraction, so applyScaling rounds just once, at the end. It leaves that
 * fraction in the ScaleOutcome beside the rounded minutes, and exactDurationText works from the
 * fraction. readScaling splits the text into tokens and leaves the numbers to readFactor and
 * readScaleUnit. It matches rounding modes by the names scaleRoundingName gives, which are also
 * the ones scalingText writes.
 */
#include "worktime/scale.h"

#include "worktime/text.h"
#include "worktime/worktime.h"

#include <array>
#include <string>

namespace movrelta {

namespace {

constexpr std::int64_t pow10(int n) {
    std::int64_t v = 1;
    for (int i = 0; i < n; ++i) {
        v *= 10;
    }
    return v;
}

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == 0x00A0 || c == 0x3000;
}

// ASCII digits only, so the readers below pass their text through asciiForms before testing it.
bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

std::u16string_view trimmed(std::u16string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Widens char by char, which is right only for ASCII; the callers pass std::to_string output or
// pieces of it.
std::u16string ascii(const std::string& text) {
    return {text.begin(), text.end()};
}

Int128 magnitude(Int128 v) {
    return v < 0 ? -v : v;
}

// A non-negative 128-bit number in decimal.
std::u16string decimal(Int128 v) {
    std::u16string digits;
    // The body runs before the test, so zero gives "0" and not an empty text.
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + static_cast<int>(v % 10)));
        v /= 10;
    } while (v != 0);
    return digits;
}

// In UTF-16 units, shared by readFactor and readScaleUnit and checked before the text is
// converted.
constexpr std::size_t maxFactorText = 100;

} // namespace

DivideByZeroError::DivideByZeroError() : Error(u"0 で割ることはできません") {}

ScaleRangeError::ScaleRangeError()
    : Error(u"計算の結果が扱える範囲（-2147483648〜2147483647 分）を超えます") {}

ScaleUnitError::ScaleUnitError(std::u16string_view text)
    : Error(u"'" + quotedText(text) + u"' は丸めの単位として使えません（1〜1440 分）") {}

ScalingTextError::ScalingTextError(std::u16string_view text)
    : Error(u"'" + quotedText(text) +
            u"' は結果の計算として読めません（例: × 31 ÷ 7 60分単位で四捨五入）") {}

Factor readFactor(std::u16string_view text) {
    auto unreadable = [&text] {
        return FactorError(u"'" + quotedText(text) + u"' は数として読めません");
    };
    if (text.size() > maxFactorText) {
        throw unreadable();
    }
    const std::u16string clean = asciiForms(text);
    std::u16string_view s = trimmed(clean);
    // A blank field is no error but the default Factor. A caller for whom a missing number is
    // wrong must test for it first, as readScaling does.
    if (s.empty()) {
        return Factor{};
    }
    Factor factor;
    if (s.back() == u'%') {
        // The number is kept as typed and just flagged: "50%" becomes scaled 500000 with percent
        // set, and applyScaling divides by 10^6 instead of 10^4. The second trim allows "50 %".
        factor.percent = true;
        s = trimmed(s.substr(0, s.size() - 1));
    }
    const bool negative = !s.empty() && s.front() == u'-';
    if (!s.empty() && (s.front() == u'-' || s.front() == u'+')) {
        s.remove_prefix(1);
    }
    std::size_t pos = 0;
    std::int64_t whole = 0;
    int wholeDigits = 0;
    for (; pos < s.size() && isDigit(s[pos]); ++pos) {
        // Leading zeros don't count towards the limit, so "0000000000012" is 12. Capping the
        // significant digits also keeps `whole` far from overflowing.
        if (whole != 0 || s[pos] != u'0') {
            if (++wholeDigits > Factor::maxWholeDigits) {
                throw FactorError(u"'" + quotedText(text) +
                                  u"' は大きすぎます（整数部は 9 桁まで）");
            }
        }
        whole = whole * 10 + (s[pos] - u'0');
    }
    const std::size_t wholeEnd = pos;
    std::int64_t fraction = 0;
    int decimals = 0;
    bool anyDecimal = false;
    if (pos < s.size() && s[pos] == u'.') {
        for (++pos; pos < s.size() && isDigit(s[pos]); ++pos) {
            anyDecimal = true;
            if (s[pos] == u'0' && decimals >= Factor::maxDecimals) {
                // Zeros past the fourth place change nothing.
                continue;
            }
            // Reached only by a nonzero digit, since extra zeros were skipped above: "1.50000" is
            // read, while "1.00001" and "1.000001" are refused.
            if (decimals >= Factor::maxDecimals) {
                throw FactorError(u"'" + quotedText(text) + u"' は小数点以下が 4 桁を超えています");
            }
            fraction = fraction * 10 + (s[pos] - u'0');
            ++decimals;
        }
        if (!anyDecimal) {
            throw unreadable();
        }
    }
    // Refuses leftover characters and a text without digits, such as "-" or "%". ".5" passes
    // because a decimal was seen; "5." was already refused above.
    if (pos != s.size() || (wholeEnd == 0 && !anyDecimal)) {
        throw unreadable();
    }
    // Pads the fraction to four places: "7.75" has fraction 75 and decimals 2, so it is 70000 + 75
    // × 100 = 77500.
    const std::int64_t scaled =
        whole * Factor::one + fraction * pow10(Factor::maxDecimals - decimals);
    factor.scaled = negative ? -scaled : scaled;
    return factor;
}

std::u16string factorText(const Factor& factor) {
    const std::int64_t a = factor.scaled < 0 ? -factor.scaled : factor.scaled;
    std::u16string text = (factor.scaled < 0 ? u"-" : u"") + ascii(std::to_string(a / Factor::one));
    std::int64_t fraction = a % Factor::one;
    if (fraction != 0) {
        // Adding one whole and cutting off its digit keeps the fraction's leading zeros: 500
        // becomes "10500", then "0500", and the loop leaves "05". The loop stops because a nonzero
        // fraction has a nonzero digit.
        std::string digits = std::to_string(fraction + Factor::one).substr(1);
        while (digits.back() == '0') {
            digits.pop_back();
        }
        text += u'.' + ascii(digits);
    }
    if (factor.percent) {
        text += u'%';
    }
    return text;
}

std::int32_t readScaleUnit(std::u16string_view text) {
    if (text.size() > maxFactorText) {
        throw ScaleUnitError(text);
    }
    const std::u16string clean = asciiForms(text);
    const std::u16string_view s = trimmed(clean);
    if (s.empty()) {
        return 1;
    }
    std::int32_t unit = 0;
    for (const char16_t c : s) {
        if (!isDigit(c)) {
            throw ScaleUnitError(text);
        }
        unit = unit * 10 + (c - u'0');
        // Tested after each digit, so `unit` is small before the next multiplication and a long
        // run of digits cannot overflow it. Zero gets past this and is refused after the loop.
        if (unit > maxScaleUnit) {
            throw ScaleUnitError(text);
        }
    }
    if (unit < 1) {
        throw ScaleUnitError(text);
    }
    return unit;
}

// These names are also what readScaling looks for, so changing one changes which texts can be read
// as well as what is shown.
std::u16string scaleRoundingName(ScaleRounding mode) {
    switch (mode) {
    case ScaleRounding::down:
        return rounding::name(rounding::down);
    case ScaleRounding::halfUp:
        break;
    case ScaleRounding::up:
        return rounding::name(rounding::up);
    }
    return rounding::name(rounding::halfUp);
}

// Example: 465 minutes ÷ 7 in units of 15. The numerator is 465 × 10^8, the denominator 7 × 10^8
// and the step 105 × 10^8, which gives 4 units and a rest of 45 × 10^8. Twice the rest is below
// the step, so down and halfUp give 60, and up gives 75.
ScaleOutcome applyScaling(std::int32_t minutes, const Scaling& scaling) {
    if (scaling.divide.scaled == 0) {
        throw DivideByZeroError();
    }
    // A unit of zero would make `step` zero and the division below undefined. Only the lower bound
    // is checked here; readScaleUnit enforces the upper one.
    if (scaling.unit < 1) {
        throw ScaleUnitError(ascii(std::to_string(scaling.unit)));
    }
    // minutes × (t / Dt) ÷ (d / Dd) = minutes × t × Dd / (Dt × d), where a
    // factor's D is 10^4, or 10^6 for a percentage. At most 2^31 × 10^13 ×
    // 10^6 < 2^95 above, 10^6 × 10^13 < 2^64 below.
    const Int128 timesScale = scaling.times.percent ? pow10(6) : pow10(4);
    const Int128 divideScale = scaling.divide.percent ? pow10(6) : pow10(4);
    ScaleOutcome out;
    out.numerator = Int128{minutes} * scaling.times.scaled * divideScale;
    out.denominator = timesScale * scaling.divide.scaled;
    // Moves the sign to the numerator. The rounding below and exactDurationText both rely on a
    // positive denominator.
    if (out.denominator < 0) {
        out.numerator = -out.numerator;
        out.denominator = -out.denominator;
    }
    // Rounded once, by magnitude, to a multiple of the unit.
    const Int128 step = out.denominator * scaling.unit;
    // Working on the magnitude makes down mean towards zero and up away from it: -90 in units of
    // 60 is -60 rounded down, and -120 rounded up or half up.
    const Int128 mag = magnitude(out.numerator);
    Int128 units = mag / step;
    const Int128 rest = mag % step;
    switch (scaling.mode) {
    case ScaleRounding::down:
        break;
    case ScaleRounding::halfUp:
        units += rest * 2 >= step ? 1 : 0;
        break;
    case ScaleRounding::up:
        units += rest != 0 ? 1 : 0;
        break;
    }
    const Int128 rounded = units * scaling.unit;
    const bool negative = out.numerator < 0;
    // The negative side reaches one further, so -2147483648 is still a valid result. The
    // comparison and the negation happen in 128 bits, before the value is narrowed.
    if (rounded > (negative ? Int128{2147483648} : Int128{2147483647})) {
        throw ScaleRangeError();
    }
    out.result = static_cast<std::int32_t>(negative ? -rounded : rounded);
    return out;
}

std::u16string exactDurationText(const ScaleOutcome& outcome) {
    // Hundredths of a second, half up by magnitude: at most 2^95 × 6000.
    const Int128 d = outcome.denominator;
    // A minute is 6000 hundredths; adding d and dividing by 2d rounds half up without fractions.
    // 10 minutes ÷ 3 gives 20000 hundredths, written "0時間3分20秒".
    const Int128 hundredths = (magnitude(outcome.numerator) * 6000 * 2 + d) / (2 * d);
    const Int128 seconds = hundredths % 6000;
    // The minus sign is dropped when the value rounds to zero hundredths, so "-0時間0分" is never
    // written.
    std::u16string text = (outcome.numerator < 0 && hundredths != 0 ? u"-" : u"") +
                          decimal(hundredths / 360000) + u"時間" +
                          decimal(hundredths % 360000 / 6000) + u"分";
    if (seconds != 0) {
        text += decimal(seconds / 100);
        if (seconds % 100 != 0) {
            // Adding 100 keeps a leading zero: 5 hundredths give "05", and 50 give "50", shortened
            // to "5". One removal is enough, as both digits cannot be zero here.
            std::u16string cents = decimal(seconds % 100 + 100).substr(1);
            if (cents.back() == u'0') {
                cents.pop_back();
            }
            text += u'.' + cents;
        }
        text += u"秒";
    }
    return text;
}

std::u16string hoursMinutesText(std::int32_t minutes) {
    // Widened before negating, because the magnitude of -2147483648 does not fit in 32 bits.
    const std::int64_t a = minutes < 0 ? -std::int64_t{minutes} : std::int64_t{minutes};
    return (minutes < 0 ? u"-" : u"") + ascii(std::to_string(a / 60)) + u"時間" +
           ascii(std::to_string(a % 60)) + u"分";
}

std::u16string factorsText(const Scaling& scaling) {
    std::u16string text;
    // The × part is left out only when there is a ÷ part to show, so the text is never empty even
    // if both factors are one.
    if (!scaling.times.isOne() || scaling.divide.isOne()) {
        text = u"× " + factorText(scaling.times);
    }
    if (!scaling.divide.isOne()) {
        text += (text.empty() ? u"÷ " : u" ÷ ") + factorText(scaling.divide);
    }
    return text;
}

std::u16string roundingText(const Scaling& scaling) {
    const std::u16string name(scaleRoundingName(scaling.mode));
    return scaling.unit == 1 ? name : ascii(std::to_string(scaling.unit)) + u"分単位で" + name;
}

std::u16string scalingText(const Scaling& scaling) {
    // The space is needed for reading the text back: without it "÷ 7" and "60分" would run together
    // as 760.
    return factorsText(scaling) + u' ' + roundingText(scaling);
}

namespace {

void skipBlanks(std::u16string_view s, std::size_t& pos) {
    while (pos < s.size() && isBlank(s[pos])) {
        ++pos;
    }
}

bool skipWord(std::u16string_view s, std::size_t& pos, std::u16string_view word) {
    if (s.substr(pos).starts_with(word)) {
        pos += word.size();
        return true;
    }
    return false;
}

// The number after × or ÷: its sign, digits, point and percent sign, with
// blanks allowed before the percent sign ("100 %").
std::u16string_view factorToken(std::u16string_view s, std::size_t& pos) {
    const std::size_t start = pos;
    auto numberChar = [](char16_t c) {
        return isDigit(c) || c == u'.' || c == u'+' || c == u'-';
    };
    while (pos < s.size() && numberChar(s[pos])) {
        ++pos;
    }
    // Looks ahead on a copy, so blanks join the token only if a percent sign follows; otherwise
    // `pos` stays right after the number. The token's shape is not checked here: "1-2" is passed
    // on whole and readFactor refuses it.
    std::size_t after = pos;
    skipBlanks(s, after);
    if (after < s.size() && s[after] == u'%') {
        pos = after + 1;
    }
    return s.substr(start, pos - start);
}

} // namespace

Scaling readScaling(std::u16string_view text) {
    if (text.size() > maxScalingText) {
        throw ScalingTextError(text);
    }
    const std::u16string clean = asciiForms(text);
    const std::u16string_view s = clean;
    Scaling scaling;
    bool timesSeen = false;
    bool divideSeen = false;
    std::size_t pos = 0;
    skipBlanks(s, pos);
    if (pos == s.size()) {
        throw ScalingTextError(text);
    }
    // Takes × and ÷ in either order, each at most once, and stops at the first character that is
    // neither, where the rounding must begin. Whatever the text leaves out keeps Scaling's
    // defaults.
    while (pos < s.size()) {
        const char16_t c = s[pos];
        const bool times = c == u'×' || c == u'*';
        const bool divide = c == u'÷' || c == u'/';
        if (!times && !divide) {
            break;
        }
        if ((times && timesSeen) || (divide && divideSeen)) {
            throw ScalingTextError(text);
        }
        ++pos;
        skipBlanks(s, pos);
        const std::u16string_view token = factorToken(s, pos);
        // Without this test a bare "×" would be accepted, since readFactor takes an empty text as
        // the default factor.
        if (token.empty()) {
            throw ScalingTextError(text);
        }
        (times ? scaling.times : scaling.divide) = readFactor(token);
        (times ? timesSeen : divideSeen) = true;
        skipBlanks(s, pos);
    }
    if (pos < s.size()) {
        // The rounding: [N分[単位][で]] [切り捨て|四捨五入|切り上げ].
        const std::size_t start = pos;
        while (pos < s.size() && isDigit(s[pos])) {
            ++pos;
        }
        if (pos > start) {
            const std::u16string_view digits = s.substr(start, pos - start);
            skipBlanks(s, pos);
            // Digits here must be followed by 分; a bare number after the factors is refused rather
            // than guessed to be a unit.
            if (!skipWord(s, pos, u"分")) {
                throw ScalingTextError(text);
            }
            scaling.unit = readScaleUnit(digits);
            // Both words are optional but their order is fixed, so "60分", "60分で" and "60分単位で" all
            // read alike; skipWord leaves `pos` alone when a word is absent.
            for (const std::u16string_view word : {u"単位", u"で"}) {
                skipBlanks(s, pos);
                skipWord(s, pos, word);
            }
            skipBlanks(s, pos);
        }
        bool named = false;
        for (const ScaleRounding mode :
             {ScaleRounding::down, ScaleRounding::halfUp, ScaleRounding::up}) {
            if (skipWord(s, pos, scaleRoundingName(mode))) {
                scaling.mode = mode;
                named = true;
                break;
            }
        }
        skipBlanks(s, pos);
        // Anything left after the unit and the mode name makes the whole text unreadable. Either
        // of the two may stand alone.
        if (pos != s.size() || (!named && pos == start)) {
            throw ScalingTextError(text);
        }
    }
    return scaling;
}

} // namespace movrelta
