// TTape: the tape for the Windows window. The list the calculator feeds
// and its store on disk, through the tape window's model (ui/tapewindow.h),
// and the tape window, made on first open: a tool window beside the
// calculator with the list of the records (win32/tapelistview.h), its
// buttons (copying as tab-separated text, the CSV file through the common
// Save dialog, clearing) and the status line. The rows' commands, their
// texts and keys are the model's, done by TapeKeeper; a correction is typed
// in an EDIT over the current row's entry (Enter corrects, Escape or
// leaving it cancels), and the row menu comes by a right click, Shift+F10
// or the menu key. A corrected row's tooltip tells its original entry.
#pragma once

#include "calc/calculator.h"
#include "store/settings.h"
#include "ui/tapewindow.h"
#include "win32/popup.h"
#include "win32/tapelistview.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace movrelta::win32 {

class TTape final : public TPopup, private ui::TapeWindowHost {
public:
    // The tape of the calculator window `form`. Reads nothing yet: the kept
    // tape is read once the form is on the screen (ui::Session::shown), when
    // the window first opens, or at the first record.
    explicit TTape(HWND form);
    ~TTape() override;

    TapeList& list() { return tape_.list(); }
    // The tape window's model, which the session closes.
    ui::TapeWindowModel& windowModel() { return tape_; }
    TapeKeeper& keeper() { return tape_.keeper(); }
    const TapeKeeper& keeper() const { return tape_.keeper(); }
    // The calculator a correction of its running calculation changes and
    // whose entry a row's result goes into; null for none.
    void setCalculator(TCalculator* calculator) { keeper().setCalculator(calculator); }

    // Opens the tape window beside the form, or raises it. The keyboard
    // stays with the calculator.
    void show();

    // The tape's model is closing (ui::Session::closing said so, in the
    // calculator window's WM_DESTROY, while it still exists): a message
    // loop of its own runs the form's timer for the last grace of the rows
    // still waiting, and ends when the model says it is over.
    void awaitClosingOver();

    // Whether the tape is kept (UserSettings::keepTape), as the settings
    // say at start (on until told).
    void useSaving(bool on) { keeper().useSaving(on); }
    // The user changes it: on writes the tape as it is now, off deletes it.
    void setSaving(bool on) { keeper().setSaving(on); }

    // The window's place kept from an earlier run (its frame's corner and
    // its client size), and who keeps it when it changes (the settings).
    std::optional<WindowPlace> keptPlace;
    // The scale in percent it was kept at (ui/tapeplace.h).
    std::int32_t keptScale = 100;
    std::function<void(const WindowPlace&)> keepPlace;
    // The tape window's scale in percent now.
    std::int32_t scalePercent() const;

    // Throws Error with a message for the user when the file cannot be
    // written; an existing file is then left as it was.
    void writeCsv(const std::wstring& path) const;

    // Runs a command of the tape (ui/tapewindow.h) on the list's current
    // and selected lines, and does what follows.
    void run(ui::Command command);

private:
    // TapeWindowHost: a timer of the calculator window, which is there
    // before the tape window is first opened and until the tape is gone.
    void retryAfter(std::chrono::milliseconds delay) override;
    void closingOver() override { closing_ = false; }
    void rowsAdded(const ui::TapeRowsAdded& added) override;
    void statusChanged() override { updateStatus(); }
    static void CALLBACK retryNow(HWND form, UINT message, UINT_PTR self, DWORD time);

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void destroyed() override;
    void rescaled() override;
    LRESULT notify(const NMHDR& header);

    void createControls();
    void layout();
    void place();
    void savePlace();
    void updateStatus();
    bool ask(const ui::TapeQuestion& question);
    // The common Save dialog; empty when the user cancelled.
    std::wstring askForCsvFile();
    void openEditor(const ui::TapeCorrectionField& field);
    // The correction field goes, the model not told; its text.
    std::wstring dropEditor();
    void showRowMenu(POINT screen);
    // The keyboard to the control that had it when the window was left.
    void focusBack();
    static LRESULT CALLBACK buttonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);
    void finishCorrection(ui::CorrectionEnd how);
    bool keyDown(unsigned key);

    HWND form_;
    ui::TapeWindowModel tape_;
    FontHandle font_;
    TTapeListView list_;
    HWND status_ = nullptr;
    HWND editor_ = nullptr;
    FontHandle editorFont_;
    HWND lastFocus_ = nullptr;
    // awaitClosingOver()'s loop runs.
    bool closing_ = false;
};

} // namespace movrelta::win32
