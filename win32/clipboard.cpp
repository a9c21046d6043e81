#include "win32/clipboard.h"

#include "ui/texts.h"
#include "win32/wide.h"
#include "worktime/errors.h"
#include "worktime/forms.h"

#include <cstring>

namespace movrelta::win32 {

namespace {

// Open for as long as the object lives. Another program may hold the
// clipboard for a moment, so a few tries are made. Still held: a read
// fails as the Linux window's does when the owner does not answer, a
// write as a write.
class OpenClipboardScope {
public:
    enum class For { reading, writing };

    OpenClipboardScope(HWND owner, For use) {
        for (int attempt = 0; attempt < 10 && !open_; ++attempt) {
            open_ = OpenClipboard(owner) != 0;
            if (!open_) {
                Sleep(10);
            }
        }
        if (!open_ && use == For::reading) {
            throw ClipboardError(ClipboardError::Reason::unavailable);
        }
        if (!open_) {
            throw Error(fromUtf8(ui::texts::clipboardUnwritable));
        }
    }
    ~OpenClipboardScope() { CloseClipboard(); }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;

private:
    bool open_ = false;
};

} // namespace

void setClipboardText(HWND owner, const std::u16string& text) {
    OpenClipboardScope open(owner, OpenClipboardScope::For::writing);
    const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) {
        throw Error(fromUtf8(ui::texts::clipboardUnwritable));
    }
    if (void* target = GlobalLock(memory)) {
        std::memcpy(target, text.c_str(), bytes);
        GlobalUnlock(memory);
    }
    EmptyClipboard();
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
        GlobalFree(memory);
        throw Error(fromUtf8(ui::texts::clipboardUnwritable));
    }
}

std::u16string clipboardText(HWND owner) {
    OpenClipboardScope open(owner, OpenClipboardScope::For::reading);
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data == nullptr) {
        return {};
    }
    std::u16string text;
    if (const auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
        // Never past the block, whatever it holds.
        const std::size_t most = GlobalSize(data) / sizeof(char16_t);
        std::size_t length = 0;
        while (length < most && chars[length] != u'\0') {
            ++length;
        }
        text.assign(chars, length);
        GlobalUnlock(data);
    }
    return text;
}

} // namespace movrelta::win32
