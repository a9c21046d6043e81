#include "calc/calculator.h"
#include "tests/support/tempdir.h"
#include "ui/commands.h"
#include "ui/form.h"
#include "ui/session.h"
#include "ui/settings.h"
#include "ui/speech.h"
#include "ui/texts.h"
#include "worktime/pastelist.h"
#include "worktime/text.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace ui = movrelta::ui;
using movrelta::AmountForm;

namespace {

// The form, recording what it shows.
struct View final : ui::FormHandlers {
    View() : ui::FormHandlers({}) {}

    void setControlText(ui::ControlId id, const std::u16string& text) override {
        if (id == ui::idEdit1) {
            result = text;
        } else if (id == ui::idEdit2) {
            entry = text;
        } else if (id == ui::idLabel1) {
            memory = text;
        }
    }
    std::u16string controlText(ui::ControlId) const override { return u"15"; }
    void setModeIndex(int index) override { mode = index; }
    int modeIndex() const override { return mode; }
    movrelta::ui::ControlId focusedControl() const override { return movrelta::ui::noControl; }
    void focusControl(movrelta::ui::ControlId) override {}

    std::u16string result, entry, memory;
    int mode = 0;
};

struct Reader final : ui::Speaker {
    explicit Reader(std::vector<std::u16string>& heard) : said(heard) {}
    void say(const std::u16string& sentence) override { said.push_back(sentence); }
    std::vector<std::u16string>& said;
};

// A tape window that never needs its timer here.
struct NoTimer final : ui::TapeWindowHost {
    void retryAfter(std::chrono::milliseconds) override {}
};

// A window that only records what the commands ask of it, with the
// session the commands work on: its settings kept in a folder of their
// own and a screen reader that records what it hears.
struct Host final : ui::CommandHost, movrelta::ui::SettingsWindow {
    ui::Session& session() override { return windowSession; }
    bool canKeepAbove() const override { return desktopKeepsAbove; }
    void setClipboardText(const std::u16string& text) override { clipboard = text; }
    std::u16string clipboardText() override {
        ++reads;
        return clipboard;
    }
    // A clipboard that answers later, as a browser's does.
    void askClipboardText() override {
        if (answersLater) {
            ++asked;
        } else {
            ui::CommandHost::askClipboardText();
        }
    }
    void showSettings() override { shown.push_back("settings"); }
    void showTape() override { shown.push_back("tape"); }
    void showScale() override { shown.push_back("scale"); }
    void showKeyList() override { shown.push_back("keyList"); }
    void showAbout() override { shown.push_back("about"); }

    void keepAbove(bool on) override { above = on; }
    void useTapePlace(const movrelta::WindowPlace&, std::int32_t) override {}

    void setCopyForm(AmountForm form) {
        movrelta::UserSettings changed = owner.current();
        changed.copyForm = form;
        owner.apply(changed);
    }

    movrelta::test_support::TempDir dir;
    View view;
    std::vector<std::u16string> said;
    NoTimer tapeTimer;
    ui::TapeWindowModel tape{dir.path("tape"), tapeTimer};
    // The calculator shows its displays through what a screen reader hears.
    ui::Session windowSession{view, std::make_unique<Reader>(said), tape, *this,
                              dir.path("movrelta.ini")};
    movrelta::TCalculator& calc = windowSession.calculator();
    ui::SettingsOwner& owner = windowSession.settings();
    bool desktopKeepsAbove = true;
    bool answersLater = false;
    int reads = 0;
    int asked = 0;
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
        labels.push_back(ui::shortcutLabel(item));
    }
    // The form's, then the tape's rows' (Del as that menu has always said).
    EXPECT_EQ(labels, (std::vector<std::string>{"Ctrl+C", "", "Ctrl+V", "Ctrl+P", "Ctrl+Q",
                                                "Ctrl+L", "", "Ctrl+,", "Ctrl+T", "Ctrl+K", "F1",
                                                "", "F2", "Del", "Ctrl+Z", "Enter", "Ctrl+C"}));
}

