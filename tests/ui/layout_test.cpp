#include "ui/layout.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string_view>

namespace ui = movrelta::ui;

namespace {

bool inside(const ui::Rect96& r) {
    return r.left >= 0 && r.top >= 0 && r.width > 0 && r.height > 0 &&
           r.left + r.width <= ui::clientWidth && r.top + r.height <= ui::clientHeight;
}

} // namespace

// Both windows find controls by ID and tests by name: each is one control's
// alone, and every control lies inside the client area.
TEST(FormLayout, EveryControlHasItsOwnIdAndNameAndFitsTheForm) {
    std::set<int> ids;
    std::set<std::string_view> names;
    for (const ui::Control& control : ui::formControls) {
        EXPECT_TRUE(ids.insert(control.id).second) << control.name;
        EXPECT_TRUE(names.insert(control.name).second) << control.name;
        EXPECT_TRUE(inside(control.rect)) << control.name;
        EXPECT_EQ(ui::findControl(control.id), &control);
        // A button does something and tells its key; nothing else does.
        const bool button = control.kind == ui::ControlKind::button;
        EXPECT_EQ(control.onClick != ui::ClickHandler::none, button) << control.name;
        EXPECT_EQ(!control.tooltip.empty(), button) << control.name;
    }
    EXPECT_EQ(ui::findControl(0), nullptr);
}

// The unit field is made after the rounding group, so that it lies above
// the group's frame, which it overlaps.
TEST(FormLayout, UnitFieldLiesAboveTheRoundingGroup) {
    const auto at = [](ui::ControlId id) {
        return std::find_if(ui::formControls.begin(), ui::formControls.end(),
                            [id](const ui::Control& c) { return c.id == id; });
    };
    EXPECT_LT(at(ui::idRadioGroup1), at(ui::idEdit3));
}

// The tab order holds every control but the marks and the rounding items
// once (the group stands for its items).
TEST(FormLayout, TabOrderHoldsEveryFocusableControlOnce) {
    std::set<int> expected;
    for (const ui::Control& control : ui::formControls) {
        if (control.kind != ui::ControlKind::label && control.kind != ui::ControlKind::radio) {
            expected.insert(control.id);
        }
    }
    const std::set<int> order(ui::taborder.begin(), ui::taborder.end());
    EXPECT_EQ(order, expected);
    EXPECT_EQ(order.size(), ui::taborder.size());
}

TEST(FormLayout, ArrowKeysWalkTheTabOrderWrappingRound) {
    struct Case {
        ui::ControlId from;
        int step;
        ui::ControlId to;
    };
    const Case cases[] = {
        {ui::idBtn0, 1, ui::ControlId(ui::idBtn0 + 1)},
        {ui::idBtn0, -1, ui::idEdit1}, // wraps backwards
        {ui::idEdit1, 1, ui::idBtn0},  // and forwards
        {ui::idBtnd, 1, ui::idRadioGroup1},
        {ui::idRoundUp, 1, ui::idEdit3}, // an item stands for its group
        {ui::idNoRounding, -1, ui::idBtnd},
        {ui::idLabel1, 1, ui::noControl}, // not in the order
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::nextInTabOrder(c.from, c.step), c.to) << c.from << " by " << c.step;
    }
}

// The group's focus goes to its selected item, the first where none is
// selected; the arrow keys land on a control itself, never on the group.
TEST(FormLayout, TheRoundingGroupsFocusIsOnItsSelectedItem) {
    EXPECT_EQ(ui::roundingItemToFocus(0), ui::idRoundDown);
    EXPECT_EQ(ui::roundingItemToFocus(2), ui::idNoRounding);
    EXPECT_EQ(ui::roundingItemToFocus(-1), ui::idRoundDown);
    EXPECT_EQ(ui::roundingItemToFocus(3), ui::idRoundDown);
    struct Case {
        ui::ControlId from;
        int step;
        int selected;
        ui::ControlId to;
    };
    const Case cases[] = {
        {ui::idBtnd, 1, 1, ui::idRoundUp},
        {ui::idEdit3, -1, 2, ui::idNoRounding},
        {ui::idEdit3, -1, -1, ui::idRoundDown},
        {ui::idRoundUp, 1, 1, ui::idEdit3},
        {ui::idBtn0, 1, 0, ui::ControlId(ui::idBtn0 + 1)},
        {ui::noControl, 1, 0, ui::noControl},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::focusAlongTabOrder(c.from, c.step, c.selected), c.to)
            << c.from << " by " << c.step;
    }
}

TEST(FormLayout, ControlsAreFoundByName) {
    for (const ui::Control& control : ui::formControls) {
        EXPECT_EQ(ui::controlNamed(control.name), &control);
    }
    EXPECT_EQ(ui::controlNamed(""), nullptr);
    EXPECT_EQ(ui::controlNamed("btn"), nullptr);
    EXPECT_EQ(ui::controlNamed("Form1"), nullptr);
}
