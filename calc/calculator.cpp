#include "calc/calculator.h"

#include "worktime/convert.h"
#include "worktime/text.h"

namespace movrelta {

TCalculator::TCalculator(CalcView& view, bool rpnmode)
    : view_(view), rpnmode_(rpnmode), cvalue_(view), evalue_(view) {
    view_.setResultText(cvalue_.tostr());
    showentry(EntryForm::value);
    sepcounter_ = 0;
    tmpstr_.clear();
    setope(key::none);
    view_.setModeIndex(rounding::down);
    modeSet_ = rounding::down;
    view_.setMemoryMark(u"");
    entflag_ = false;
}

void TCalculator::setope(char16_t op) {
    if (op != key::none && op != u'+' && op != u'-') {
        return;
    }
    ope_ = op;
    view_.setOperatorMark(op == key::none ? std::u16string() : std::u16string(1, op));
}

void TCalculator::partkey(std::int32_t part) {
    sepcounter_ = part;
    keyproc(u'.');
}

void TCalculator::keyproc(char16_t key) {
    switch (key) {
    case u'0':
    case u'1':
    case u'2':
    case u'3':
    case u'4':
    case u'5':
    case u'6':
    case u'7':
    case u'8':
    case u'9':
        digit(key);
        break;
    case u'.':
    case u':':
        separator();
        break;
    case key::backspace:
        deletedigit();
        break;
    case u'+':
    case u'-':
    case u'=':
    case key::enter:
        operate(key);
        break;
    case u'a':
        allclear();
        break;
    case u'c':
        clearentry();
        break;
    case u'm':
        memorystore();
        break;
    case u'r':
        memoryrecall();
        break;
    default:
        break;
    }
}

std::u16string TCalculator::storedform() const {
    return field4(evalue_.day) + u"日" + field4(evalue_.hour) + u"時" + field4(evalue_.minute) +
           u"分";
}

std::u16string TCalculator::typingform() const {
    return storedform() + u"    " + tmpstr_;
}

void TCalculator::digit(char16_t key) {
    // tmpstr never starts with a zero.
    if (tmpstr_.empty() && key == u'0') {
        return;
    }
    tmpstr_.push_back(key);
    showentry(EntryForm::typing);
}

void TCalculator::separator() {
    entflag_ = true;
    entered_ = true;
    if (tmpstr_.empty()) {
        tmpstr_ = u"0";
    }
    // A failed conversion keeps the digits, so BS can shorten them.
    const std::int32_t part = strtoint(tmpstr_);
    switch (sepcounter_) {
    case 0:
        evalue_.day = part;
        sepcounter_ = 1;
        break;
    case 1:
        evalue_.hour = part;
        sepcounter_ = 2;
        break;
    default:
        // Further separators keep overwriting the minutes.
        evalue_.minute = part;
        break;
    }
    tmpstr_.clear();
    showentry(EntryForm::stored);
}

void TCalculator::deletedigit() {
    if (!tmpstr_.empty()) {
        tmpstr_.pop_back();
    }
    showentry(EntryForm::typing);
}

void TCalculator::copyentry() {
    cvalue_.value = evalue_.value;
    cvalue_.split();
}

void TCalculator::operate(char16_t key) {
    const std::int32_t typed = evalue_.composed();
    const std::int32_t minute = evalue_.minute;
    const bool modeFollows = view_.modeIndex() == modeSet_;
    const RoundingUsed used = evalue_.adjust();
    const std::int32_t rounded = evalue_.value;
    const bool equals = key == u'=' || key == key::enter;

    if (rpnmode_) {
        if (equals) {
            copyentry();
        } else {
            cvalue_.calc(evalue_.value, key);
        }
    } else if (equals && ope_ == key::none) {
        copyentry();
    } else {
        // Immediate execution: the operator pending before this key applies.
        const char16_t op = ope_ == key::none ? u'+' : ope_;
        if (entflag_) {
            cvalue_.calc(evalue_.value, op);
        } else {
            copyentry();
        }
        setope(equals ? key::none : key);
    }

    view_.setResultText(cvalue_.tostr());
    tmpstr_.clear();
    sepcounter_ = 0;
    if (!rpnmode_) {
        evalue_.reset();
    }
    showentry(EntryForm::value);

    // The first entry of a calculation is rounded down, later ones up.
    if (view_.modeIndex() == rounding::down) {
        view_.setModeIndex(rounding::up);
    }
    modeSet_ = view_.modeIndex();

    if (tape_ != nullptr) {
        TapeRow row{equals ? u'=' : key, typed, rounded, used.unit, used.mode, cvalue_.value,
                    evalue_.dayMinutes()};
        row.input = TapeInput{rpnmode_, modeFollows, entered_, cleared_, minute};
        tape_->tapeRow(row);
    }
    entered_ = false;
    cleared_ = false;
}

void TCalculator::allclear() {
    cvalue_.reset();
    view_.setResultText(cvalue_.tostr());
    clearentry();
    view_.setModeIndex(rounding::down);
    modeSet_ = rounding::down;
    entered_ = false;
    cleared_ = false;
    setope(key::none);
    // Only an all clear that completes ends the calculation; one that fails
    // on the unit leaves the result and the pending operator in place.
    if (tape_ != nullptr) {
        tape_->tapeDivider();
    }
}

void TCalculator::clearentry() {
    evalue_.reset();
    showentry(EntryForm::value);
    sepcounter_ = 0;
    tmpstr_.clear();
    entflag_ = false;
    entered_ = false;
    cleared_ = true;
}

void TCalculator::memorystore() {
    m_ = cvalue_.value;
    showmemory();
}

void TCalculator::showmemory() {
    view_.setMemoryMark(m_ != 0 ? u"M" : u"");
}

void TCalculator::memoryAdd() {
    m_ = wrapAdd(m_, cvalue_.value);
    showmemory();
}

void TCalculator::memorySubtract() {
    m_ = wrapSub(m_, cvalue_.value);
    showmemory();
}

void TCalculator::memoryClear() {
    m_ = 0;
    showmemory();
}

void TCalculator::addAmounts(const std::vector<std::int32_t>& amounts) {
    if (amounts.empty()) {
        return;
    }
    // The first key's rounding, tried on the first amount's minute part
    // (as `split` leaves it) before the entry changes: only it can fail, on
    // the unit, and the later keys use the same unit.
    const std::int32_t minute = amounts.front() % evalue_.dayMinutes() % TWorkTime::minutesPerHour;
    const int index = view_.modeIndex();
    static_cast<void>(TWorkTime::roundMinute(
        minute, strtoint(view_.unitText()),
        index == rounding::down || index == rounding::up ? index : rounding::none));
    const char16_t op = rpnmode_ || ope_ == key::none ? u'+' : ope_;
    struct Group {
        TapeObserver* tape;
        explicit Group(TapeObserver* t) : tape(t) {
            if (tape != nullptr) {
                tape->tapeGroupBegin();
            }
        }
        ~Group() {
            if (tape != nullptr) {
                tape->tapeGroupEnd();
            }
        }
        Group(const Group&) = delete;
        Group& operator=(const Group&) = delete;
    } group(tape_);
    for (const std::int32_t amount : amounts) {
        recall(amount);
        operate(op);
    }
}

void TCalculator::memoryrecall() {
    recall(m_);
}

void TCalculator::recall(std::int32_t minutes) {
    evalue_.value = minutes;
    evalue_.split();
    showentry(EntryForm::value);
    sepcounter_ = 2;
    tmpstr_.clear();
    entflag_ = true;
    entered_ = true;
}

void TCalculator::scale(const Scaling& scaling) {
    const std::int32_t before = cvalue_.value;
    const ScaleOutcome outcome = applyScaling(before, scaling);
    setResult(outcome.result);
    if (tape_ != nullptr) {
        tape_->tapeRow(scaleTapeRow(before, scaling, outcome.result, evalue_.dayMinutes()));
    }
}

void TCalculator::setResult(std::int32_t minutes) {
    cvalue_.value = minutes;
    cvalue_.split();
    view_.setResultText(cvalue_.tostr());
}

void TCalculator::showentry(EntryForm form) {
    entryform_ = form;
    switch (form) {
    case EntryForm::typing:
        // Built afresh for every digit, so its cost grows with the digits
        // typed: skipped when nobody reads it.
        if (view_.readsEntryText()) {
            view_.setEntryText(typingform());
        }
        break;
    case EntryForm::stored:
        view_.setEntryText(storedform());
        break;
    case EntryForm::value:
        view_.setEntryText(evalue_.tostr());
        break;
    }
}

void TCalculator::setDayMinutes(std::int32_t minutes) {
    cvalue_.setDayMinutes(minutes);
    evalue_.setDayMinutes(minutes);
    // The result keeps its minutes; its parts follow the new day.
    cvalue_.split();
    view_.setResultText(cvalue_.tostr());
    // The entry is its parts: the next key composes them with the new day,
    // so an entry shown from its value shows that composition now. Wherever
    // the entry shows a value it equals its parts composed with the old day.
    if (entryform_ == EntryForm::value) {
        evalue_.value = evalue_.composed();
    }
    showentry(entryform_);
}

std::int32_t TCalculator::dayMinutes() const {
    return evalue_.dayMinutes();
}

void TCalculator::setTapeObserver(TapeObserver* observer) {
    tape_ = observer;
}

} // namespace movrelta