TEST(Commands, KeysFindTheirItems) {
    EXPECT_EQ(ui::commandForKey({true, ui::Key::c})->command, ui::Command::copy);
    EXPECT_EQ(ui::commandForKey({false, ui::Key::f1})->command, ui::Command::keyList);
    EXPECT_EQ(ui::commandForKey({false, ui::Key::c}), nullptr);
    EXPECT_EQ(ui::commandForKey({true, ui::Key::f1}), nullptr);
    EXPECT_EQ(ui::commandForKey({}), nullptr);
}

// One availability rule for every surface: keeping above where the desktop
// allows it (checked by the setting), the tape's row commands on a row,
// its undo when there is a change to undo; the rest always.
TEST(Commands, AvailabilityOverTheContext) {
    using movrelta::ui::texts::keepAboveInBrowser;
    using movrelta::ui::texts::keepAboveRefused;
    using ui::Command;
    struct Case {
        Command command;
        ui::CommandContext context;
        ui::CommandState state;
    };
    const ui::CommandContext everything{true, true, {}, true, true};
    const ui::CommandContext nothing{false, false, {}, false, false};
    const Case cases[] = {
        {Command::alwaysOnTop, {true, true}, {true, true, {}}},
        {Command::alwaysOnTop, {false, true}, {true, false, {}}},
        {Command::alwaysOnTop, {true, false}, {false, false, keepAboveRefused}},
        // A web page gives its own reason.
        {Command::alwaysOnTop,
         {false, false, keepAboveInBrowser},
         {false, false, keepAboveInBrowser}},
        {Command::copy, nothing, {true, false, {}}},
        {Command::tape, nothing, {true, false, {}}},
        {Command::tapeCorrect, everything, {true, false, {}}},
        {Command::tapeRemove, everything, {true, false, {}}},
        {Command::tapeRecall, everything, {true, false, {}}},
        {Command::tapeCorrect, {true, true, {}, false, true}, {false, false, {}}},
        {Command::tapeRemove, {true, true, {}, false, true}, {false, false, {}}},
        {Command::tapeRecall, {true, true, {}, false, true}, {false, false, {}}},
        {Command::tapeUndo, {false, false, {}, false, true}, {true, false, {}}},
        {Command::tapeUndo, {true, true, {}, true, false}, {false, false, {}}},
        {Command::tapeCopy, nothing, {true, false, {}}},
        {Command::tapeClear, nothing, {true, false, {}}},
    };
    for (const Case& c : cases) {
        const ui::CommandState state = ui::commandState(c.command, c.context);
        SCOPED_TRACE(static_cast<int>(c.command));
        EXPECT_EQ(state.enabled, c.state.enabled);
        EXPECT_EQ(state.checked, c.state.checked);
        EXPECT_EQ(state.tooltip, c.state.tooltip);
    }
}

// Each surface has its own keys: Ctrl+C copies the result on the form and
// the selected rows on the tape; the tape's keys do nothing on the form.
TEST(Commands, KeysBelongToTheirSurface) {
    EXPECT_EQ(ui::commandForKey({true, ui::Key::c}, ui::Surface::tapeRow)->command,
              ui::Command::tapeCopy);
    EXPECT_EQ(ui::commandForKey({false, ui::Key::f2}, ui::Surface::tapeRow)->command,
              ui::Command::tapeCorrect);
    EXPECT_EQ(ui::commandForKey({false, ui::Key::f2}), nullptr);
    EXPECT_EQ(ui::commandForKey({true, ui::Key::z}), nullptr);
    EXPECT_EQ(ui::commandForKey({false, ui::Key::f1}, ui::Surface::tapeRow), nullptr);
}

