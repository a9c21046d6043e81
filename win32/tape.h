// TTape: the tape for the Windows window. The list the calculator feeds
// and its store on disk (store/tapekeeper.h, %LOCALAPPDATA%\Movrelta\tape),
// and the tape window (テープ, Ctrl+T), made on first open: a tool window
// beside the calculator with a virtual list view of the records (time,
// with the date on a day's first row; key; entry as typed and "→ rounded"
// where rounding changed it, "※" before a corrected one; result; result in
// hours; a dashed rule at every all clear), すべてコピー (tab-separated),
// CSV に書き出す… (the common Save dialog, the same bytes as on Linux),
// クリア and the row count with any notice about keeping the tape.
// The rows' commands are the Linux tape's, done by TapeKeeper: F2 (訂正…)
// opens an EDIT over the current row's entry (Enter corrects, Escape or
// leaving it cancels), Delete (削除) takes the row out, Ctrl+Z (元に戻す)
// undoes, Enter or a double click puts the row's result into the
// calculator's entry, Ctrl+C copies the selected rows; the row menu comes
// by a right click, Shift+F10 or the menu key. A corrected row's tooltip
// tells its original entry.
#pragma once

#include "calc/calculator.h"
#include "store/settings.h"
#include "ui/tapewindow.h"
#include "win32/popup.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace movrelta::win32 {

class TTape final : public TPopup, private TapeList::Watcher, private TapeWindowHost {
public:
    // The tape of the calculator window `form`. Reads nothing yet: the kept
    // tape is read once the form is on the screen (ensureLoaded), or at
    // the first record.
    explicit TTape(HWND form);
    ~TTape() override;

    TapeList& list() { return tape_.list(); }
    TapeKeeper& keeper() { return tape_.keeper(); }
    const TapeKeeper& keeper() const { return tape_.keeper(); }
    void ensureLoaded() { keeper().ensureLoaded(); }
    // The calculator a correction of its running calculation changes and
    // whose entry a row's result goes into; null for none.
    void setCalculator(TCalculator* calculator) { keeper().setCalculator(calculator); }

    // Opens the tape window beside the form, or raises it. The keyboard
    // stays with the calculator.
    void show();

    // テープを保存する, as the user settings say at start (on until told).
    void useSaving(bool on) { keeper().useSaving(on); }
    // The user changes it: on writes the tape as it is now, off deletes it.
    void setSaving(bool on) { keeper().setSaving(on); }

    // The smallest the window is made when a kept place is fitted to a
    // screen, in 96-DPI pixels.
    static constexpr int minimumWidth = 200;
    static constexpr int minimumHeight = 120;

    // The window's place kept from an earlier run (its frame's corner and
    // its client size), and who keeps it when it changes (the settings).
    std::optional<WindowPlace> keptPlace;
    std::function<void(const WindowPlace&)> keepPlace;

    void copySelected();
    void copyAll();
    // Asks for a file name, then writes the CSV there.
    void exportCsv();
    // Throws Error with a message for the user when the file cannot be
    // written; an existing file is then left as it was.
    void writeCsv(const std::wstring& path) const;
    // Empties the tape, asking first when it holds more than one row.
    void clearTape();

    // The row commands, on the current row (F2, Delete, Enter, Ctrl+Z).
    void startCorrection();
    void deleteCurrent();
    void recallCurrent();
    void undo();

private:
    // TapeWindowHost: a timer of the calculator window, which is there
    // before the tape window is first opened and until the tape is gone.
    void retryAfter(std::chrono::milliseconds delay) override;
    static void CALLBACK retryNow(HWND form, UINT message, UINT_PTR self, DWORD time);

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void destroyed() override;
    void rescaled() override;
    LRESULT notify(const NMHDR& header);

    // TapeList::Watcher
    void inserting(std::size_t first, std::size_t last) override;
    void inserted() override;
    void removingFront(std::size_t count) override;
    void removed() override;
    void resetting() override;
    void reset() override;
    void replacing(std::size_t first, std::size_t count, std::size_t with) override;
    void replaced(std::size_t first, std::size_t count, std::size_t with) override;

    void createControls();
    void layout();
    void place();
    void savePlace();
    void updateCount(bool scrollToEnd);
    void updateStatus();
    std::wstring cellText(std::size_t index, int column) const;
    // The focused row when it is a row (not a divider); -1 otherwise.
    int currentRow() const;
    void showRowMenu(POINT screen);
    // Makes `line` (kept inside the list) the focused and only selected row.
    void selectLine(int line);
    // The keyboard to the control that had it when the window was left.
    void focusBack();
    // The tooltip of a corrected row: follows the mouse from row to row.
    void makeTip(HINSTANCE instance);
    void mouseMoved(POINT at);
    static LRESULT CALLBACK buttonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);
    static LRESULT CALLBACK listProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
    void finishCorrection(bool apply);
    bool keyDown(unsigned key);

    HWND form_;
    TapeWindowModel tape_;
    FontHandle font_;
    HWND list_ = nullptr;
    HWND status_ = nullptr;
    HWND editor_ = nullptr;
    FontHandle editorFont_;
    int editing_ = -1;
    HWND tip_ = nullptr;
    HWND lastFocus_ = nullptr;
    // The row under the mouse, whose correction the tooltip tells.
    int tipLine_ = -1;
    std::wstring tipText_;
    // The text handed to the list view for the cell it asked for last.
    mutable std::wstring cell_;
};

} // namespace movrelta::win32
