#include "calc/calculator.h"
#include "ui/commands.h"
#include "ui/texts.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ui = movrelta::ui;
using movrelta::AmountForm;

namespace {

struct View : movrelta::CalcView {
    void setResultText(const std::u16string& text) override { result = text; }
    void setEntryText(const std::u16string& text) override { entry = text; }
    void setMemoryMark(const std::u16string&) override {}
    void setOperatorMark(const std::u16string&) override {}
    void setModeIndex(int index) override { mode = index; }
    std::u16string unitText() const override { return u"15"; }
    int modeIndex() const override { return mode; }

    std::u16string result, entry;
    int mode = 0;
};

// A window that only records what the commands ask of it.
struct Host final : ui::CommandHost {
    movrelta::TCalculator& calculator() override { return calc; }
    AmountForm copyForm() const override { return form; }
    ui::WindowState windowState() const override { return {above, true}; }
    void setClipboardText(const std::u16string& text) override { clipboard = text; }
    std::u16string clipboardText() override { return clipboard; }
    void setAlwaysOnTop(bool on) override { above = on; }
    void showSettings() override { shown.push_back("settings"); }
    void showTape() override { shown.push_back("tape"); }
    void showScale() override { shown.push_back("scale"); }
    void showKeyList() override { shown.push_back("keyList"); }
    void showAbout() override { shown.push_back("about"); }

    View view;
    movrelta::TCalculator calc{view, false};
    AmountForm form = AmountForm::dhm;
    std::u16string clipboard;
    bool above = false;
    std::vector<std::string> shown;
};

} // namespace

// The menu shows what a binding is called; the key list and the Windows
// menu take the label from here.
TEST(Commands, ShortcutLabelsComeFromTheKeyBindings) {
    std::vector<std::string> labels;
    for (const ui::MenuCommand& item : ui::menuCommands) {
        labels.push_back(ui::shortcutLabel(item.key));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Ctrl+C", "", "Ctrl+V", "", "Ctrl+,", "Ctrl+T",
                                                "Ctrl+K", "F1", ""}));
}

TEST(Commands, KeysAndIdsFindTheirItems) {
    EXPECT_EQ(ui::commandForKey({true, ui::Key::c})->command, ui::Command::copy);
    EXPECT_EQ(ui::commandForKey({false, ui::Key::f1})->command, ui::Command::keyList);
    EXPECT_EQ(ui::commandForKey({false, ui::Key::c}), nullptr);
    EXPECT_EQ(ui::commandForKey({true, ui::Key::f1}), nullptr);
    EXPECT_EQ(ui::commandForKey({}), nullptr);

    // copyAs answers for one ID per amount form, in their order.
    const int first = ui::menuCommand(ui::Command::copyAs).id;
    for (std::size_t i = 0; i < movrelta::allAmountForms.size(); ++i) {
        AmountForm form = AmountForm::dhm;
        const ui::MenuCommand* item = ui::commandById(first + static_cast<int>(i), &form);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->command, ui::Command::copyAs);
        EXPECT_EQ(form, movrelta::allAmountForms[i]);
    }
    EXPECT_EQ(ui::commandById(first + static_cast<int>(movrelta::allAmountForms.size())), nullptr);
    for (const ui::MenuCommand& item : ui::menuCommands) {
        EXPECT_EQ(ui::commandById(item.id), &item);
    }
    EXPECT_EQ(ui::commandById(0), nullptr);
}

TEST(Commands, KeepingAboveIsCheckedOnlyWhereTheDesktopAllowsIt) {
    using ui::Command;
    EXPECT_TRUE(ui::commandState(Command::alwaysOnTop, {true, true}).checked);
    EXPECT_FALSE(ui::commandState(Command::alwaysOnTop, {false, true}).checked);
    const ui::CommandState refused = ui::commandState(Command::alwaysOnTop, {true, false});
    EXPECT_FALSE(refused.enabled);
    EXPECT_FALSE(refused.checked);
    EXPECT_EQ(refused.tooltip, movrelta::texts::keepAboveRefused);
    // A web page gives its own reason.
    EXPECT_EQ(
        ui::commandState(Command::alwaysOnTop, {false, false, movrelta::texts::keepAboveInBrowser})
            .tooltip,
        movrelta::texts::keepAboveInBrowser);
    EXPECT_TRUE(ui::commandState(Command::copy, {false, false}).enabled);
}

// The key list: the calculator's keys, then each command's key in the
// menu's order, then the keys that open the menu.
TEST(Commands, KeyListEndsWithTheCommandsKeys) {
    const std::vector<ui::KeyListLine> lines = ui::keyListLines();
    ASSERT_EQ(lines.size(), std::size(movrelta::texts::calculatorKeys) + 7);
    std::vector<std::string> last;
    for (std::size_t i = std::size(movrelta::texts::calculatorKeys); i < lines.size(); ++i) {
        last.push_back(lines[i].keys);
    }
    EXPECT_EQ(last, (std::vector<std::string>{"Ctrl+C", "Ctrl+V", "Ctrl+,", "Ctrl+T", "Ctrl+K",
                                              "F1", "Shift+F10 またはメニューキー"}));
    EXPECT_EQ(lines[std::size(movrelta::texts::calculatorKeys)].meaning, movrelta::texts::copyHelp);
}

TEST(Commands, CopyPasteAndKeepingAbove) {
    Host host;
    host.calc.recall(465); // one working day in the entry
    host.calc.keyproc(u'=');
    ui::runCommand(ui::Command::copy, host);
    EXPECT_EQ(host.clipboard, u"   1日   0時   0分  ");
    host.form = AmountForm::minutes;
    ui::runCommand(ui::Command::copy, host);
    EXPECT_EQ(host.clipboard, movrelta::formatAmount(465, AmountForm::minutes, 465));
    ui::runCommand(ui::Command::copyAs, host, AmountForm::compact);
    EXPECT_EQ(host.clipboard, u"1日0時0分");

    host.clipboard = u"2時30分";
    ui::runCommand(ui::Command::paste, host);
    EXPECT_EQ(host.view.entry, u"   0日   2時  30分  ");
    // An empty clipboard says so, whichever window pastes.
    host.clipboard.clear();
    try {
        ui::runCommand(ui::Command::paste, host);
        FAIL() << "an empty clipboard was pasted";
    } catch (const movrelta::ClipboardError& e) {
        EXPECT_EQ(e.message(), u"クリップボードに文字列がありません");
    }
    EXPECT_EQ(host.view.entry, u"   0日   2時  30分  ");

    ui::runCommand(ui::Command::alwaysOnTop, host);
    EXPECT_TRUE(host.above);
    ui::runCommand(ui::Command::alwaysOnTop, host);
    EXPECT_FALSE(host.above);
    for (const ui::Command command : {ui::Command::settings, ui::Command::tape, ui::Command::scale,
                                      ui::Command::keyList, ui::Command::about}) {
        ui::runCommand(command, host);
    }
    EXPECT_EQ(host.shown,
              (std::vector<std::string>{"settings", "tape", "scale", "keyList", "about"}));
}
