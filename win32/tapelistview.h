// TTapeListView: the tape window's list, a virtual report list view over
// the tape window's model (ui/tapewindow.h): one line a record (time, with
// the date on a day's first row; key; entry as typed and "→ rounded" where
// rounding changed it, "※" before a corrected one; result; result in
// hours), a dashed rule at every all clear, the rounded entry in its own
// colour, and a corrected row's tooltip telling its original entry. It
// follows the tape's list as it changes, and hands the keys and double
// clicks it gets to the tape window.
#pragma once

#include "ui/tapewindow.h"
#include "win32/handles.h"

#include <commctrl.h>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

namespace movrelta::win32 {

class TTapeListView final : public TapeList::Watcher {
public:
    explicit TTapeListView(ui::TapeWindowModel& tape);
    ~TTapeListView();

    TTapeListView(const TTapeListView&) = delete;
    TTapeListView& operator=(const TTapeListView&) = delete;

    // Makes the list (control `id`) and its tooltip in `window`, at `dpi`,
    // and starts following the tape.
    void create(HWND window, int id, HFONT font, UINT dpi);
    // The window has gone, and the list with it.
    void destroyed();
    void rescaled(UINT dpi);
    HWND handle() const { return list_; }

    // Answers a notification from the list or its tooltip.
    LRESULT notify(const NMHDR& header);

    // The focused line when it is a row (not a divider); -1 otherwise.
    int currentRow() const;
    // Where the row menu the keyboard asks for goes (screen coordinates):
    // at the focused line, ui::rowMenuPoint.
    POINT menuPoint() const;
    std::vector<std::size_t> selectedLines() const;
    // Makes `line` (kept inside the list) the focused and only selected row.
    void selectLine(int line);
    // The last line scrolled into view.
    void showNewest();
    // The entry's cell of `line`, scrolled into view, in `window`'s client
    // coordinates.
    RECT entryCell(int line, HWND window) const;

    // A key pressed on the list; a double click.
    std::function<void(unsigned key)> keyDown;
    std::function<void()> doubleClicked;
    // The rows move (scrolled): what stands over them closes.
    std::function<void()> scrolled;

    // The columns measured in the list's font, and the window's first
    // inside size from them, in pixels at the list's DPI.
    ui::TapeColumnWidths columnWidths() const;
    ui::TapeSize firstSize() const;

private:
    // TapeList::Watcher
    void inserting(std::size_t first, std::size_t last) override;
    void inserted() override;
    void removingFront(std::size_t count) override;
    void removed() override;
    void resetting() override;
    void reset() override;
    void replacing(std::size_t first, std::size_t count, std::size_t with) override;
    void replaced(std::size_t first, std::size_t count, std::size_t with) override;

    int scaled(int pixels) const;
    int textWidth(std::u16string_view text) const;
    int lineHeight() const;
    void drawEntry(const NMLVCUSTOMDRAW& draw) const;
    void updateCount(bool scrollToEnd);
    std::wstring cellText(std::size_t index, int column) const;
    LRESULT customDraw(NMLVCUSTOMDRAW& draw) const;
    // The tooltip of a corrected row: follows the mouse from row to row.
    void makeTip(HWND window, HINSTANCE instance);
    void mouseMoved(POINT at);
    static LRESULT CALLBACK listProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);

    ui::TapeWindowModel& tape_;
    HWND list_ = nullptr;
    HWND tip_ = nullptr;
    UINT dpi_ = 96;
    // The row under the mouse, whose correction the tooltip tells.
    int tipLine_ = -1;
    std::wstring tipText_;
    // The text handed to the list view for the cell it asked for last.
    mutable std::wstring cell_;
    // The list's font in bold, for the rounded entry; made when first drawn.
    mutable FontHandle boldFont_;
};

} // namespace movrelta::win32
