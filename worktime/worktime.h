// TWorkTime: one amount of working time, held as total minutes (`value`)
// and as a breakdown into working days (465 minutes unless the user chose
// another length), hours and minutes. The two forms are synchronised one
// way at a time: `split` derives the parts from `value`, `adjust` derives
// `value` from the (rounded) parts.
//
// Rounding reads the unit text and the mode index afresh on every call,
// through RoundingSettings, which the window (or a front end) implements.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace movrelta {

class RoundingSettings {
public:
    // The text of the unit field, converted by strtoint at each use.
    virtual std::u16string unitText() const = 0;
    // 0 round down, 1 round up, anything else no rounding.
    virtual int modeIndex() const = 0;

    virtual ~RoundingSettings() = default;
};

// The rounding modes, as the rounding group's selected index.
namespace rounding {
inline constexpr int down = 0;
inline constexpr int up = 1;
inline constexpr int none = 2;
// Half up: only the result's arithmetic (worktime/scale.h) rounds so; the
// rounding group has no such index.
inline constexpr int halfUp = 3;

// The modes' names (UTF-8), by their index: the rounding group's items, the
// tape's words and the result's arithmetic say them so.
inline constexpr std::string_view names[] = {"切り捨て", "切り上げ", "丸めなし", "四捨五入"};
// The name of `mode`; any index other than these counts as none.
std::u16string name(int mode);
} // namespace rounding

// What one `adjust` rounded with: the unit as converted and the mode as
// applied (any index other than down or up counts as none).
struct RoundingUsed {
    std::int32_t unit = 0;
    int mode = rounding::none;

    friend bool operator==(const RoundingUsed&, const RoundingUsed&) = default;
};

class TWorkTime {
public:
    // The default working day; a user may choose another length within
    // minDayMinutes ... maxDayMinutes.
    static constexpr std::int32_t minutesPerDay = 465;
    static constexpr std::int32_t minDayMinutes = 1;
    static constexpr std::int32_t maxDayMinutes = 1440;
    static constexpr std::int32_t minutesPerHour = 60;

    // create: a new amount is reset, which already reads the rounding
    // settings and fails when they are unusable.
    explicit TWorkTime(const RoundingSettings& settings);

    void reset();
    void setdhm(std::int32_t d, std::int32_t h, std::int32_t m);
    RoundingUsed adjust();
    void split();
    void calc(std::int32_t amount, char16_t op);
    std::u16string tostr() const;

    // day x dayMinutes + hour x 60 + minute as the parts stand, wrapping;
    // `adjust` stores this after rounding `minute`.
    std::int32_t composed() const;

    // What `adjust` makes of a minute part: only the part below a full hour
    // is rounded. Throws as `adjust` does for a unit of 0.
    static std::int32_t roundMinute(std::int32_t minute, std::int32_t unit, int mode);

    // The length of a day for adjust, split and tostr. Throws
    // std::out_of_range outside minDayMinutes ... maxDayMinutes.
    void setDayMinutes(std::int32_t minutes);
    // The one check of a working-day length, wherever one is read (the
    // settings file, the tape file, the command line) or set.
    static constexpr bool isDayLength(std::int64_t minutes) {
        return minutes >= minDayMinutes && minutes <= maxDayMinutes;
    }
    static void checkDayMinutes(std::int32_t minutes);
    std::int32_t dayMinutes() const { return dayMinutes_; }

    std::int32_t value = 0;
    std::int32_t day = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;

private:
    const RoundingSettings* settings_;
    std::int32_t dayMinutes_ = minutesPerDay;
};

// Two's complement wrap-around without undefined behaviour.
constexpr std::int32_t wrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrapSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrapMul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

} // namespace movrelta
