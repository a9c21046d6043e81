// The calculator window's commands, described once: the context menu's
// items in their order, their texts, the keys that give them, the shortcut
// labels derived from those keys, the key list's line for each key, and one
// function that says whether an item is enabled or checked now. What a
// command does lives here too; each window implements CommandHost for what
// only it can do (the clipboard, keeping above, its dialogs). Adding a
// command is one row of `menuCommands` and its case in `runCommand`.
#pragma once

#include "ui/keys.h"
#include "worktime/forms.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace movrelta {
class TCalculator;
} // namespace movrelta

namespace movrelta::ui {

class Session;
class SettingsOwner;

struct KeyBinding {
    bool ctrl = false;
    Key key = Key::none;

    friend bool operator==(const KeyBinding&, const KeyBinding&) = default;
};

// The label a menu shows beside an item: "Ctrl+C", "Ctrl+,", "F1"; empty
// for no key.
std::string shortcutLabel(KeyBinding binding);

enum class Command {
    copy,
    copyAs,
    paste,
    memoryAdd,
    memorySubtract,
    memoryClear,
    alwaysOnTop,
    settings,
    tape,
    scale,
    keyList,
    about,
    // The tape window's: its row menu's, in that menu's order, then its
    // buttons' (すべてコピー, CSV に書き出す…, クリア) and the クリア that the
    // user confirmed.
    tapeCorrect,
    tapeRemove,
    tapeUndo,
    tapeRecall,
    tapeCopy,
    tapeCopyAll,
    tapeExportCsv,
    tapeClear,
    tapeClearAsked
};

// Where a command of the table is offered: the calculator's context menu
// (with its keys on the form and in the key list) or the tape's row menu
// (with its keys on the tape's list).
enum class Surface { form, tapeRow };

struct MenuCommand {
    Command command;
    Surface surface;
    std::string_view text;
    KeyBinding key;
    // What the key list says the key does.
    std::string_view help;
    // The unit field keeps the key for itself (its own copy and paste).
    bool fieldKeepsKey = false;
    // A separator follows the item in the menu.
    bool separatorAfter = false;
    // The key works wherever the keyboard is in the tape window, not only
    // on its list (an open correction field keeps the list's keys).
    bool wholeWindow = false;
    // The key as the menu writes it where that is not shortcutLabel's.
    std::string_view label{};
};

// Every command: the context menu top to bottom, then the tape's row menu
// top to bottom.
extern const std::array<MenuCommand, 17> menuCommands;

// The label a menu shows beside the entry's item.
std::string shortcutLabel(const MenuCommand& entry);

// The command a key gives on `surface`; null for none.
const MenuCommand* commandForKey(KeyBinding key, Surface surface = Surface::form);

// What the menu shows for an item now.
struct CommandState {
    bool enabled = true;
    bool checked = false;
    // Why it is disabled, as the item's tooltip; empty when it is not.
    std::string_view tooltip;
};

// What the commands' states depend on, for every surface.
struct CommandContext {
    bool alwaysOnTop = false;
    // Whether this desktop lets a window keep itself above the others.
    bool canKeepAbove = true;
    // Why not, where it is not the desktop that refuses (a web page);
    // empty: the desktop's reason.
    std::string_view keepAboveRefusal{};
    // The tape's current line is a row (not a divider).
    bool onRow = false;
    // The tape has a change to undo.
    bool canUndo = false;
};

// Whether `command` can be used now, checked, and why not.
CommandState commandState(Command command, const CommandContext& context);

// What only a window can do for the commands, and the session they work
// on.
class CommandHost {
public:
    virtual Session& session() = 0;
    TCalculator& calculator();
    // The settings: the form Ctrl+C copies in, keeping above.
    SettingsOwner& settings();
    // Whether this desktop lets a window keep itself above the others.
    virtual bool canKeepAbove() const { return true; }
    // Why not, where it is not the desktop that refuses (a web page);
    // empty: the desktop's reason.
    virtual std::string_view keepAboveRefusal() const { return {}; }
    virtual void setClipboardText(const std::u16string& text) = 0;
    // A paste asks for the clipboard's text, which goes to pasteText() when
    // the front end has it: at once here, from clipboardText(); a front end
    // whose clipboard answers later (a browser's) overrides this and hands
    // the text over then, through its error handler.
    virtual void askClipboardText();
    // The clipboard's text, read at once; empty when it holds none. Throws
    // a ClipboardError when its owner does not answer; the default, for a
    // front end that cannot read at once, says so.
    virtual std::u16string clipboardText();
    virtual void showSettings() = 0;
    virtual void showTape() = 0;
    // 結果の計算…: the dialog over the result (ui/scaledialog.h).
    virtual void showScale() = 0;
    virtual void showKeyList() = 0;
    virtual void showAbout() = 0;

protected:
    ~CommandHost() = default;
};

// The state the menu shows: the setting and what the desktop allows.
CommandContext windowState(CommandHost& host);

// One item of the context menu as it should look now.
struct MenuItem {
    Command command = Command::copy;
    // copyAs: the form the item copies in.
    AmountForm form = AmountForm::dhm;
    std::u16string text;
    // The key's label ("Ctrl+C"); empty for none.
    std::string shortcut;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    // Why it is disabled, or what a copy form is called; empty for none.
    std::u16string tooltip;
    // A separator follows the item.
    bool separatorAfter = false;
    // A submenu's items (copyAs: one per amount form, showing the result
    // as that form writes it).
    std::vector<MenuItem> items;

    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// The context menu, top to bottom, for the session as it is now. Its
// shape never changes; the copy forms' texts and the states do.
std::vector<MenuItem> menuItems(CommandHost& host);
// The menu's items in one list, numbered from 1 top to bottom, each
// submenu's items right after their item: the numbers a toolkit's menu
// gives back for the item chosen.
struct NumberedItem {
    int number = 0;
    const MenuItem* item = nullptr; // in the list given
    bool inSubmenu = false;
};
std::vector<NumberedItem> numberedItems(const std::vector<MenuItem>& items);
// Runs the context menu's item numbered `number` (numberedItems over
// menuItems(host)); nothing for a number of no item or a disabled item.
void runMenuItem(int number, CommandHost& host);
// The tape's row menu, top to bottom, in `context` (its onRow, canUndo).
std::vector<MenuItem> tapeRowItems(const CommandContext& context);

// The result as Ctrl+C and a copy item copy it.
std::u16string resultText(const TCalculator& calculator, AmountForm form);
// A copy item: the form's name and the text it copies, "10 進数の時間   281.00"
// (the display's own blanks around the text left out).
std::u16string copyItemText(const TCalculator& calculator, AmountForm form);
// A form in the settings dialog's list of copy forms: its name and what
// it makes of one example amount, the same for every form.
std::u16string copyFormTitle(AmountForm form);

// The second step of a paste: `text`, the clipboard's. One line puts its
// amount into the entry; more lines add every row (worktime/pastelist.h)
// with the operator pending, the result said once. Throws, changing
// nothing, when the text cannot be read.
void pasteText(CommandHost& host, std::u16string_view text);

// Runs `command` (copyAs in `form`), all of it: 常に手前に表示 changes the
// setting. Failures (an unreadable paste) are thrown and change nothing.
void runCommand(Command command, CommandHost& host, AmountForm form = AmountForm::dhm);

// The key list (F1): every key of the window, the calculator's own first,
// then the commands' keys in the menu's order and the menu's own keys.
struct KeyListLine {
    std::string keys;
    std::string_view meaning;
};
std::vector<KeyListLine> keyListLines();
// The key list's first size, in 96-DPI pixels: no smaller, and wider
// where a window measures its longest line wider.
inline constexpr int keyListWidth = 520;
inline constexpr int keyListHeight = 460;

// The version box (バージョン情報): its heading with the product's version,
// "Movrelta バージョン 1.0.0.0", and the lines under it.
std::u16string aboutHeading();
std::u16string aboutDetails();
// Both in one text, for a box with one text: the heading, a blank line,
// the details; and a `notice` after another blank line, where a front end
// carries more (the page's font's licence).
std::u16string aboutText(std::string_view notice = {});

} // namespace movrelta::ui
