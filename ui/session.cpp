#include "ui/session.h"

#include "store/files.h"

#include <utility>

namespace movrelta::ui {

Session::Session(FormHandlers& form, std::unique_ptr<Speaker> speaker, TapeKeeper& tape,
                 SettingsWindow& window, std::string settingsPath)
    : form_(form), speaker_(std::move(speaker)), tape_(tape), settingsPath_(settingsPath) {
    // The global reference to the form is set; the handler creates the
    // calculator, which the rest works on.
    form_.FormCreate();
    form_.spoken().setSpeaker(speaker_.get());
    form_.calculator()->setTapeObserver(&tape_.list());
    tape_.setCalculator(form_.calculator());
    settings_ =
        std::make_unique<SettingsOwner>(window, form_.spoken(), tape_, std::move(settingsPath));
}

Session::~Session() {
    closing();
    form_.spoken().setSpeaker(nullptr);
    form_.FormDestroy();
}

void Session::shown() {
    tape_.ensureLoaded();
}

void Session::activated() {
    settings_->refresh();
}

void Session::closing() {
    if (closed_) {
        return;
    }
    closed_ = true;
    form_.calculator()->setTapeObserver(nullptr);
    tape_.setCalculator(nullptr);
}

void Session::keptFileChanged(const std::string& path) {
    if (!pathExists(path)) {
        return;
    }
    if (path == settingsPath_) {
        activated();
    } else if (path == tape_.filePath()) {
        tape_.reload();
    }
}

} // namespace movrelta::ui
