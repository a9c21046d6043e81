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
#include "calc/tape.h"

#include <cstdint>
#include <string>
#include <vector>

namespace movrelta::ui {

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

// "新しい行: " and what a screen reader says for the tape's line `record`:
// said when a row is recorded while the tape window is open.
std::u16string spokenNewTapeRow(const TapeRecord& record);

// What the calculator looked like to the user just before a key.
struct BeforeKey {
    int mode = 0;                // the rounding group's index
    std::int32_t sepcounter = 0; // the part the next separator stores
};

// What follows `key` once the calculator has taken it, the rounding group
// now showing `modeAfter`; empty for keys that say nothing. The rounding
// mode moving from round down to round up is said once, after the result.
std::u16string spokenAfterKey(char16_t key, const TCalculator& calculator, const BeforeKey& before,
                              int modeAfter);

// The calculator as a window drives it, with what each step says handed to
// a speaker. It is also the view the calculator writes to, passing every
// text on to the window's own: so whatever changes the displays, a key or
// anything else (a paste, 結果の計算, a correction or recall in the tape),
// the new state is said, and no window has to remember to say it. Without
// a speaker (the platform has no way to say it) or with the setting off,
// the calculator runs exactly as it would without this.
class SpokenCalculator final : public CalcView {
public:
    // Makes the calculator, which shows its registers on `display` at once.
    SpokenCalculator(CalcView& display, bool rpnmode);

    SpokenCalculator(const SpokenCalculator&) = delete;
    SpokenCalculator& operator=(const SpokenCalculator&) = delete;

    TCalculator& calculator() { return calculator_; }
    const TCalculator& calculator() const { return calculator_; }

    void setSpeaker(Speaker* speaker) { speaker_ = speaker; }
    // 結果を読み上げる: off, nothing is said even with a speaker.
    void setEnabled(bool on) { enabled_ = on; }
    bool speaking() const { return speaker_ != nullptr && enabled_; }

    // keyproc and partkey of the calculator, each said as one step; a key
    // that fails says nothing (its error box is read instead).
    void keyproc(char16_t key);
    void partkey(std::int32_t part);
    // A pasted list added (TCalculator::addAmounts) as one step: the
    // result is said once, after the last row, as after an operator key.
    void addAmounts(const std::vector<std::int32_t>& amounts);
    // M+, M- and MC, each one step: the memory is said as after M.
    void memoryAdd();
    void memorySubtract();
    void memoryClear();
    // A new day length writes both displays again, the same amounts in
    // another breakdown: nothing is said.
    void setDayMinutes(std::int32_t minutes);

    // Runs `run`, a dialog that may change the displays while it is open:
    // the last sentence it causes is said once it has returned, when the
    // dialog has gone and the calculator window is in front again.
    template <class Run> void holdWhile(Run&& run) {
        Held held(*this);
        run();
    }

    // CalcView: passed on to the window's display. Outside a step the
    // result or entry replaced is said at once: 結果 … or 入力 ….
    void setResultText(const std::u16string& text) override;
    void setEntryText(const std::u16string& text) override;
    void setMemoryMark(const std::u16string& text) override;
    void setOperatorMark(const std::u16string& text) override;
    void setModeIndex(int index) override;
    bool readsEntryText() const override;
    std::u16string unitText() const override;
    int modeIndex() const override;

private:
    // A step in progress: its displays are said by its own rule, at its end.
    class Step {
    public:
        explicit Step(SpokenCalculator& owner) : owner_(owner) { ++owner_.steps_; }
        ~Step() { --owner_.steps_; }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        SpokenCalculator& owner_;
    };
    class Held {
    public:
        explicit Held(SpokenCalculator& owner);
        ~Held();
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        SpokenCalculator& owner_;
    };

    void say(const std::u16string& sentence);

    CalcView& display_;
    Speaker* speaker_ = nullptr;
    bool enabled_ = true;
    // Steps in progress; one while the calculator is being made, which
    // shows its first state unsaid.
    int steps_ = 1;
    int holds_ = 0;
    std::u16string held_;
    TCalculator calculator_;
};

} // namespace movrelta::ui
