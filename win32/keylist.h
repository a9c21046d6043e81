// The key list (F1): every key of the window in a two-column list view,
// with a 閉じる button. Modeless, owned by the main window.
#pragma once

#include "win32/popup.h"

namespace movrelta::win32 {

class TKeyList final : public TPopup {
public:
    // Opens the list, or raises it when it is open.
    void show(HWND owner);

private:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void rescaled() override;
    void destroyed() override;
    void layout();

    FontHandle font_;
    HWND list_ = nullptr;
    HWND close_ = nullptr;
};

} // namespace movrelta::win32
