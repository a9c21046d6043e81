// The Windows clipboard under Wine: held open by another thread (as by
// another program), a read fails with the message the Linux window gives
// when the clipboard's owner does not answer.
#include "win32/clipboard.h"
#include "worktime/errors.h"
#include "worktime/forms.h"
#include "worktime/text.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

HWND messageWindow() {
    return CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                           nullptr);
}

} // namespace

TEST(WindowsClipboard, HeldByAnotherReadsAsTheLinuxWindowSays) {
    enum : int { pending, held, refused };
    std::atomic<int> state{pending};
    std::atomic<bool> done{false};
    std::thread holder([&] {
        HWND window = messageWindow();
        state = OpenClipboard(window) != 0 ? held : refused;
        // Kept open until the read below has failed.
        while (state == held && !done) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        }
        CloseClipboard();
        DestroyWindow(window);
    });
    while (state == pending) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    ASSERT_EQ(state, held) << "the other thread could not open the clipboard";
    HWND reader = messageWindow();
    try {
        movrelta::win32::clipboardText(reader);
        ADD_FAILURE() << "read a clipboard held open";
    } catch (const movrelta::ClipboardError& error) {
        EXPECT_EQ(
            error.message(),
            movrelta::ClipboardError(movrelta::ClipboardError::Reason::unavailable).message());
    } catch (const movrelta::Error& error) {
        ADD_FAILURE() << "another message: " << movrelta::toUtf8(error.message());
    }
    done = true;
    holder.join();
    DestroyWindow(reader);
}