// The key list: the calculator's keys, then each command's key in the
// menu's order, then the keys that open the menu.
TEST(Commands, KeyListEndsWithTheCommandsKeys) {
    const std::vector<ui::KeyListLine> lines = ui::keyListLines();
    ASSERT_EQ(lines.size(), std::size(movrelta::ui::texts::calculatorKeys) + 10);
    std::vector<std::string> last;
    for (std::size_t i = std::size(movrelta::ui::texts::calculatorKeys); i < lines.size(); ++i) {
        last.push_back(lines[i].keys);
    }
    EXPECT_EQ(last,
              (std::vector<std::string>{"Ctrl+C", "Ctrl+V", "Ctrl+P", "Ctrl+Q", "Ctrl+L", "Ctrl+,",
                                        "Ctrl+T", "Ctrl+K", "F1", "Shift+F10 またはメニューキー"}));
    EXPECT_EQ(lines[std::size(movrelta::ui::texts::calculatorKeys)].meaning,
              movrelta::ui::texts::copyHelp);
}

TEST(Commands, CopyPasteAndKeepingAboveDoAllOfIt) {
    Host host;
    host.calc.recall(465); // one working day in the entry
    host.calc.keyproc(u'=');
    ui::runCommand(ui::Command::copy, host);
    EXPECT_EQ(host.clipboard, u"   1日   0時   0分  ");
    host.setCopyForm(AmountForm::minutes);
    ui::runCommand(ui::Command::copy, host);
    EXPECT_EQ(host.clipboard, u"465");
    ui::runCommand(ui::Command::copyAs, host, AmountForm::compact);
    EXPECT_EQ(host.clipboard, u"1日0時0分");

    host.clipboard = u"2時30分";
    host.said.clear();
    ui::runCommand(ui::Command::paste, host);
    EXPECT_EQ(host.view.entry, u"   0日   2時  30分  ");
    // A paste is said once, as the entry it made.
    EXPECT_EQ(host.said, (std::vector<std::u16string>{u"入力 2時間 30分"}));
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
    EXPECT_TRUE(host.owner.current().alwaysOnTop);
    ui::runCommand(ui::Command::alwaysOnTop, host);
    EXPECT_FALSE(host.above);
    EXPECT_FALSE(host.owner.current().alwaysOnTop);
    for (const ui::Command command : {ui::Command::settings, ui::Command::tape, ui::Command::scale,
                                      ui::Command::keyList, ui::Command::about}) {
        ui::runCommand(command, host);
    }
    EXPECT_EQ(host.shown,
              (std::vector<std::string>{"settings", "tape", "scale", "keyList", "about"}));
}

// The menu as both windows build it: its shape, the copy forms showing the
// result as each writes it, and 常に手前に表示's check mark and refusal.
TEST(Commands, MenuItemsForTheSessionAsItIs) {
    Host host;
    host.calc.recall(465 + 90);
    host.calc.keyproc(u'=');
    std::vector<std::string> shape;
    for (const ui::MenuItem& item : ui::menuItems(host)) {
        shape.push_back(movrelta::toUtf8(item.text) + "|" + item.shortcut +
                        (item.checkable ? "|check" : "") +
                        (item.items.empty() ? "" : "|" + std::to_string(item.items.size())) +
                        (item.separatorAfter ? " -" : ""));
    }
    EXPECT_EQ(shape,
              (std::vector<std::string>{
                  "コピー|Ctrl+C", "形式を指定してコピー||5", "貼り付け|Ctrl+V -",
                  "メモリーに加算 (M+)|Ctrl+P", "メモリーから減算 (M−)|Ctrl+Q",
                  "メモリーをクリア (MC)|Ctrl+L -", "常に手前に表示||check", "設定…|Ctrl+, -",
                  "テープ|Ctrl+T", "結果の計算…|Ctrl+K -", "キー操作一覧|F1", "バージョン情報|"}));

    // Each copy item names its form beside the text it copies; its tooltip
    // is the form as the settings dialog lists it, with one example amount.
    const ui::MenuItem copyAs = ui::menuItems(host)[1];
    std::vector<std::u16string> texts;
    std::vector<std::u16string> tooltips;
    for (std::size_t i = 0; i < movrelta::allAmountForms.size(); ++i) {
        EXPECT_EQ(copyAs.items[i].command, ui::Command::copyAs);
        EXPECT_EQ(copyAs.items[i].form, movrelta::allAmountForms[i]);
        texts.push_back(copyAs.items[i].text);
        tooltips.push_back(copyAs.items[i].tooltip);
    }
    EXPECT_EQ(texts,
              (std::vector<std::u16string>{u"表示のまま   1日   1時  30分", u"日時分   1日1時30分",
                                           u"10 進数の時間   9.25", u"時:分   9:15", u"分   555"}));
    EXPECT_EQ(tooltips, (std::vector<std::u16string>{
                            u"表示のまま（   1日   2時  30分  ）", u"日時分（1日2時30分）",
                            u"10 進数の時間（10.25）", u"時:分（10:15）", u"分（615）"}));

    const auto onTop = [&host] {
        return ui::menuItems(host)[6];
    };
    EXPECT_FALSE(onTop().checked);
    ui::runCommand(ui::Command::alwaysOnTop, host);
    EXPECT_TRUE(onTop().checked);
    EXPECT_TRUE(onTop().enabled);
    EXPECT_TRUE(onTop().tooltip.empty());
    // Where the desktop refuses it, the item is off, unchecked, and says why.
    host.desktopKeepsAbove = false;
    EXPECT_FALSE(onTop().enabled);
    EXPECT_FALSE(onTop().checked);
    EXPECT_EQ(
        onTop().tooltip,
        u"このデスクトップ（Wayland）では、ウィンドウを常に手前に表示することが許可されていません");
}

