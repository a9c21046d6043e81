// The calculator window's handlers, whatever draws it: the creation
// handler that reads the command line, the key-press handler that sends
// every typed character not meant for the unit field to the calculator,
// and the keypad buttons' click handlers. A window derives from it and does
// the few things only it can (the hooks below): a control's text, the
// rounding group's selected item, the focus on a control and which one has
// it. What the calculator writes (CalcView) goes to the controls
// that show it here.
#pragma once

#include "calc/calculator.h"
#include "ui/layout.h"
#include "ui/speech.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace movrelta::ui {

class FormHandlers : public CalcView {
public:
    // The words after the program's name on the command line.
    explicit FormHandlers(std::vector<std::u16string> arguments);
    ~FormHandlers() override;

    FormHandlers(const FormHandlers&) = delete;
    FormHandlers& operator=(const FormHandlers&) = delete;

    // Event handlers. A button's handler gets what it reads of the button
    // that was clicked: its caption or its tag.
    void FormCreate();
    void FormDestroy();
    void FormKeyPress(char16_t& key);
    void btn0Click(std::u16string_view caption);
    void btnmClick(std::int32_t tag);
    void Button2Click(std::u16string_view caption);
    void Button3Click();
    // A control of the form was clicked: a keypad button runs the handler
    // the form's table gives it, with its caption or its tag; any other
    // control does nothing.
    void click(ControlId id);

    // The keyboard focus to the selected item of the rounding group, the
    // first where none is selected.
    void focusSelectedRounding();

    // CalcView: the result and the entry in the displays (Edit1, Edit2), the
    // memory's and the operator's marks (Label1, Label2); the rounding unit
    // is the unit field's text (Edit3).
    void setResultText(const std::u16string& text) override;
    void setEntryText(const std::u16string& text) override;
    void setMemoryMark(const std::u16string& text) override;
    void setOperatorMark(const std::u16string& text) override;
    std::u16string unitText() const override;

    bool rpnmode = false;
    TCalculator* calculator() const { return spoken_ ? &spoken_->calculator() : nullptr; }
    // The calculator as the keys drive it, saying each change of the
    // displays to a screen reader once the window has given it a speaker.
    SpokenCalculator& spoken() const { return *spoken_; }

protected:
    // What only the window does: the text of a display, a mark (which
    // grows to fit it) or the unit field; setModeIndex and modeIndex for
    // the rounding group.
    virtual void setControlText(ControlId id, const std::u16string& text) = 0;
    virtual std::u16string controlText(ControlId id) const = 0;
    // The form's control with the keyboard focus; none where no control of
    // the form's has it.
    virtual ControlId focusedControl() const = 0;
    // The keyboard focus to the form's control `id`.
    virtual void focusControl(ControlId id) = 0;

private:
    std::vector<std::u16string> arguments_;
    std::unique_ptr<SpokenCalculator> spoken_;
};

} // namespace movrelta::ui
