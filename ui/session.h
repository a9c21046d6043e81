// The calculator window's session, whatever draws it: what a window holds
// besides its controls, wired together once. Made when the window's
// controls exist, it runs the form's creation handler, gives the
// calculator its screen reader and its tape (the list it reports rows to,
// and the keeper that corrects its running calculation and recalls into
// its entry), and reads the user's settings, applying the ones that show
// at start. The window tells it when it is on the screen (the kept tape is
// read then, not before), when it becomes active again (another
// calculator may have changed the settings) and when it closes (the tape
// lets go of the calculator, then gives the rows still waiting their last
// grace; the form's destruction handler frees the calculator when the
// session goes).
#pragma once

#include "ui/form.h"
#include "ui/settings.h"
#include "ui/speech.h"
#include "ui/tapewindow.h"

#include <memory>
#include <string>

namespace movrelta::ui {

class Session {
public:
    // `form` has its controls; `speaker` is the platform's way to a screen
    // reader, null where there is none. The tape and the window outlive
    // the session.
    Session(FormHandlers& form, std::unique_ptr<Speaker> speaker, TapeWindowModel& tape,
            SettingsWindow& window, std::string settingsPath = userSettingsPath());
    // The tape lets go of the calculator, if closing() has not done so
    // (without a grace: that is the window's to give); then the form's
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
    // The window is going, in this order: the tape no longer hears of the
    // calculator nor works on it; then rows still waiting for another
    // window's lock get their last grace (TapeWindowModel::beginClosing),
    // tried by the window's timer. True while they wait: the tape's host
    // is told closingOver() when the grace ends, and the window's event
    // loop runs meanwhile. The calculator lives on until the session goes,
    // for what the window still handles while its tape finishes. Once
    // only; false after.
    bool closing();
    // Another program changed the kept file at `path` (another tab of the
    // page, which shares its storage): the settings or the tape it holds
    // are taken over at once. A file it removed leaves this window's as
    // they are.
    void keptFileChanged(const std::string& path);

private:
    // The tape lets go of the calculator; true the first time only.
    bool letGo();

    FormHandlers& form_;
    std::unique_ptr<Speaker> speaker_;
    TapeWindowModel& tape_;
    std::unique_ptr<SettingsOwner> settings_;
    std::string settingsPath_;
    bool closed_ = false;
};

} // namespace movrelta::ui
