#include "ui/commands.h"

#include "calc/calculator.h"
#include "ui/texts.h"

#include <algorithm>

namespace movrelta::ui {

// clang-format off
const std::array<MenuCommand, 9> menuCommands{{
    {Command::copy, 300, texts::copy, {true, Key::c}, texts::copyHelp, true, false},
    {Command::copyAs, 310, texts::copyAs, {}, {}, false, false},
    {Command::paste, 320, texts::paste, {true, Key::v}, texts::pasteHelp, true, true},
    {Command::alwaysOnTop, 321, texts::alwaysOnTop, {}, {}, false, false},
    {Command::settings, 322, texts::settings, {true, Key::comma}, texts::settingsHelp, false, true},
    {Command::tape, 323, texts::tape, {true, Key::t}, texts::tapeHelp, false, false},
    // Ctrl+K (keisan): not Ctrl+H or Ctrl+M, whose characters are keys.
    {Command::scale, 326, texts::scaleCommand, {true, Key::k}, texts::scaleKeyHelp, false, true},
    {Command::keyList, 324, texts::keyList, {false, Key::f1}, texts::keyListHelp, false, false},
    {Command::about, 325, texts::about, {}, {}, false, false},
}};
// clang-format on

std::string shortcutLabel(KeyBinding binding) {
    std::string key;
    switch (binding.key) {
    case Key::none:
        return {};
    case Key::c:
        key = "C";
        break;
    case Key::v:
        key = "V";
        break;
    case Key::t:
        key = "T";
        break;
    case Key::k:
        key = "K";
        break;
    case Key::comma:
        key = ",";
        break;
    case Key::f1:
        key = "F1";
        break;
    }
    return binding.ctrl ? "Ctrl+" + key : key;
}

const MenuCommand& menuCommand(Command command) {
    return *std::find_if(menuCommands.begin(), menuCommands.end(),
                         [command](const MenuCommand& item) { return item.command == command; });
}

const MenuCommand* commandById(int id, AmountForm* form) {
    for (const MenuCommand& item : menuCommands) {
        if (item.command == Command::copyAs) {
            const int place = id - item.id;
            if (place >= 0 && place < static_cast<int>(allAmountForms.size())) {
                if (form != nullptr) {
                    *form = allAmountForms[static_cast<std::size_t>(place)];
                }
                return &item;
            }
        } else if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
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