// A toolkit's menu gives back a number: the items numbered from 1, each
// submenu's after its item; a number runs its item as the menu has it now.
TEST(Commands, MenuItemsByTheirNumbers) {
    Host host;
    host.calc.recall(465);
    host.calc.keyproc(u'=');
    const std::vector<ui::MenuItem> items = ui::menuItems(host);
    const std::vector<ui::NumberedItem> numbered = ui::numberedItems(items);
    ASSERT_EQ(numbered.size(), 17U);
    std::vector<std::string> shape;
    for (const ui::NumberedItem& n : numbered) {
        shape.push_back(std::to_string(n.number) + (n.inSubmenu ? ">" : "") +
                        movrelta::toUtf8(n.item->text).substr(0, 3));
    }
    EXPECT_EQ(shape[0], "1コ");
    EXPECT_EQ(shape[1], "2形");
    EXPECT_EQ(shape[2], "3>表");
    EXPECT_EQ(shape[6], "7>分");
    EXPECT_EQ(shape[7], "8貼");
    EXPECT_EQ(shape[16], "17バ");

    const struct {
        int number;
        const char* clipboard;
        std::vector<std::string> shown;
    } cases[] = {
        {1, "   1日   0時   0分  ", {}},
        {5, "7.75", {}},        // 形式を指定してコピー > 10 進数の時間
        {2, "", {}},            // the submenu's own item does nothing
        {13, "", {"settings"}}, // 設定…
        {17, "", {"about"}},    // バージョン情報
        {0, "", {}},
        {18, "", {}},
    };
    for (const auto& c : cases) {
        host.clipboard.clear();
        host.shown.clear();
        ui::runMenuItem(c.number, host);
        EXPECT_EQ(movrelta::toUtf8(host.clipboard), c.clipboard) << c.number;
        EXPECT_EQ(host.shown, c.shown) << c.number;
    }
    // A disabled item runs nothing.
    host.desktopKeepsAbove = false;
    ui::runMenuItem(12, host);
    EXPECT_FALSE(host.owner.current().alwaysOnTop);
    host.desktopKeepsAbove = true;
    ui::runMenuItem(12, host);
    EXPECT_TRUE(host.owner.current().alwaysOnTop);
}

// Where the clipboard answers later, a paste asks and waits: nothing is
// read at once, and the text handed over then is pasted and said once.
TEST(Commands, APasteWaitsForAClipboardThatAnswersLater) {
    Host host;
    host.answersLater = true;
    host.clipboard = u"1時";
    ui::runCommand(ui::Command::paste, host);
    EXPECT_EQ(host.asked, 1);
    EXPECT_EQ(host.reads, 0);
    EXPECT_EQ(host.view.entry, u"   0日   0時   0分  ");
    EXPECT_TRUE(host.said.empty());

    ui::pasteText(host, u"3時15分");
    EXPECT_EQ(host.view.entry, u"   0日   3時  15分  ");
    EXPECT_EQ(host.said, (std::vector<std::u16string>{u"入力 3時間 15分"}));
    // What holds no amount changes nothing.
    EXPECT_THROW(ui::pasteText(host, u"abc"), movrelta::Error);
    EXPECT_EQ(host.view.entry, u"   0日   3時  15分  ");
}

