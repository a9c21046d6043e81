// The calculator window's commands, described once: the context menu's
// items in their order, their texts, the keys that give them, the shortcut
// labels derived from those keys, the key list's line for each key, and one
// function that says whether an item is enabled or checked now. What a
// command does lives here too; each window implements CommandHost for what
// only it can do (the clipboard, keeping above, its dialogs). Adding a
// command is one row of `menuCommands` and its case in `runCommand`.
#pragma once

#include "worktime/forms.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace movrelta {
class TCalculator;
}

namespace movrelta::ui {

// The keys a command can be bound to, whatever the toolkit calls them.
enum class Key { none, c, v, t, k, comma, f1 };

struct KeyBinding {
    bool ctrl = false;
    Key key = Key::none;

    friend bool operator==(const KeyBinding&, const KeyBinding&) = default;
};

// The label a menu shows beside an item: "Ctrl+C", "Ctrl+,", "F1"; empty
// for no key.
std::string shortcutLabel(KeyBinding binding);

enum class Command { copy, copyAs, paste, alwaysOnTop, settings, tape, scale, keyList, about };

struct MenuCommand {
    Command command;
    // The Windows window's command ID (WM_COMMAND); copyAs gives one item
    // per amount form, `id` + the form's place in allAmountForms.
    int id;
    std::string_view text;
    KeyBinding key;
    // What the key list says the key does.
    std::string_view help;
    // The unit field keeps the key for itself (its own copy and paste).
    bool fieldKeepsKey = false;
    // A separator follows the item in the menu.
    bool separatorAfter = false;
};

// The context menu, top to bottom.
extern const std::array<MenuCommand, 9> menuCommands;

const MenuCommand& menuCommand(Command command);
// The item a Windows command ID stands for, with the amount form of a
// copyAs item; null for none of ours.
const MenuCommand* commandById(int id, AmountForm* form = nullptr);
// The command a key gives; null for none.
const MenuCommand* commandForKey(KeyBinding key);

// What the menu shows for an item now.
struct CommandState {
    bool enabled = true;
    bool checked = false;
    // Why it is disabled, as the item's tooltip; empty when it is not.
    std::string_view tooltip;
};

struct WindowState {
    bool alwaysOnTop = false;
    // Whether this desktop lets a window keep itself above the others.
    bool canKeepAbove = true;
    // Why not, where it is not the desktop that refuses (a web page);
    // empty: the desktop's reason.
    std::string_view keepAboveRefusal{};
};

CommandState commandState(Command command, const WindowState& window);

// What only a window can do for the commands.
class CommandHost {
public:
    virtual TCalculator& calculator() = 0;
    // The form Ctrl+C copies in (a setting).
    virtual AmountForm copyForm() const = 0;
    virtual WindowState windowState() const = 0;
    virtual void setClipboardText(const std::u16string& text) = 0;
    // The clipboard's text; empty when it holds none. Throws a
    // ClipboardError when its owner does not answer.
    virtual std::u16string clipboardText() = 0;
    virtual void setAlwaysOnTop(bool on) = 0;
    virtual void showSettings() = 0;
    virtual void showTape() = 0;
    // 結果の計算…: the dialog over the result (ui/scaledialog.h).
    virtual void showScale() = 0;
    virtual void showKeyList() = 0;
    virtual void showAbout() = 0;

protected:
    ~CommandHost() = default;
};

// The result as a copy item shows it and Ctrl+C copies it.
std::u16string resultText(const TCalculator& calculator, AmountForm form);

// Runs `command` (copyAs in `form`). Failures (an unreadable paste) are
// thrown and change nothing.
void runCommand(Command command, CommandHost& host, AmountForm form = AmountForm::dhm);

// The key list (F1): every key of the window, the calculator's own first,
// then the commands' keys in the menu's order and the menu's own keys.
struct KeyListLine {
    std::string keys;
    std::string_view meaning;
};
std::vector<KeyListLine> keyListLines();

} // namespace movrelta::ui
