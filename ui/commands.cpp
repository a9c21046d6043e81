#include "ui/commands.h"

#include "calc/calculator.h"
#include "ui/texts.h"

#include <algorithm>

namespace movrelta::ui {

// clang-format off
const std::array<MenuCommand, 9> menuCommands{{
    {Command::copy, texts::copy, {true, Key::c}, texts::copyHelp, true, false},
    {Command::copyAs, texts::copyAs, {}, {}, false, false},
    {Command::paste, texts::paste, {true, Key::v}, texts::pasteHelp, true, true},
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

const MenuCommand& menuCommand(Command command) {
    return *std::find_if(menuCommands.begin(), menuCommands.end(),
                         [command](const MenuCommand& item) { return item.command == command; });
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
            return {false, false, texts::keepAboveRefused};
        }
        return {true, window.alwaysOnTop, {}};
    }
    return {};
}

std::u16string resultText(const TCalculator& calculator, AmountForm form) {
    return formatAmount(calculator.cvalue().value, form, calculator.dayMinutes());
}

void runCommand(Command command, CommandHost& host, AmountForm form) {
    switch (command) {
    case Command::copy:
        host.setClipboardText(resultText(host.calculator(), host.copyForm()));
        return;
    case Command::copyAs:
        host.setClipboardText(resultText(host.calculator(), form));
        return;
    case Command::paste: {
        TCalculator& calculator = host.calculator();
        calculator.recall(readPastedAmount(host.clipboardText(), calculator.dayMinutes()));
        host.entryPasted();
        return;
    }
    case Command::alwaysOnTop:
        host.setAlwaysOnTop(!host.windowState().alwaysOnTop);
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

} // namespace movrelta::ui
