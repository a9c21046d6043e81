#include "calc/correction.h"

#include "worktime/worktime.h"

#include <stdexcept>

namespace movrelta {

namespace {

// The mode the calculator leaves selected after a key made in `mode`.
int modeAfter(int mode) {
    return mode == rounding::down ? rounding::up : mode;
}

using State = TapeLead;

std::int32_t calc(std::int32_t value, std::int32_t amount, char16_t op) {
    return op == u'+' ? wrapAdd(value, amount) : op == u'-' ? wrapSub(value, amount) : value;
}

// Works one row out from the state before it and moves the state on.
// The row's own entry, minute part, unit, mode and input say what was typed;
// a scaling's row works on the result alone.
void replay(TapeRow& row, State& state) {
    if (row.scaling) {
        const TapeRow worked =
            scaleTapeRow(state.result, *row.scaling,
                         applyScaling(state.result, *row.scaling).result, row.dayMinutes);
        row.entry = worked.entry;
        row.rounded = worked.rounded;
        row.unit = worked.unit;
        row.mode = worked.mode;
        row.result = worked.result;
        state.result = row.result;
        return;
    }
    const TapeInput& in = *row.input;
    const std::int32_t minute = TWorkTime::roundMinute(in.minute, row.unit, row.mode);
    // Only the minute part changes in rounding; the rest of the entry stays.
    row.rounded = wrapAdd(wrapSub(row.entry, in.minute), minute);

    state.entflag = in.entered || (!in.cleared && state.entflag);
    const bool equals = row.key == u'=';
    if (in.rpn) {
        row.result = equals ? row.rounded : calc(state.result, row.rounded, row.key);
    } else if (equals && state.ope == 0) {
        row.result = row.rounded;
    } else {
        const char16_t op = state.ope == 0 ? u'+' : state.ope;
        row.result = state.entflag ? calc(state.result, row.rounded, op) : row.rounded;
        state.ope = equals ? 0 : row.key;
    }
    state.result = row.result;
    state.mode = modeAfter(row.mode);
    state.entry = row.rounded;
    state.minute = minute;
}

// The minute part of an amount put into the entry as a paste puts it.
std::int32_t splitMinute(std::int32_t value, std::int32_t dayMinutes) {
    return value % dayMinutes % TWorkTime::minutesPerHour;
}

} // namespace

TapeLead leadAfter(const TapeLead& lead, const TapeRow& row) {
    TapeLead state = lead;
    // A scaling changes the result alone.
    if (row.scaling) {
        state.result = row.result;
        return state;
    }
    const bool equals = row.key == u'=';
    const TapeInput in = row.input.value_or(TapeInput{});
    state.entflag = in.entered || (!in.cleared && state.entflag);
    if (!in.rpn) {
        state.ope = equals ? 0 : row.key;
    }
    state.result = row.result;
    state.mode = modeAfter(row.mode);
    state.entry = row.rounded;
    state.minute = 0;
    try {
        state.minute = row.input ? TWorkTime::roundMinute(in.minute, row.unit, row.mode) : 0;
    } catch (const Error&) {
        // A unit the rounding cannot use: a row no calculator made, which
        // working the calculation out again refuses in its turn.
    }
    return state;
}

UncorrectableError::UncorrectableError()
    : Error(u"この行は以前の版で記録されたため訂正できません") {}

CorrectionKindError::CorrectionKindError(bool scalingRow)
    : Error(scalingRow ? u"結果の計算の行は「× 31 ÷ 7 四捨五入」の形で訂正します"
                       : u"この行は時間で訂正します") {}

namespace {

enum class Change { correct, rescale, remove, none };

std::vector<TapeRow> work(const std::vector<TapeRow>& rows, std::size_t index, Change change,
                          std::int32_t entry, const TapeLead& lead, const Scaling& scaling = {}) {
    if (index >= rows.size()) {
        throw std::out_of_range("no such row in the calculation");
    }
    if ((change == Change::correct || change == Change::rescale) &&
        rows[index].isScaling() != (change == Change::rescale)) {
        throw CorrectionKindError(rows[index].isScaling());
    }
    for (std::size_t k = index; k < rows.size(); ++k) {
        if (!rows[k].input && !rows[k].scaling) {
            throw UncorrectableError();
        }
    }

    std::vector<TapeRow> out;
    out.reserve(rows.size());
    // The rows before the change stand as recorded; only the state they
    // leave behind is needed.
    State state = lead;
    for (std::size_t k = 0; k < index; ++k) {
        out.push_back(rows[k]);
        state = leadAfter(state, rows[k]);
    }

    // A clear entry made before the deleted row's entry still happened.
    bool clearedBefore = false;
    for (std::size_t k = index; k < rows.size(); ++k) {
        TapeRow row = rows[k];
        if (row.scaling) {
            if (k == index && change == Change::remove) {
                continue;
            }
            if (k == index && change == Change::rescale) {
                row.originalScaling = row.originalScaling.value_or(*row.scaling);
                row.scaling = scaling;
            }
            replay(row, state);
            out.push_back(row);
            continue;
        }
        TapeInput& in = *row.input;
        if (k == index && change != Change::none) {
            if (change == Change::remove) {
                // The mode selected when its key would have come stays
                // selected for the next key.
                state.mode = row.mode;
                clearedBefore = in.cleared;
                continue;
            }
            row.original = row.original.value_or(row.entry);
            row.entry = entry;
            in.minute = splitMinute(entry, row.dayMinutes);
            in.entered = true;
        } else {
            in.cleared = in.cleared || clearedBefore;
            clearedBefore = false;
            if (in.rpn && !in.entered) {
                // The entry register as the previous key left it, or as
                // clear entry reset it.
                row.entry = in.cleared ? 0 : state.entry;
                in.minute = in.cleared ? 0 : state.minute;
            }
        }
        if (in.modeFollows) {
            row.mode = state.mode == rounding::down || state.mode == rounding::up ? state.mode
                                                                                  : rounding::none;
        }
        replay(row, state);
        out.push_back(row);
    }
    return out;
}

} // namespace

std::vector<TapeRow> recomputeCalculation(const std::vector<TapeRow>& rows, std::size_t index,
                                          std::optional<std::int32_t> entry, const TapeLead& lead) {
    return work(rows, index, entry ? Change::correct : Change::remove, entry.value_or(0), lead);
}

std::vector<TapeRow> rescaleCalculation(const std::vector<TapeRow>& rows, std::size_t index,
                                        const Scaling& scaling, const TapeLead& lead) {
    return work(rows, index, Change::rescale, 0, lead, scaling);
}

std::vector<TapeRow> reworkCalculation(const std::vector<TapeRow>& rows, std::size_t from,
                                       const TapeLead& lead) {
    return from < rows.size() ? work(rows, from, Change::none, 0, lead) : rows;
}

} // namespace movrelta
