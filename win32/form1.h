// TForm1: the calculator window on Windows. It builds its controls from the form's table
// (ui/layout.h), shows what the calculator writes through CalcView and hands every button click and
// every typed character to the form's handlers (ui/form.h), and holds the session (ui/session.h:
// the calculator's screen reader, tape and settings). The rounding settings live here: the unit is
// Edit3's text, the mode the checked item of RadioGroup1. Key preview: the message loop hands each
// key message to previewMessage, which hands it to the shared key dispatch (ui/keymap.h) before
// the focused control sees it.
#pragma once

#include "ui/form.h"
#include "ui/keymap.h"
#include "ui/session.h"
#include "win32/controls.h"
#include "win32/handles.h"
#include "win32/speaker.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

namespace movrelta::win32 {

class TContextMenu;
class TTape;
using ui::Focus;

// A key of Windows (its virtual-key code) in the shared layer's words; the
// calculator window and its tape read their keys through it.
ui::Key keyOf(WPARAM code);
// The modifiers held now, as the key being handled was pressed with.
ui::Modifiers modifiersNow();

class TForm1 final : public ui::FormHandlers, private ui::SettingsWindow, private ui::KeyHost {
public:
    // The words after the program's name on the command line.
    explicit TForm1(std::vector<std::u16string> arguments);
    ~TForm1() override;

    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Creates the window, hidden and centred on the whole desktop; the
    // creation handler has run when it returns. Null when Windows refused.
    HWND create(HINSTANCE instance);
    HWND handle() const { return handle_; }

    // Key preview: sees a message before the control it is meant for.
    // Returns true when the message is used up here.
    bool previewMessage(MSG& message);

    // CalcView: the rounding group's selected item.
    void setModeIndex(int index) override;
    int modeIndex() const override;

    // The context menu, the shortcuts beyond the calculator's keys and
    // their commands.
    TContextMenu& contextMenu() const { return *contextMenu_; }
    // The tape the calculator writes, and its window (テープ, Ctrl+T).
    TTape& tape() const { return *tape_; }
    // The session: the calculator's screen reader, tape and settings.
    ui::Session& session() const { return *session_; }
    // The user's settings (ui/settings.h: Movrelta\movrelta.ini in the
    // roaming application data folder), read at start.
    ui::SettingsOwner& settings() const { return session_->settings(); }

    // The window is on the screen: what can wait until then is done next.
    void shown();

    HWND control(ControlId id) const { return GetDlgItem(handle_, id); }

private:
    // SettingsWindow
    void keepAbove(bool on) override;
    void useTapePlace(const WindowPlace& place, std::int32_t scalePercent) override;

    // ui::KeyHost
    void handle(const std::function<void()>& handler) override;
    void run(ui::Command command) override;

    // FormHandlers
    void setControlText(ui::ControlId id, const std::u16string& text) override;
    std::u16string controlText(ui::ControlId id) const override;
    ControlId focusedControl() const override;
    void focusControl(ControlId id) override;

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void makeFonts();
    void makeKeyTips();
    HFONT fontOf(ui::FontRole role) const;
    void createControls();
    // Places every control and sets the fonts for the current DPI.
    void layout();
    void setIcons();
    void fitLabel(ControlId id);
    // The outer window rectangle for the client area at the current DPI.
    SIZE windowSize() const;
    void centreOnDesktop();
    void onDpiChanged(UINT dpi, const RECT& suggested);

    void click(HWND button);
    void updateTabStop();
    void showContextMenu(LPARAM where);
    bool isOurs(HWND window) const;

    std::unique_ptr<AccessibilityCalls> accessibility_;
    std::unique_ptr<TTape> tape_;
    std::unique_ptr<ui::Session> session_;
    std::unique_ptr<TContextMenu> contextMenu_;
    HWND handle_ = nullptr;
    UINT dpi_ = 96;
    FontHandle formFont_;
    FontHandle displayFont_;
    FontHandle unitFont_;
    IconHandle bigIcon_;
    IconHandle smallIcon_;
    // The control that had the focus when the window was last deactivated.
    HWND lastFocus_ = nullptr;
    // The keypad's tooltips, destroyed with the window.
    HWND keyTips_ = nullptr;
};

} // namespace movrelta::win32
