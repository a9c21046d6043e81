#include "calc/calculator.h"
#include "ui/commands.h"
#include "ui/speech.h"
#include "ui/texts.h"
#include "worktime/pastelist.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ui = movrelta::ui;
using movrelta::AmountForm;

namespace {

struct View : movrelta::CalcView {
    void setResultText(const std::u16string& text) override { result = text; }
    void setEntryText(const std::u16string& text) override { entry = text; }
    void setMemoryMark(const std::u16string& text) override { memory = text; }
    void setOperatorMark(const std::u16string&) override {}
    void setModeIndex(int index) override { mode = index; }
    std::u16string unitText() const override { return u"15"; }
    int modeIndex() const override { return mode; }

    std::u16string result, entry, memory;
    int mode = 0;
};

struct Recorder final : movrelta::Speaker {
    void say(const std::u16string& sentence) override { said.push_back(sentence); }
    std::vector<std::u16string> said;
};

// A window that only records what the commands ask of it.
struct Host final : ui::CommandHost {
    Host() { speech.setSpeaker(&speaker); }
    movrelta::TCalculator& calculator() override { return calc; }
    movrelta::SpokenCalculator& spoken() override { return speech; }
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
    movrelta::SpokenCalculator speech{view, false};
    movrelta::TCalculator& calc = speech.calculator();
    Recorder speaker;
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
    EXPECT_EQ(labels,
              (std::vector<std::string>{"Ctrl+C", "", "Ctrl+V", "Ctrl+P", "Ctrl+Q", "Ctrl+L", "",
                                        "Ctrl+,", "Ctrl+T", "Ctrl+K", "F1", ""}));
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
    ASSERT_EQ(lines.size(), std::size(movrelta::texts::calculatorKeys) + 10);
    std::vector<std::string> last;
    for (std::size_t i = std::size(movrelta::texts::calculatorKeys); i < lines.size(); ++i) {
        last.push_back(lines[i].keys);
    }
    EXPECT_EQ(last,
              (std::vector<std::string>{"Ctrl+C", "Ctrl+V", "Ctrl+P", "Ctrl+Q", "Ctrl+L", "Ctrl+,",
                                        "Ctrl+T", "Ctrl+K", "F1", "Shift+F10 またはメニューキー"}));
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

// A paste of several lines adds every row with the operator pending and
// says the result once; one of one line fills the entry and says it. A
// list that cannot be read changes nothing and says nothing.
TEST(Commands, PastingAListAddsItsRowsAndSaysTheResultOnce) {
    Host host;
    host.calc.partkey(1); // 0 hours, then -: 0 minus the list (3:25 rounded up)
    host.calc.keyproc(u'-');
    host.speaker.said.clear();
    host.clipboard = u"1:30\r\n3:25\r\n開始\t終了\r\n18:00\t19:30\r\n";
    ui::runCommand(ui::Command::paste, host);
    EXPECT_EQ(host.view.result, u"   0日   6時  30分 -");
    EXPECT_EQ(host.view.entry, u"   0日   0時   0分  ");
    EXPECT_EQ(host.speaker.said, (std::vector<std::u16string>{u"結果 マイナス 6時間 30分"}));

    host.speaker.said.clear();
    host.clipboard = u"1:30\n7,5\n";
    EXPECT_THROW(ui::runCommand(ui::Command::paste, host), movrelta::ListRowError);
    EXPECT_EQ(host.view.result, u"   0日   6時  30分 -");
    EXPECT_TRUE(host.speaker.said.empty());

    host.clipboard = u"18:00\t19:30\n";
    ui::runCommand(ui::Command::paste, host);
    EXPECT_EQ(host.view.entry, u"   0日   1時  30分  ");
    EXPECT_EQ(host.speaker.said, (std::vector<std::u16string>{u"入力 1時間 30分"}));

    // After all clear, the change to round up is said once, after the result.
    host.calc.keyproc(u'a');
    host.speaker.said.clear();
    host.clipboard = u"0:37\n0:37";
    ui::runCommand(ui::Command::paste, host);
    EXPECT_EQ(host.view.result, u"   0日   1時  15分  ");
    EXPECT_EQ(host.speaker.said,
              (std::vector<std::u16string>{u"結果 1時間 15分。切り上げに変わりました"}));
}

TEST(Commands, MemoryCommandsSayTheMemory) {
    Host host;
    host.calc.recall(90);
    host.calc.keyproc(u'=');
    host.speaker.said.clear();
    for (const ui::Command command : {ui::Command::memoryAdd, ui::Command::memoryAdd,
                                      ui::Command::memorySubtract, ui::Command::memoryClear}) {
        ui::runCommand(command, host);
    }
    EXPECT_EQ(host.speaker.said,
              (std::vector<std::u16string>{u"メモリー 1時間 30分", u"メモリー 3時間 0分",
                                           u"メモリー 1時間 30分", u"メモリー クリア"}));
    EXPECT_EQ(host.view.memory, u"");
    EXPECT_EQ(ui::commandForKey({true, ui::Key::p})->command, ui::Command::memoryAdd);
    EXPECT_EQ(ui::commandForKey({true, ui::Key::q})->command, ui::Command::memorySubtract);
    EXPECT_EQ(ui::commandForKey({true, ui::Key::l})->command, ui::Command::memoryClear);
}

// Each copy item names its form beside the text it copies; the settings
// dialog shows every form with one and the same amount.
TEST(Commands, CopyFormsNameThemselves) {
    Host host;
    host.calc.recall(281 * 60);
    host.calc.keyproc(u'=');
    std::vector<std::u16string> items;
    std::vector<std::u16string> titles;
    for (const AmountForm form : movrelta::allAmountForms) {
        items.push_back(ui::copyItemText(host.calc, form));
        titles.push_back(ui::copyFormTitle(form));
    }
    EXPECT_EQ(items, (std::vector<std::u16string>{u"表示のまま   36日   2時   0分",
                                                  u"日時分   36日2時0分", u"10 進数の時間   281.00",
                                                  u"時:分   281:00", u"分   16860"}));
    EXPECT_EQ(titles, (std::vector<std::u16string>{
                          u"表示のまま（   1日   2時  30分  ）", u"日時分（1日2時30分）",
                          u"10 進数の時間（10.25）", u"時:分（10:15）", u"分（615）"}));
}
