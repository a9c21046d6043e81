// Correcting the tape: one row of a calculation gets another entry, or is
// taken out, and the calculation is worked out again as the calculator
// would have worked it had the user typed it that way. Pure arithmetic on
// rows, with the engine's own rounding and wrap-around; the window applies
// the result to its tape and, when the calculation is still running, to the
// result register (TCalculator::setResult).
#pragma once

#include "calc/tape.h"
#include "worktime/errors.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace movrelta {

// A row that cannot be worked out again: one kept by an older version,
// which did not record how its key met the calculator.
class UncorrectableError : public Error {
public:
    UncorrectableError();
};

// A correction of the wrong kind: an amount for a scaling's row, or a
// scaling for any other.
class CorrectionKindError : public Error {
public:
    explicit CorrectionKindError(bool scalingRow);
};

// What the calculator held after some rows of a calculation, as far as the
// rows after them depend on it. A calculation whose first rows were
// dropped (the tape keeps its last rows) is worked out from the lead its
// dropped rows left; a calculation kept whole starts from TapeLead{}.
struct TapeLead {
    std::int32_t result = 0;
    char16_t ope = 0;
    bool entflag = false;
    // The mode the calculator left selected.
    int mode = 0;
    // The entry register after the key (RPN mode keeps it): its value and
    // its minute part, both rounded.
    std::int32_t entry = 0;
    std::int32_t minute = 0;

    friend bool operator==(const TapeLead&, const TapeLead&) = default;
};

// The lead after `row`, made with `lead` before it.
TapeLead leadAfter(const TapeLead& lead, const TapeRow& row);

// `rows` are the rows of one calculation (between two dividers), oldest
// first. Returns them with row `index` given the entry `entry` (in minutes,
// put into the entry as a paste puts it), or taken out when `entry` is
// nullopt (its entry and its key never typed). Each other row keeps its
// key, its entry, its rounding unit, its rounding mode and its day length;
// the rounded entries and results from `index` on are computed afresh, in
// the input mode each row was made in. Only what the calculator chose by
// itself follows the change: round down for the first key of a
// calculation, and in RPN mode an entry carried over untouched from the
// previous key. (An RPN entry typed over only some parts of the one before
// keeps the amount it was recorded with, as the user saw it.)
//
// Throws UncorrectableError for a row without TapeInput from `index` on,
// the rounding's errors for a unit it cannot use, a scaling's errors for
// a result it cannot reach, CorrectionKindError when row `index` is a
// scaling's, and std::out_of_range for an index outside `rows`. A corrected
// row keeps its first entry in `original`. A scaling's row works on the
// result before it as it now stands; taken out, the result is not scaled.
// `lead` is what the rows dropped before `rows` left, if any.
std::vector<TapeRow> recomputeCalculation(const std::vector<TapeRow>& rows, std::size_t index,
                                          std::optional<std::int32_t> entry,
                                          const TapeLead& lead = {});

// The same with the scaling's row `index` given other factors or rounding,
// its first scaling kept in `originalScaling`; CorrectionKindError for any
// other row.
std::vector<TapeRow> rescaleCalculation(const std::vector<TapeRow>& rows, std::size_t index,
                                        const Scaling& scaling, const TapeLead& lead = {});

// The rows from `from` on worked out again from the rows before them, as
// they stand (after an undo put earlier rows back). Throws as above.
std::vector<TapeRow> reworkCalculation(const std::vector<TapeRow>& rows, std::size_t from,
                                       const TapeLead& lead = {});

} // namespace movrelta
