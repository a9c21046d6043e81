// The calculator: its state and the key processor. Every input, a click or
// a typed character, arrives as one key code at `keyproc`; the calculator
// changes its fields, works on the two registers and writes what the user
// sees through CalcView, which the window implements (tests use a recording
// fake, the terminal front end a plain one). Failures are thrown out of
// `keyproc` as movrelta::Error; whatever the key did before failing stays done.
#pragma once

#include "calc/tape.h"
#include "worktime/scale.h"
#include "worktime/worktime.h"

#include <cstdint>
#include <string>
#include <vector>

namespace movrelta {

class CalcView : public RoundingSettings {
public:
    virtual void setResultText(const std::u16string& text) = 0;
    virtual void setEntryText(const std::u16string& text) = 0;
    virtual void setMemoryMark(const std::u16string& text) = 0;
    virtual void setOperatorMark(const std::u16string& text) = 0;
    virtual void setModeIndex(int index) = 0;

    // False when nothing reads the entry text between keys: the calculator
    // then skips the typing form, the one entry text that grows with every
    // digit typed, and the entry text may be stale.
    virtual bool readsEntryText() const { return true; }

    virtual ~CalcView() = default;
};

namespace key {
inline constexpr char16_t none = 0;
inline constexpr char16_t backspace = 8;
inline constexpr char16_t enter = 13;
// Reaches the key processor (typed Escape, the CLI's \e) and is ignored.
inline constexpr char16_t escape = 27;
} // namespace key

class TCalculator {
public:
    // Prepares the calculator as the window does when it is created: both
    // registers 0 and shown, no operator pending, round down selected, no
    // memory mark. The view must already hold its initial unit text.
    TCalculator(CalcView& view, bool rpnmode);

    void keyproc(char16_t key);
    void setope(char16_t op);

    // A press of the day (0), hour (1) or minute (2) button: choose the part,
    // then send ".".
    void partkey(std::int32_t part);

    // Puts an amount into the entry as "r" recalls the memory (used by paste).
    void recall(std::int32_t minutes);

    // A pasted list: each amount put into the entry as `recall` puts it,
    // then the operator pending before the paste pressed (+ when none is
    // pending, always + in RPN mode), as if the user had typed them: each
    // is rounded as a typed entry is, the first key's round down moves to
    // round up, and each makes a tape row, the rows reported as one group.
    // A rounding unit the first key cannot use throws before anything
    // changes, with the message that key would give.
    void addAmounts(const std::vector<std::int32_t>& amounts);

    // M+, M- and MC: the memory plus or minus the result (wrapping), or 0;
    // the memory mark shows "M" exactly when the memory is not 0. The
    // result, the entry, the pending operator and the rounding mode stay.
    void memoryAdd();
    void memorySubtract();
    void memoryClear();

    // 結果の計算: the result register times and divided by the scaling's
    // factors, rounded once, and shown; the tape gets a row for it. The
    // entry, the pending operator, the memory and the rounding mode stay as
    // they are, so the next key goes on from the new result. Throws (÷ 0, a
    // result outside 32 bits) before anything changes.
    void scale(const Scaling& scaling);

    // Replaces the result register, as a corrected tape works it out, and
    // shows it; the entry, the pending operator, the rounding mode and the
    // memory stay as they are.
    void setResult(std::int32_t minutes);

    // The working-day length in minutes (1 to 1440, default 465); applies
    // from the next key on and rewrites both displays.
    void setDayMinutes(std::int32_t minutes);
    std::int32_t dayMinutes() const;

    // Receives a row for every completed operator or equals key and a
    // divider at every all clear; nullptr for none.
    void setTapeObserver(TapeObserver* observer);

    bool rpnmode() const { return rpnmode_; }
    char16_t ope() const { return ope_; }
    std::int32_t sepcounter() const { return sepcounter_; }
    const std::u16string& tmpstr() const { return tmpstr_; }
    bool entflag() const { return entflag_; }
    const TWorkTime& cvalue() const { return cvalue_; }
    const TWorkTime& evalue() const { return evalue_; }
    std::int32_t m() const { return m_; }

private:
    void digit(char16_t key);
    void separator();
    void deletedigit();
    void operate(char16_t key);
    void allclear();
    void clearentry();
    void memorystore();
    void memoryrecall();
    void showmemory();

    // Which of its three texts the entry display shows, so that a new day
    // length can redraw it in the same form.
    enum class EntryForm { typing, stored, value };
    void showentry(EntryForm form);

    std::u16string typingform() const;
    std::u16string storedform() const;
    void copyentry();

    CalcView& view_;
    // RPN input mode, fixed at start-up.
    bool rpnmode_;
    // The pending operator: key::none, '+' or '-'.
    char16_t ope_ = key::none;
    // The part the next separator stores: 0 day, 1 hour, 2 minute.
    std::int32_t sepcounter_ = 0;
    // The digits typed since the last separator, never with a leading zero.
    std::u16string tmpstr_;
    // A separator or recall has happened since the last clear.
    bool entflag_ = false;
    // The result register.
    TWorkTime cvalue_;
    // The entry register.
    TWorkTime evalue_;
    // The memory, in minutes.
    std::int32_t m_ = 0;
    EntryForm entryform_ = EntryForm::value;
    // What the tape records of how a key met the calculator: the mode index
    // the calculator itself last selected, and whether an entry was made
    // or cleared since the previous operator or equals key.
    int modeSet_ = 0;
    bool entered_ = false;
    bool cleared_ = false;
    TapeObserver* tape_ = nullptr;
};

} // namespace movrelta
