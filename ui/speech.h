// What a screen reader is told after a key, so that a user who cannot see
// the displays hears the result of every step. The sentences are made
// here, once; each window only hands them to its platform's accessibility
// interface (a Speaker).
//
// Nothing is said for a digit or BS, which the reader echoes itself; a key
// that completes a step says the result, one that stores part of the entry
// (a separator, R, a paste) says the entry as stored, M says the memory;
// a pasted list says the result once.
// Days, hours and minutes are always said with their words, hours as 時間:
// 時 alone reads as a clock time.
#pragma once

#include "calc/calculator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace movrelta {

class Speaker {
public:
    virtual void say(const std::u16string& sentence) = 0;

    virtual ~Speaker() = default;
};

// "7日 3時間 0分", "マイナス 2時間 0分", "0時間 0分": days only when there
// are any, a day being `dayMinutes` long.
std::u16string spokenAmount(std::int64_t minutes, std::int32_t dayMinutes);

// The sentences.
std::u16string spokenResult(const TCalculator& calculator); // 結果 …
std::u16string spokenMemory(const TCalculator& calculator); // メモリー … / メモリー クリア
// 入力 … : the entry's value, as R or a paste put it there.
std::u16string spokenEntryValue(const TCalculator& calculator);
// 入力 … : the typed parts up to the one a separator just stored (0 day,
// 1 hour, 2 minute).
std::u16string spokenEntryParts(const TCalculator& calculator, std::int32_t storedPart);

// What the calculator looked like to the user just before a key.
struct BeforeKey {
    int mode = 0;               // the rounding group's index
    std::int32_t sepcounter = 0; // the part the next separator stores
};

// What follows `key` once the calculator has taken it, the rounding group
// now showing `modeAfter`; empty for keys that say nothing. The rounding
// mode moving from round down to round up is said once, after the result.
std::u16string spokenAfterKey(char16_t key, const TCalculator& calculator,
                              const BeforeKey& before, int modeAfter);

// The calculator as a window drives it, with what each step says handed to
// a speaker. Without one (the platform has no way to say it) or with the
// setting off, the keys run exactly as they would without this.
class SpokenCalculator {
public:
    SpokenCalculator(TCalculator& calculator, const RoundingSettings& rounding)
        : calculator_(calculator), rounding_(rounding) {}

    void setSpeaker(Speaker* speaker) { speaker_ = speaker; }
    // 結果を読み上げる: off, nothing is said even with a speaker.
    void setEnabled(bool on) { enabled_ = on; }
    bool speaking() const { return speaker_ != nullptr && enabled_; }

    // keyproc and partkey of the calculator; a key that fails says nothing
    // (its error box is read instead).
    void keyproc(char16_t key);
    void partkey(std::int32_t part);
    // After the entry was filled from outside (a paste).
    void entryRecalled();
    // A pasted list added (TCalculator::addAmounts): the result is said
    // once, after the last row, as after an operator key.
    void addAmounts(const std::vector<std::int32_t>& amounts);
    // M+, M- and MC: the memory is said as after M.
    void memoryAdd();
    void memorySubtract();
    void memoryClear();
    // After the result register was replaced (arithmetic on the result).
    void resultReplaced();

private:
    void say(const std::u16string& sentence);

    TCalculator& calculator_;
    const RoundingSettings& rounding_;
    Speaker* speaker_ = nullptr;
    bool enabled_ = true;
};

} // namespace movrelta
