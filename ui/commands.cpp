#include "ui/commands.h"

#include "calc/calculator.h"
#include "ui/settings.h"
#include "ui/speech.h"
#include "ui/texts.h"
#include "ui/version.h"
#include "worktime/pastelist.h"
#include "worktime/text.h"

#include <algorithm>

namespace movrelta::ui {

// clang-format off
const std::array<MenuCommand, 12> menuCommands{{
    {Command::copy, texts::copy, {true, Key::c}, texts::copyHelp, true, false},
    {Command::copyAs, texts::copyAs, {}, {}, false, false},
    {Command::paste, texts::paste, {true, Key::v}, texts::pasteHelp, true, true},
    // After M and R: the keys the office calculators give them.
    {Command::memoryAdd, texts::memoryAdd, {true, Key::p}, texts::memoryAddHelp, false, false},
    {Command::memorySubtract, texts::memorySubtract, {true, Key::q}, texts::memorySubtractHelp, false, false},
    {Command::memoryClear, texts::memoryClear, {true, Key::l}, texts::memoryClearHelp, false, true},
    {Command::alwaysOnTop, texts::alwaysOnTop, {}, {}, false, false},
    {Command::settings, texts::settings, {true, Key::comma}, texts::settingsHelp, false, true},
    {Command::tape, texts::tape, {true, Key::t}, texts::tapeHelp, false, false},
    // Ctrl+K (keisan): not Ctrl+H or Ctrl+M, whose characters are keys.
    {Command::scale, texts::scaleCommand, {true, Key::k}, texts::scaleKeyHelp, false, true},
    {Command::keyList, texts::keyList, {false, Key::f1}, texts::keyListHelp, false, false},
    {Command::about, texts::about, {}, {}, false, false},
}};
// clang-format on

std::string shortcutLabel(KeyBinding binding) {
    const std::string key = keyName(binding.key);
    return binding.ctrl && !key.empty() ? "Ctrl+" + key : key;
}

const MenuCommand* commandForKey(KeyBinding key) {
    if (key.key == Key::none) {
        return nullptr;
    }
    const auto it = std::find_if(menuCommands.begin(), menuCommands.end(),
                                 [key](const MenuCommand& item) { return item.key == key; });
    return it != menuCommands.end() ? &*it : nullptr;
}

CommandState commandState(Command command, const WindowState& window) {
    if (command == Command::alwaysOnTop) {
        if (!window.canKeepAbove) {
            return {false, false,
                    window.keepAboveRefusal.empty() ? texts::keepAboveRefused
                                                    : window.keepAboveRefusal};
        }
        return {true, window.alwaysOnTop, {}};
    }
    return {};
}

WindowState windowState(CommandHost& host) {
    return {host.settings().current().alwaysOnTop, host.canKeepAbove(), host.keepAboveRefusal()};
}

std::vector<MenuItem> menuItems(CommandHost& host) {
    const WindowState window = windowState(host);
    std::vector<MenuItem> items;
    for (const MenuCommand& command : menuCommands) {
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

std::u16string resultText(const TCalculator& calculator, AmountForm form) {
    return formatAmount(calculator.cvalue().value, form, calculator.dayMinutes());
}

namespace {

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
    const std::u16string text = resultText(calculator, form);
    return fromUtf8(texts::copyFormName(form)) + u"   " + std::u16string(withoutBlanks(text));
}

std::u16string copyFormTitle(AmountForm form) {
    return fromUtf8(texts::copyFormName(form)) + u"（" +
           formatAmount(exampleMinutes, form, TWorkTime::minutesPerDay) + u"）";
}

void CommandHost::askClipboardText() {
    pasteText(*this, clipboardText());
}

std::u16string CommandHost::clipboardText() {
    throw ClipboardError(ClipboardError::Reason::unavailable);
}

void pasteText(CommandHost& host, std::u16string_view text) {
    TCalculator& calculator = host.calculator();
    const PastedText pasted = readPaste(text, calculator.dayMinutes());
    if (pasted.list) {
        host.settings().spoken().addAmounts(pasted.amounts);
    } else {
        calculator.recall(pasted.amounts.front());
    }
}

void runCommand(Command command, CommandHost& host, AmountForm form) {
    switch (command) {
    case Command::copy:
        host.setClipboardText(resultText(host.calculator(), host.settings().current().copyForm));
        return;
    case Command::copyAs:
        host.setClipboardText(resultText(host.calculator(), form));
        return;
    case Command::paste:
        host.askClipboardText();
        return;
    case Command::memoryAdd:
        host.settings().spoken().memoryAdd();
        return;
    case Command::memorySubtract:
        host.settings().spoken().memorySubtract();
        return;
    case Command::memoryClear:
        host.settings().spoken().memoryClear();
        return;
    case Command::alwaysOnTop:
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
    }
}

std::vector<KeyListLine> keyListLines() {
    std::vector<KeyListLine> lines;
    for (const texts::KeyHelp& key : texts::calculatorKeys) {
        lines.push_back({std::string(key.keys), key.meaning});
    }
    for (const MenuCommand& item : menuCommands) {
        if (item.key.key != Key::none) {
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

} // namespace movrelta::ui
