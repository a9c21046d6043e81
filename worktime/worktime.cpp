#include "worktime/worktime.h"

#include "worktime/convert.h"
#include "worktime/errors.h"
#include "worktime/text.h"

#include <cmath>

namespace movrelta {

namespace {

// U times the floor or ceiling of r / U, in floating point as the rounding
// is defined; the product wraps like every other integer operation.
std::int32_t roundRemainder(std::int32_t r, std::int32_t unit, bool up) {
    if (unit == 0) {
        if (r == 0) {
            throw InvalidOpError();
        }
        throw ZeroDivideError();
    }
    const double q = static_cast<double>(r) / static_cast<double>(unit);
    // |r| < 60 and |unit| >= 1, so the quotient fits an int32 easily.
    const auto steps = static_cast<std::int32_t>(up ? std::ceil(q) : std::floor(q));
    return wrapMul(unit, steps);
}

} // namespace

TWorkTime::TWorkTime(const RoundingSettings& settings) : settings_(&settings) {
    reset();
}

void TWorkTime::reset() {
    setdhm(0, 0, 0);
}

void TWorkTime::setdhm(std::int32_t d, std::int32_t h, std::int32_t m) {
    day = d;
    hour = h;
    minute = m;
    adjust();
}

void TWorkTime::adjust() {
    const std::int32_t unit = strtoint(settings_->unitText());
    const int mode = settings_->modeIndex();

    // Only the part below a full hour is rounded; whole hours inside
    // `minute` stay, and a rounded-up minute may reach 60 without carrying.
    std::int32_t rounded = minute;
    if (mode == rounding::down || mode == rounding::up) {
        const std::int32_t q = minute / minutesPerHour;
        const std::int32_t r = minute % minutesPerHour;
        rounded = wrapAdd(q * minutesPerHour, roundRemainder(r, unit, mode == rounding::up));
    }

    minute = rounded;
    value = wrapAdd(wrapAdd(wrapMul(day, minutesPerDay), wrapMul(hour, minutesPerHour)), minute);
}

void TWorkTime::split() {
    // Truncating division gives every part the sign of `value`.
    day = value / minutesPerDay;
    const std::int32_t rest = value % minutesPerDay;
    hour = rest / minutesPerHour;
    minute = rest % minutesPerHour;
}

void TWorkTime::calc(std::int32_t amount, char16_t op) {
    if (op == u'+') {
        value = wrapAdd(value, amount);
    } else if (op == u'-') {
        value = wrapSub(value, amount);
    }
    split();
}

std::u16string TWorkTime::tostr() const {
    // The magnitude of -2147483648 does not fit an int32; take it unsigned.
    const std::uint32_t a =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    const std::uint32_t perDay = minutesPerDay;
    const std::uint32_t perHour = minutesPerHour;
    const auto d = static_cast<std::int32_t>(a / perDay);
    const auto h = static_cast<std::int32_t>(a % perDay / perHour);
    const auto n = static_cast<std::int32_t>(a % perDay % perHour);
    return field4(d) + u"日" + field4(h) + u"時" + field4(n) + u"分 " + (value < 0 ? u"-" : u" ");
}

} // namespace movrelta
