/*
 * Translates window events into calculator input and writes the calculator's output back to the
 * controls. Typed characters and clicked buttons end in keyproc or partkey of the
 * SpokenCalculator, which answers through the CalcView setters. FormCreate makes that object and
 * FormDestroy drops it, so key and button handlers may run only between the two.
 */
#include "ui/form.h"

#include "calc/switches.h"
#include "ui/texts.h"
#include "worktime/text.h"

#include <utility>

namespace movrelta::ui {

FormHandlers::FormHandlers(std::vector<std::u16string> arguments)
    : arguments_(std::move(arguments)) {}

FormHandlers::~FormHandlers() = default;

// Separate from the constructor because setControlText is pure virtual here: the derived window
// must exist first.
void FormHandlers::FormCreate() {
    rpnmode = false;
    setControlText(idLabel3, {});
    for (const std::u16string& argument : arguments_) {
        if (isRpnSwitch(argument)) {
            rpnmode = true;
            setControlText(idLabel3, fromUtf8(texts::rpnMode));
        }
    }
    // The calculator creates and shows both registers, which read the unit.
    setControlText(idEdit3, u"15");
    // Comes after the loop, since the mode is passed in at construction.
    spoken_ = std::make_unique<SpokenCalculator>(*this, rpnmode);
}

void FormHandlers::FormDestroy() {
    // From here on calculator() gives null and spoken() must not be called.
    spoken_.reset();
}

// The unit field takes its own characters; every other one goes to the
// calculator, used up whether it means anything there or not.
void FormHandlers::FormKeyPress(char16_t& key) {
    const Control* focused = findControl(focusedControl());
    if (focused != nullptr && focused->kind == ControlKind::unitField) {
        // The key is left as it is, so that the field still receives it.
        return;
    }
    focusSelectedRounding();
    spoken_->keyproc(key);
    key = key::none;
}

void FormHandlers::setResultText(const std::u16string& text) {
    setControlText(idEdit1, text);
}

void FormHandlers::setEntryText(const std::u16string& text) {
    setControlText(idEdit2, text);
}

void FormHandlers::setMemoryMark(const std::u16string& text) {
    setControlText(idLabel1, text);
}

void FormHandlers::setOperatorMark(const std::u16string& text) {
    setControlText(idLabel2, text);
}

std::u16string FormHandlers::unitText() const {
    return controlText(idEdit3);
}

void FormHandlers::focusSelectedRounding() {
    focusControl(roundingItemToFocus(modeIndex()));
}

void FormHandlers::btn0Click(std::u16string_view caption) {
    // Needs a caption that is not empty; its first character is the key.
    spoken_->keyproc(caption.front());
}

void FormHandlers::btnmClick(std::int32_t tag) {
    // The buttons' tags start at 1000: tag 1002 sends part 2.
    spoken_->partkey(tag - 1000);
}

// The caption's letter in lower case: "C" clears the entry, "AC" all.
void FormHandlers::Button2Click(std::u16string_view caption) {
    char16_t c = caption.front();
    // "AC" sends 'a' and "C" sends 'c'; a character outside A to Z goes on unchanged.
    if (c >= u'A' && c <= u'Z') {
        c = static_cast<char16_t>(c - u'A' + u'a');
    }
    spoken_->keyproc(c);
}

void FormHandlers::Button3Click() {
    spoken_->keyproc(key::backspace);
}

void FormHandlers::click(ControlId id) {
    const Control* control = findControl(id);
    if (control == nullptr) {
        return;
    }
    // A local string, because the handlers take views of it.
    const std::u16string caption = fromUtf8(control->caption);
    switch (control->onClick) {
    case ClickHandler::btn0Click:
        btn0Click(caption);
        break;
    case ClickHandler::btnmClick:
        btnmClick(control->tag);
        break;
    case ClickHandler::Button2Click:
        Button2Click(caption);
        break;
    case ClickHandler::Button3Click:
        Button3Click();
        break;
    case ClickHandler::none:
        break;
    }
}

} // namespace movrelta::ui
