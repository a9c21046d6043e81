// The calculator window's session, whatever draws it: what a window holds
// besides its controls, wired together once. Made when the window's
// controls exist, it runs the form's creation handler, gives the
// calculator its screen reader and its tape (the list it reports rows to,
// and the keeper that corrects its running calculation and recalls into
// its entry), and reads the user's settings, applying the ones that show
// at start. The window tells it when it is on the screen (the kept tape is
// read then, not before), when it becomes active again (another
// calculator may have changed the settings) and when it closes (the tape
// lets go of the calculator; the form's destruction handler frees it when
// the session goes).
#pragma once

#include "store/tapekeeper.h"
#include "ui/form.h"
#include "ui/settings.h"
#include "ui/speech.h"

#include <memory>
#include <string>

namespace movrelta::ui {

class Session {
public:
    // `form` has its controls; `speaker` is the platform's way to a screen
    // reader, null where there is none. The tape and the window outlive
    // the session.
    Session(FormHandlers& form, std::unique_ptr<Speaker> speaker, TapeKeeper& tape,
            SettingsWindow& window, std::string settingsPath = userSettingsPath());
    // As closing(), if the window has not said so; then the form's
    // destruction handler runs.
    ~Session();

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    SettingsOwner& settings() { return *settings_; }
    const SettingsOwner& settings() const { return *settings_; }
    // The calculator, and the calculator as the keys drive it and say each
    // step: the commands that are one step of their own (a pasted list,
    // M+, M- and MC) run through it.
    TCalculator& calculator() { return *form_.calculator(); }
    SpokenCalculator& spoken() { return form_.spoken(); }

    // The window is on the screen: the kept tape is read now.
    void shown();
    // The window is active again: what another calculator kept is taken
    // over.
    void activated();
    // The window is going: the tape no longer hears of the calculator nor
    // works on it. The calculator lives on until the session goes, for
    // what the window still handles while its tape finishes.
    void closing();
    // Another program changed the kept file at `path` (another tab of the
    // page, which shares its storage): the settings or the tape it holds
    // are taken over at once. A file it removed leaves this window's as
    // they are.
    void keptFileChanged(const std::string& path);

private:
    FormHandlers& form_;
    std::unique_ptr<Speaker> speaker_;
    TapeKeeper& tape_;
    std::unique_ptr<SettingsOwner> settings_;
    std::string settingsPath_;
    bool closed_ = false;
};

} // namespace movrelta::ui
