// Hands the sentences of ui/speech.h to the screen readers of Windows, in
// the two ways they listen: a UI Automation notification (NVDA, Narrator
// and JAWS speak it) when a UI Automation client listens, and, for readers
// that follow only the focused control, the sentence as the focused
// control's MSAA description (Dynamic Annotation) with the event that says
// it changed. The control's visible text never changes.
//
// Windows-free on purpose: the platform's calls are behind
// AccessibilityCalls, so the order of the calls is tested on every
// platform; speakercalls.cpp makes the real ones.
#pragma once

#include "ui/speech.h"

#include <cstdint>
#include <memory>
#include <string>

namespace movrelta::win32 {

class AccessibilityCalls {
public:
    // A window handle.
    using Window = std::uintptr_t;

    // The control with the keyboard focus in this program's thread; 0 none.
    virtual Window focusedControl() = 0;
    // UiaClientsAreListening.
    virtual bool uiaClientsListening() = 0;
    // The system's screen-reader flag (SPI_GETSCREENREADER), which readers
    // set while they run.
    virtual bool screenReaderRunning() = 0;
    // UiaRaiseNotificationEvent: action completed, most recent.
    virtual void raiseUiaNotification(Window window, const std::u16string& sentence) = 0;
    // The window's MSAA description becomes `sentence`.
    virtual void annotateDescription(Window window, const std::u16string& sentence) = 0;
    // The window's own description again.
    virtual void clearAnnotation(Window window) = 0;
    // NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE) for the window's client object.
    virtual void raiseDescriptionChange(Window window) = 0;

    virtual ~AccessibilityCalls() = default;
};

// Gives the control `window` the name and description a screen reader
// says for it (MSAA's Dynamic Annotation; an empty text is left as it is),
// and with `nameChanged` raises the event that tells its name changed, so
// that a reader says the new one.
void describeControl(AccessibilityCalls::Window window, const std::u16string& name,
                     const std::u16string& description = {}, bool nameChanged = false);

// The calls of this system; each DLL is loaded on the first sentence, and
// a call the system does not have (UI Automation notifications before
// Windows 10 1709, or under Wine) is skipped.
std::unique_ptr<AccessibilityCalls> systemAccessibilityCalls();

class TWindowsSpeaker final : public ui::Speaker {
public:
    // `window`: the main window, which speaks when no control has the focus.
    TWindowsSpeaker(AccessibilityCalls& calls, AccessibilityCalls::Window window)
        : calls_(calls), window_(window) {}

    // Nothing is loaded or sent while neither a UI Automation client nor a
    // screen reader is there to hear it. A control keeps the sentence as
    // its description only until the next sentence goes to another one.
    void say(const std::u16string& sentence) override {
        const bool listening = calls_.uiaClientsListening();
        const bool reader = calls_.screenReaderRunning();
        if (!listening && !reader) {
            return;
        }
        AccessibilityCalls::Window target = calls_.focusedControl();
        if (target == 0) {
            target = window_;
        }
        if (listening) {
            calls_.raiseUiaNotification(target, sentence);
        }
        if (reader) {
            if (annotated_ != 0 && annotated_ != target) {
                calls_.clearAnnotation(annotated_);
            }
            calls_.annotateDescription(target, sentence);
            annotated_ = target;
            calls_.raiseDescriptionChange(target);
        }
    }

private:
    AccessibilityCalls& calls_;
    AccessibilityCalls::Window window_;
    AccessibilityCalls::Window annotated_ = 0;
};

} // namespace movrelta::win32
