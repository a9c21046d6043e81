// The key preview rules both windows follow.
#include "ui/keymap.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using movrelta::ui::Focus;
using movrelta::ui::KeyAction;
using movrelta::ui::KeyMessage;
using movrelta::ui::previewKey;
namespace vk = movrelta::ui::vk;
using Action = KeyAction::Kind;

int id(movrelta::ui::Command command) {
    return movrelta::ui::menuCommand(command).id;
}
using Message = KeyMessage::Kind;

struct Case {
    std::string name;
    KeyMessage message;
    KeyAction wanted;
};

KeyMessage down(unsigned code, Focus focus, bool shift = false, bool ctrl = false,
                bool alt = false) {
    return {Message::keyDown, code, shift, ctrl, alt, focus};
}

TEST(KeyPreview, EveryRule) {
    const std::vector<Case> cases{
        {"Enter on a clicked button clicks it again",
         down(vk::enter, Focus::pushButton),
         {Action::click}},
        {"Enter on the rounding item types Enter", down(vk::enter, Focus::radio), {}},
        {"Shift+Enter on a button types Enter", down(vk::enter, Focus::pushButton, true), {}},
        {"Ctrl+Enter is Enter, not a line feed",
         down(vk::enter, Focus::pushButton, false, true),
         {Action::keyPress, 0, u'\r'}},
        {"Tab goes to the one tab stop", down(vk::tab, Focus::unitField), {Action::focusSelected}},
        {"Shift+Tab too", down(vk::tab, Focus::pushButton, true), {Action::focusSelected}},
        {"Right on a button moves on", down(vk::right, Focus::pushButton), {Action::moveFocus, 1}},
        {"Down on the rounding item moves on",
         down(vk::down, Focus::radio),
         {Action::moveFocus, 1}},
        {"Left moves back", down(vk::left, Focus::radio), {Action::moveFocus, -1}},
        {"Up moves back, with any modifier",
         down(vk::up, Focus::other, true, true),
         {Action::moveFocus, -1}},
        {"arrows move the caret in the unit field", down(vk::left, Focus::unitField), {}},
        {"and in a display", down(vk::right, Focus::display), {}},
        {"Space on a button types a blank, presses nothing",
         down(vk::space, Focus::pushButton),
         {Action::typeOnly}},
        {"Space on the rounding item selects nothing",
         down(vk::space, Focus::radio),
         {Action::typeOnly}},
        {"Space in the unit field is the field's", down(vk::space, Focus::unitField), {}},
        {"releasing Space on a button clicks nothing",
         {Message::keyUp, vk::space, false, false, false, Focus::pushButton},
         {Action::swallow}},
        {"a typed character goes to the key-press handler",
         {Message::character, 'a', false, false, false, Focus::pushButton},
         {Action::keyPress, 0, u'a'}},
        {"also in the unit field, which the handler leaves alone",
         {Message::character, '7', false, false, false, Focus::unitField},
         {Action::keyPress, 0, u'7'}},
        {"Escape",
         {Message::character, 27, false, false, false, Focus::radio},
         {Action::keyPress, 0, char16_t{27}}},
        {"Ctrl+Backspace is Backspace",
         {Message::character, 0x7f, false, true, false, Focus::radio},
         {Action::keyPress, 0, char16_t{8}}},
        {"Ctrl+C copies after the calculator sees its code",
         down('C', Focus::pushButton, false, true),
         {Action::command, 0, char16_t{3}, id(movrelta::ui::Command::copy)}},
        {"Ctrl+V pastes likewise",
         down('V', Focus::display, false, true),
         {Action::command, 0, char16_t{22}, id(movrelta::ui::Command::paste)}},
        {"Ctrl+C in the unit field is the field's", down('C', Focus::unitField, false, true), {}},
        {"Ctrl+V in the unit field is the field's", down('V', Focus::unitField, false, true), {}},
        {"Ctrl+T opens the tape",
         down('T', Focus::unitField, false, true),
         {Action::command, 0, char16_t{20}, id(movrelta::ui::Command::tape)}},
        {"Ctrl+, opens the settings",
         down(vk::comma, Focus::radio, false, true),
         {Action::command, 0, 0, id(movrelta::ui::Command::settings)}},
        {"F1 opens the key list",
         down(vk::f1, Focus::radio),
         {Action::command, 0, 0, id(movrelta::ui::Command::keyList)}},
        {"Ctrl+F1 is no shortcut", down(vk::f1, Focus::radio, false, true), {}},
        {"Ctrl+Shift+C is no shortcut", down('C', Focus::radio, true, true), {}},
        {"a plain C key is left to make its character", down('C', Focus::radio), {}},
    };
    for (const Case& c : cases) {
        const KeyAction got = previewKey(c.message);
        EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(c.wanted.kind)) << c.name;
        EXPECT_TRUE(got == c.wanted) << c.name << ": step " << got.step << ", typed "
                                     << static_cast<int>(got.typed) << ", command "
                                     << got.command;
    }
}

} // namespace

namespace {

// What a key types where the toolkit gives only the key, and what the
// unit field takes of it.
TEST(TypedCharacter, AsWindowsTypesIt) {
    using movrelta::ui::typedCharacter;
    using movrelta::ui::unitFieldTakes;
    struct Typed {
        const char* name;
        unsigned code;
        char32_t character;
        bool ctrl;
        bool alt;
        char32_t typed;
        bool unitField;
    };
    const Typed cases[] = {
        {"a digit", '5', U'5', false, false, U'5', true},
        {"a full-width digit is no digit", 0, U'５', false, false, U'５', false},
        {"a letter", 'A', U'a', false, false, U'a', false},
        {"a sign", 0xBD, U'-', false, false, U'-', false},
        {"Backspace", 0x08, 0, false, false, 8, true},
        {"Enter", 0x0D, 0, false, false, 13, true},
        {"Escape", 0x1B, 0, false, false, 27, true},
        {"Ctrl+C, a control code", 'C', U'c', true, false, 3, true},
        {"Ctrl with a digit types nothing", '5', U'5', true, false, 0, true},
        {"Alt with a digit types nothing", '5', U'5', false, true, 0, true},
        {"a key without text", 0x70, 0, false, false, 0, true},
    };
    for (const Typed& c : cases) {
        EXPECT_EQ(typedCharacter(c.code, c.character, c.ctrl, c.alt), c.typed) << c.name;
        EXPECT_EQ(unitFieldTakes(c.typed), c.unitField) << c.name;
    }
}

} // namespace
