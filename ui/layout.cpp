/*
 * Lookups are linear searches of the constant form table, and focus moves are index arithmetic on
 * the tab order. The rounding group has one place in that order, so an item is swapped for its
 * group before a move and the group for an item after it.
 */
#include "ui/layout.h"

#include <algorithm>
#include <cstddef>

namespace movrelta::ui {

const Control* findControl(int id) {
    const auto it = std::find_if(formControls.begin(), formControls.end(),
                                 [id](const Control& control) { return control.id == id; });
    return it != formControls.end() ? &*it : nullptr;
}

const Control* controlNamed(std::string_view name) {
    const auto it = std::find_if(formControls.begin(), formControls.end(),
                                 [name](const Control& control) { return control.name == name; });
    return it != formControls.end() ? &*it : nullptr;
}

ControlId nextInTabOrder(ControlId id, int step) {
    // The items are not in taborder themselves; without this swap a focused item would give
    // noControl.
    if (std::find(radioItems.begin(), radioItems.end(), id) != radioItems.end()) {
        id = idRadioGroup1;
    }
    const auto at = std::find(taborder.begin(), taborder.end(), id);
    if (at == taborder.end()) {
        return noControl;
    }
    const auto count = static_cast<std::ptrdiff_t>(taborder.size());
    // The remainder of a negative step is negative, so count is added before the last one: from
    // index 0, step -1 gives 25, the last of 26.
    const std::ptrdiff_t next = ((at - taborder.begin()) + step % count + count) % count;
    return taborder[static_cast<std::size_t>(next)];
}

ControlId roundingItemToFocus(int modeIndex) {
    const bool selected = modeIndex >= 0 && modeIndex < static_cast<int>(radioItems.size());
    return radioItems[selected ? static_cast<std::size_t>(modeIndex) : 0];
}

ControlId focusAlongTabOrder(ControlId id, int step, int modeIndex) {
    const ControlId next = nextInTabOrder(id, step);
    return next == idRadioGroup1 ? roundingItemToFocus(modeIndex) : next;
}

} // namespace movrelta::ui
