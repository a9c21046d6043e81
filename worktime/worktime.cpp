#include "worktime/worktime.h"

#include "worktime/convert.h"
#include "worktime/errors.h"
#include "worktime/forms.h"
#include "worktime/text.h"

#include <cmath>
#include <stdexcept>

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

std::u16string rounding::name(int mode) {
    const bool known = mode >= down && mode <= halfUp;
    return fromUtf8(names[known ? mode : none]);
}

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

RoundingUsed TWorkTime::adjust() {
    const std::int32_t unit = strtoint(settings_->unitText());
    const int index = settings_->modeIndex();
    const int mode = index == rounding::down || index == rounding::up ? index : rounding::none;

    minute = roundMinute(minute, unit, mode);
    value = composed();
    return {unit, mode};
}

std::int32_t TWorkTime::roundMinute(std::int32_t minute, std::int32_t unit, int mode) {
    if (mode != rounding::down && mode != rounding::up) {
        return minute;
    }
    // Whole hours inside `minute` stay, and a rounded-up minute may reach
    // 60 without carrying.
    const std::int32_t q = minute / minutesPerHour;
    const std::int32_t r = minute % minutesPerHour;
    return wrapAdd(q * minutesPerHour, roundRemainder(r, unit, mode == rounding::up));
}

std::int32_t TWorkTime::composed() const {
    return wrapAdd(wrapAdd(wrapMul(day, dayMinutes_), wrapMul(hour, minutesPerHour)), minute);
}

void TWorkTime::checkDayMinutes(std::int32_t minutes) {
    if (!isDayLength(minutes)) {
        throw std::out_of_range("working-day length outside 1 ... 1440 minutes");
    }
}

void TWorkTime::setDayMinutes(std::int32_t minutes) {
    checkDayMinutes(minutes);
    dayMinutes_ = minutes;
}

void TWorkTime::split() {
    // Truncating division gives every part the sign of `value`.
    day = value / dayMinutes_;
    const std::int32_t rest = value % dayMinutes_;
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
    return formatAmount(value, AmountForm::dhm, dayMinutes_);
}

} // namespace movrelta
