/*
 * Turns one constant table of commands into menus, shortcut labels, key lookup and key list, and
 * carries the commands out. menuItems and tapeRowItems pick the rows of their surface and ask
 * commandState how each looks now. A chosen item comes back as a number, which runMenuItem looks
 * up in a freshly built menu before it calls runCommand. runCommand works through CommandHost,
 * which supplies the session, the clipboard and the dialogs. A paste takes two steps,
 * askClipboardText and then pasteText, so that a host may deliver the text later.
 */
#include "ui/commands.h"

#include "calc/calculator.h"
#include "ui/session.h"
#include "ui/settings.h"
#include "ui/speech.h"
#include "ui/texts.h"
#include "ui/version.h"
#include "worktime/pastelist.h"
#include "worktime/text.h"

#include <algorithm>

namespace movrelta::ui {

// clang-format off
const std::array<MenuCommand, 17> menuCommands{{
    {Command::copy, Surface::form, texts::copy, {true, Key::c}, texts::copyHelp, true, false},
    {Command::copyAs, Surface::form, texts::copyAs, {}, {}, false, false},
    {Command::paste, Surface::form, texts::paste, {true, Key::v}, texts::pasteHelp, true, true},
    // After M and R: the keys the office calculators give them.
    {Command::memoryAdd, Surface::form, texts::memoryAdd, {true, Key::p}, texts::memoryAddHelp, false, false},
    {Command::memorySubtract, Surface::form, texts::memorySubtract, {true, Key::q}, texts::memorySubtractHelp, false, false},
    {Command::memoryClear, Surface::form, texts::memoryClear, {true, Key::l}, texts::memoryClearHelp, false, true},
    {Command::alwaysOnTop, Surface::form, texts::alwaysOnTop, {}, {}, false, false},
    {Command::settings, Surface::form, texts::settings, {true, Key::comma}, texts::settingsHelp, false, true},
    {Command::tape, Surface::form, texts::tape, {true, Key::t}, texts::tapeHelp, false, false},
    // Ctrl+K (keisan): not Ctrl+H or Ctrl+M, whose characters are keys.
    {Command::scale, Surface::form, texts::scaleCommand, {true, Key::k}, texts::scaleKeyHelp, false, true},
    {Command::keyList, Surface::form, texts::keyList, {false, Key::f1}, texts::keyListHelp, false, false},
    {Command::about, Surface::form, texts::about, {}, {}, false, false},
    {Command::tapeCorrect, Surface::tapeRow, texts::tapeCorrect, {false, Key::f2}, {}, false, false},
    {Command::tapeRemove, Surface::tapeRow, texts::tapeDelete, {false, Key::del}, {}, false, false, false, "Del"},
    {Command::tapeUndo, Surface::tapeRow, texts::tapeUndo, {true, Key::z}, {}, false, true, true},
    {Command::tapeRecall, Surface::tapeRow, texts::tapeRecall, {false, Key::enter}, {}, false, false},
    {Command::tapeCopy, Surface::tapeRow, texts::tapeCopy, {true, Key::c}, {}, false, false},
}};
// clang-format on

std::string shortcutLabel(KeyBinding binding) {
    const std::string key = keyName(binding.key);
    // A key without a name gives an empty label even with ctrl set, so a menu does not show a bare
    // "Ctrl+".
    return binding.ctrl && !key.empty() ? "Ctrl+" + key : key;
}

// A row's own label wins over the derived one: the tapeRemove row shows "Del", whatever keyName
// calls that key.
std::string shortcutLabel(const MenuCommand& entry) {
    return entry.label.empty() ? shortcutLabel(entry.key) : std::string(entry.label);
}

const MenuCommand* commandForKey(KeyBinding key, Surface surface) {
    // Rows without a shortcut, such as copyAs and about, hold Key::none themselves. Without this
    // test an unbound key without ctrl would match the first of them.
    if (key.key == Key::none) {
        return nullptr;
    }
    const auto it = std::find_if(menuCommands.begin(), menuCommands.end(),
                                 [key, surface](const MenuCommand& item) {
                                     // The surface is part of the match because a key may stand in
                                     // both menus: Ctrl+C is copy on the form and tapeCopy on the
                                     // tape's list.
                                     return item.key == key && item.surface == surface;
                                 });
    // The pointer goes into the constant table, so it stays valid and the caller does not own it.
    return it != menuCommands.end() ? &*it : nullptr;
}

CommandState commandState(Command command, const CommandContext& context) {
    switch (command) {
    case Command::alwaysOnTop:
        // A refusal comes before the setting: the item is then disabled and unchecked even while
        // alwaysOnTop is stored as true. The host's own reason is the tooltip where it gives one.
        if (!context.canKeepAbove) {
            return {false, false,
                    context.keepAboveRefusal.empty() ? texts::keepAboveRefused
                                                     : context.keepAboveRefusal};
        }
        return {true, context.alwaysOnTop, {}};
    case Command::tapeCorrect:
    case Command::tapeRemove:
    case Command::tapeRecall:
        return {context.onRow, false, {}};
    case Command::tapeUndo:
        return {context.canUndo, false, {}};
    // Commands without a condition take CommandState's defaults: enabled, unchecked, no tooltip.
    default:
        return {};
    }
}

CommandContext windowState(CommandHost& host) {
    // Fills the first three members in their declared order, so reordering CommandContext breaks
    // this. onRow and canUndo stay false, which makes the result fit for the form's commands, not
    // for the tape's.
    return {host.settings().current().alwaysOnTop, host.canKeepAbove(), host.keepAboveRefusal()};
}

std::vector<MenuItem> tapeRowItems(const CommandContext& context) {
    std::vector<MenuItem> items;
    for (const MenuCommand& command : menuCommands) {
        if (command.surface != Surface::tapeRow) {
            continue;
        }
        MenuItem item;
        item.command = command.command;
        item.text = fromUtf8(command.text);
        // Passes the whole row, not just its key, so that a label of the row's own is used.
        item.shortcut = shortcutLabel(command);
        item.enabled = commandState(command.command, context).enabled;
        item.separatorAfter = command.separatorAfter;
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<MenuItem> menuItems(CommandHost& host) {
    // Read once before the loop, so that all items of one menu show the same state.
    const CommandContext window = windowState(host);
    std::vector<MenuItem> items;
    for (const MenuCommand& command : menuCommands) {
        if (command.surface != Surface::form) {
            continue;
        }
        const CommandState state = commandState(command.command, window);
        MenuItem item;
        item.command = command.command;
        item.text = fromUtf8(command.text);
        item.shortcut = shortcutLabel(command.key);
        item.enabled = state.enabled;
        item.checkable = command.command == Command::alwaysOnTop;
        item.checked = state.checked;
        item.tooltip = fromUtf8(state.tooltip);
        item.separatorAfter = command.separatorAfter;
        // copyAs becomes a submenu with one item per amount form. Each carries its form, which
        // runMenuItem hands on to runCommand, and shows the current result written that way.
        if (command.command == Command::copyAs) {
            for (const AmountForm form : allAmountForms) {
                MenuItem copy;
                copy.command = Command::copyAs;
                copy.form = form;
                copy.text = copyItemText(host.calculator(), form);
                copy.tooltip = copyFormTitle(form);
                item.items.push_back(std::move(copy));
            }
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<NumberedItem> numberedItems(const std::vector<MenuItem>& items) {
    std::vector<NumberedItem> numbered;
    for (const MenuItem& item : items) {
        // The number is the list's size before the push, plus one. Copy is 1, copyAs 2 and its
        // first form 3; paste follows after the last form. The entries point into `items`, which
        // must outlive them and stay unchanged.
        numbered.push_back({static_cast<int>(numbered.size()) + 1, &item, false});
        for (const MenuItem& sub : item.items) {
            numbered.push_back({static_cast<int>(numbered.size()) + 1, &sub, true});
        }
    }
    return numbered;
}

void runMenuItem(int number, CommandHost& host) {
    // Kept in a local because `numbered` points into it. Building the menu anew also takes the
    // enabled states of this moment, not those of when the menu was opened.
    const std::vector<MenuItem> items = menuItems(host);
    const std::vector<NumberedItem> numbered = numberedItems(items);
    if (number < 1 || number > static_cast<int>(numbered.size())) {
        return;
    }
    const MenuItem& item = *numbered[static_cast<std::size_t>(number - 1)].item;
    // An item with a submenu, copyAs itself, has a number but does nothing. Its sub-items run the
    // same command with their own form.
    if (item.enabled && item.items.empty()) {
        runCommand(item.command, host, item.form);
    }
}

std::u16string resultText(const TCalculator& calculator, AmountForm form) {
    return formatAmount(calculator.cvalue().value, form, calculator.dayMinutes());
}

namespace {

// Strips plain spaces at both ends and leaves those inside. Text of blanks alone becomes empty.
// The result is a view into the caller's text.
std::u16string_view withoutBlanks(std::u16string_view text) {
    while (!text.empty() && text.front() == u' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == u' ') {
        text.remove_suffix(1);
    }
    return text;
}

// The one amount every example of the list of copy forms shows: a day,
// two hours and a half.
constexpr std::int32_t exampleMinutes = 465 + 150;

} // namespace

std::u16string copyItemText(const TCalculator& calculator, AmountForm form) {
    // Uses the calculator's own length of day through resultText, so the item shows the amount
    // that choosing it copies.
    const std::u16string text = resultText(calculator, form);
    return fromUtf8(texts::copyFormName(form)) + u"   " + std::u16string(withoutBlanks(text));
}

std::u16string copyFormTitle(AmountForm form) {
    // Takes the fixed minutesPerDay, not a calculator's setting, so a title stays the same in
    // every session. The example amount is 465 + 150 = 615 minutes.
    return fromUtf8(texts::copyFormName(form)) + u"（" +
           formatAmount(exampleMinutes, form, TWorkTime::minutesPerDay) + u"）";
}

TCalculator& CommandHost::calculator() {
    return session().calculator();
}

SettingsOwner& CommandHost::settings() {
    return session().settings();
}

void CommandHost::askClipboardText() {
    // An exception from clipboardText leaves here before pasteText runs, so the calculator is not
    // touched.
    pasteText(*this, clipboardText());
}

std::u16string CommandHost::clipboardText() {
    // A front end has to override either this or askClipboardText; with both defaults a paste ends
    // in this error.
    throw ClipboardError(ClipboardError::Reason::unavailable);
}

void pasteText(CommandHost& host, std::u16string_view text) {
    TCalculator& calculator = host.calculator();
    // The whole text is read before anything is changed, so a throw from here leaves the
    // calculator as it was.
    const PastedText pasted = readPaste(text, calculator.dayMinutes());
    if (pasted.list) {
        host.session().spoken().addAmounts(pasted.amounts);
    } else {
        // front() relies on readPaste giving at least one amount when the paste is not a list.
        calculator.recall(pasted.amounts.front());
    }
}

// Does not ask commandState whether the command is enabled; callers check that first, as
// runMenuItem does. `form` counts for copyAs alone.
void runCommand(Command command, CommandHost& host, AmountForm form) {
    switch (command) {
    case Command::copy:
        // Plain copy takes its form from the settings and ignores the `form` argument.
        host.setClipboardText(resultText(host.calculator(), host.settings().current().copyForm));
        return;
    case Command::copyAs:
        host.setClipboardText(resultText(host.calculator(), form));
        return;
    case Command::paste:
        // The paste may still be pending when this returns, if the host overrides askClipboardText
        // to answer later.
        host.askClipboardText();
        return;
    case Command::memoryAdd:
        host.session().spoken().memoryAdd();
        return;
    case Command::memorySubtract:
        host.session().spoken().memorySubtract();
        return;
    case Command::memoryClear:
        host.session().spoken().memoryClear();
        return;
    case Command::alwaysOnTop:
        // Toggles the stored setting, so running the command twice restores it.
        host.settings().setAlwaysOnTop(!host.settings().current().alwaysOnTop);
        return;
    case Command::settings:
        host.showSettings();
        return;
    case Command::tape:
        host.showTape();
        return;
    case Command::scale:
        host.showScale();
        return;
    case Command::keyList:
        host.showKeyList();
        return;
    case Command::about:
        host.showAbout();
        return;
    default:
        // The tape's commands are the tape window's (TapeWindowModel::run).
        return;
    }
}

std::vector<KeyListLine> keyListLines() {
    std::vector<KeyListLine> lines;
    for (const texts::KeyHelp& key : texts::calculatorKeys) {
        lines.push_back({std::string(key.keys), key.meaning});
    }
    for (const MenuCommand& item : menuCommands) {
        // Rows of the tape's menu and form rows without a key (copyAs, alwaysOnTop, about) get no
        // line.
        if (item.surface == Surface::form && item.key.key != Key::none) {
            lines.push_back({shortcutLabel(item.key), item.help});
        }
    }
    lines.push_back({std::string(texts::menuKeys.keys), texts::menuKeys.meaning});
    return lines;
}

std::u16string aboutHeading() {
    return fromUtf8(texts::aboutHeading) + fromUtf8(version::product);
}

std::u16string aboutDetails() {
    return fromUtf8(texts::aboutDetails);
}

std::u16string aboutText(std::string_view notice) {
    // An empty notice adds nothing, so the text does not end in a blank line.
    return aboutHeading() + u"\n\n" + aboutDetails() +
           (notice.empty() ? u"" : u"\n\n" + fromUtf8(notice));
}

} // namespace movrelta::ui
