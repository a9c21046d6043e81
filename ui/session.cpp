#include "ui/session.h"

#include "store/files.h"

#include <utility>

namespace movrelta::ui {

Session::Session(FormHandlers& form, std::unique_ptr<Speaker> speaker, TapeWindowModel& tape,
                 SettingsWindow& window, std::string settingsPath)
    : form_(form), speaker_(std::move(speaker)), tape_(tape), settingsPath_(settingsPath) {
    // The global reference to the form is set; the handler creates the
    // calculator, which the rest works on.
    form_.FormCreate();
    form_.spoken().setSpeaker(speaker_.get());
    form_.calculator()->setTapeObserver(&tape_.list());
    tape_.keeper().setCalculator(form_.calculator());
    settings_ = std::make_unique<SettingsOwner>(window, form_.spoken(), tape_.keeper(),
                                                std::move(settingsPath));
}

Session::~Session() {
    letGo();
    form_.spoken().setSpeaker(nullptr);
    form_.FormDestroy();
}

void Session::shown() {
    tape_.keeper().ensureLoaded();
}

void Session::activated() {
    settings_->refresh();
}

bool Session::closing() {
    // No row comes in after the rows still waiting are given their grace,
    // and none of them reaches back into a calculator that is going.
    return letGo() && tape_.beginClosing();
}

bool Session::letGo() {
    if (closed_) {
        return false;
    }
    closed_ = true;
    form_.calculator()->setTapeObserver(nullptr);
    tape_.keeper().setCalculator(nullptr);
    return true;
}

void Session::keptFileChanged(const std::string& path) {
    if (!pathExists(path)) {
        return;
    }
    if (path == settingsPath_) {
        activated();
    } else if (path == tape_.keeper().filePath()) {
        tape_.keeper().reload();
    }
}

} // namespace movrelta::ui