// The version box says the product's version, the same on every front end.
TEST(Commands, AboutNamesTheProductVersion) {
    EXPECT_EQ(ui::aboutHeading(), u"Movrelta バージョン 1.0.0.0");
    EXPECT_EQ(ui::aboutDetails(), u"勤務時間の計算機\nライセンス: MIT\nMovrelta 開発チーム");
    EXPECT_EQ(
        ui::aboutText(),
        u"Movrelta バージョン 1.0.0.0\n\n勤務時間の計算機\nライセンス: MIT\nMovrelta 開発チーム");
    EXPECT_EQ(ui::aboutText("フォント"), ui::aboutText() + u"\n\nフォント");
}

// A paste of several lines adds every row with the operator pending and
// says the result once; one of one line fills the entry and says it. A
// list that cannot be read changes nothing and says nothing.
TEST(Commands, PastingAListAddsItsRowsAndSaysTheResultOnce) {
    Host host;
    host.calc.partkey(1); // 0 hours, then -: 0 minus the list (3:25 rounded up)
    host.calc.keyproc(u'-');
    host.said.clear();
    host.clipboard = u"1:30\r\n3:25\r\n開始\t終了\r\n18:00\t19:30\r\n";
    ui::runCommand(ui::Command::paste, host);
    EXPECT_EQ(host.view.result, u"   0日   6時  30分 -");
    EXPECT_EQ(host.view.entry, u"   0日   0時   0分  ");
    EXPECT_EQ(host.said, (std::vector<std::u16string>{u"結果 マイナス 6時間 30分"}));

    host.said.clear();
    host.clipboard = u"1:30\n7,5\n";
    EXPECT_THROW(ui::runCommand(ui::Command::paste, host), movrelta::ListRowError);
    EXPECT_EQ(host.view.result, u"   0日   6時  30分 -");
    EXPECT_TRUE(host.said.empty());

    host.clipboard = u"18:00\t19:30\n";
    ui::runCommand(ui::Command::paste, host);
    EXPECT_EQ(host.view.entry, u"   0日   1時  30分  ");
    EXPECT_EQ(host.said, (std::vector<std::u16string>{u"入力 1時間 30分"}));

    // After all clear, the change to round up is said once, after the result.
    host.calc.keyproc(u'a');
    host.said.clear();
    host.clipboard = u"0:37\n0:37";
    ui::runCommand(ui::Command::paste, host);
    EXPECT_EQ(host.view.result, u"   0日   1時  15分  ");
    EXPECT_EQ(host.said, (std::vector<std::u16string>{u"結果 1時間 15分。切り上げに変わりました"}));
}

TEST(Commands, MemoryCommandsSayTheMemory) {
    Host host;
    host.calc.recall(90);
    host.calc.keyproc(u'=');
    host.said.clear();
    for (const ui::Command command : {ui::Command::memoryAdd, ui::Command::memoryAdd,
                                      ui::Command::memorySubtract, ui::Command::memoryClear}) {
        ui::runCommand(command, host);
    }
    EXPECT_EQ(host.said, (std::vector<std::u16string>{u"メモリー 1時間 30分", u"メモリー 3時間 0分",
                                                      u"メモリー 1時間 30分", u"メモリー クリア"}));
    EXPECT_EQ(host.view.memory, u"");
    EXPECT_EQ(ui::commandForKey({true, ui::Key::p})->command, ui::Command::memoryAdd);
    EXPECT_EQ(ui::commandForKey({true, ui::Key::q})->command, ui::Command::memorySubtract);
    EXPECT_EQ(ui::commandForKey({true, ui::Key::l})->command, ui::Command::memoryClear);
}
