// winprobe: looks at another program's windows from inside the same Wine
// prefix, for the window's end-to-end test and the start-up benchmark.
//
// Each request is one JSON array of strings, the reply one line of JSON on
// standard output (UTF-8). Given on the command line, one request is
// answered; with no arguments, requests are read line by line from standard
// input until it ends, so a test starts one Wine process for many looks.
//
//   ["windows"]                    visible top-level windows
//   ["dump", TITLE_PREFIX]         the first visible top-level window whose
//                                  caption starts so: its state, client
//                                  area, controls and owned message box
//   ["dump-hwnd", HWND]            the same for one window given by handle
//   ["list", HWND]                 the rows of a list view, all columns
//   ["clip-get"]                   the clipboard's Unicode text, or null
//   ["clip-set", TEXT]             puts TEXT on the clipboard
//   ["clip-clear"]                 empties the clipboard: no text at all
//   ["glyphs", FACE, HEIGHT, TEXT] the font chosen for FACE at HEIGHT (a
//                                  LOGFONT height), and whether each
//                                  character of TEXT is drawn as a glyph of
//                                  its own or as the missing-glyph box
//   ["seen", HWND, ID, FACE, HEIGHT, TEXT]
//                                  whether TEXT drawn so is seen, pixel for
//                                  pixel, inside the control on the screen
//   ["capture", HWND, ID, PATH]    the control as the screen shows it, as
//                                  a binary PPM file
//   ["move", HWND, X, Y]           moves the window's frame to X, Y
//   ["close", HWND]                posts WM_CLOSE
//   ["menu-mode", HWND]            whether the thread of HWND runs a menu's
//                                  loop, which takes the keyboard from then
//                                  on (a menu can be visible before)
//   ["screen-reader", 0|1]         sets the system's screen-reader flag, as
//                                  a screen reader does while it runs
//   ["watch-events", HWND]         from now on, collects the description
//                                  changes (MSAA) raised in HWND's process
//   ["events"]                     those collected so far (after 300 ms of
//                                  message pumping): the control's ID and
//                                  the description read back, or null
//   ["lock", PATH]                 holds an exclusive lock on the file PATH
//                                  (made when missing), as another window
//                                  holding the tape's lock does
//   ["unlock"]                     lets that lock go
//   ["startup", EXE, ARGS...]      starts EXE and measures the time until
//                                  its first window is visible and it waits
//                                  for input (ms; visible_ms: until
//                                  visible only); ends it again
#include "win32/controls.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// The common controls' and MSAA's declarations need those of windows.h first.
#include <commctrl.h>
#include <oleacc.h>

namespace {

// ---- text -------------------------------------------------------------

std::wstring wide(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

// A JSON string with every character outside printable ASCII escaped, so the
// reply is plain ASCII whatever the console does with other bytes.
std::string quote(const std::wstring& text) {
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const wchar_t c : text) {
        const auto unit = static_cast<unsigned>(c);
        if (c == L'"' || c == L'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (unit >= 0x20 && unit < 0x7f) {
            out += static_cast<char>(c);
        } else {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) {
                out += hex[(unit >> shift) & 0xf];
            }
        }
    }
    return out + "\"";
}

std::string boolean(bool value) {
    return value ? "true" : "false";
}

std::string number(long long value) {
    return std::to_string(value);
}

std::string handle(HWND hwnd) {
    return number(static_cast<long long>(reinterpret_cast<std::intptr_t>(hwnd)));
}

HWND toHandle(const std::wstring& text) {
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(std::stoll(text)));
}

// One JSON array of strings; \uXXXX escapes give UTF-16 units as they are.
bool parseRequest(const std::wstring& line, std::vector<std::wstring>& out) {
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < line.size() && (line[i] == L' ' || line[i] == L'\t' || line[i] == L'\r')) {
            ++i;
        }
    };
    skipBlanks();
    if (i >= line.size() || line[i++] != L'[') {
        return false;
    }
    skipBlanks();
    if (i < line.size() && line[i] == L']') {
        return true;
    }
    for (;;) {
        skipBlanks();
        if (i >= line.size() || line[i++] != L'"') {
            return false;
        }
        std::wstring value;
        for (;;) {
            if (i >= line.size()) {
                return false;
            }
            const wchar_t c = line[i++];
            if (c == L'"') {
                break;
            }
            if (c != L'\\') {
                value += c;
                continue;
            }
            if (i >= line.size()) {
                return false;
            }
            const wchar_t e = line[i++];
            switch (e) {
            case L'n':
                value += L'\n';
                break;
            case L't':
                value += L'\t';
                break;
            case L'r':
                value += L'\r';
                break;
            case L'b':
                value += L'\b';
                break;
            case L'f':
                value += L'\f';
                break;
            case L'u': {
                if (i + 4 > line.size()) {
                    return false;
                }
                value += static_cast<wchar_t>(std::stoul(line.substr(i, 4), nullptr, 16));
                i += 4;
                break;
            }
            default:
                value += e;
            }
        }
        out.push_back(value);
        skipBlanks();
        if (i < line.size() && line[i] == L',') {
            ++i;
            continue;
        }
        return i < line.size() && line[i] == L']';
    }
}

// ---- pixels ---------------------------------------------------------------

// One character drawn black on white in FONT: the pixels, and whether any
// ink was put down.
struct Drawn {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    bool ink = false;
};

// A 32-bit top-down bitmap selected into a memory DC of its own: what the
// text, the screen and an icon are drawn into before their pixels are read.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    std::uint32_t* pixels() const { return static_cast<std::uint32_t*>(bits_); }
    std::size_t count() const {
        return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    }
    // The pixels once every drawing call has reached the bitmap.
    std::vector<std::uint32_t> read() const {
        GdiFlush();
        return {pixels(), pixels() + count()};
    }

private:
    int width_;
    int height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    void* bits_ = nullptr;
};

Drawn draw(HFONT font, const std::wstring& text) {
    SIZE size{};
    {
        HDC screen = GetDC(nullptr);
        HGDIOBJ old = SelectObject(screen, font);
        GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);
    }
    Drawn out;
    out.width = size.cx > 0 ? size.cx : 1;
    out.height = size.cy > 0 ? size.cy : 1;
    Canvas canvas(out.width, out.height);
    HGDIOBJ oldFont = SelectObject(canvas.dc(), font);
    RECT all{0, 0, out.width, out.height};
    FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(canvas.dc(), RGB(0, 0, 0));
    SetBkMode(canvas.dc(), TRANSPARENT);
    TextOutW(canvas.dc(), 0, 0, text.c_str(), static_cast<int>(text.size()));
    out.pixels = canvas.read();
    SelectObject(canvas.dc(), oldFont);
    for (const std::uint32_t pixel : out.pixels) {
        out.ink = out.ink || (pixel & 0xffffffu) != 0xffffffu;
    }
    return out;
}

// The control's pixels as shown on the screen. Another process's window
// surface is not ours to read, so they come from the screen itself.
Drawn capture(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    Drawn out;
    out.width = r.right > r.left ? r.right - r.left : 1;
    out.height = r.bottom > r.top ? r.bottom - r.top : 1;
    Canvas canvas(out.width, out.height);
    HDC screen = GetDC(nullptr);
    BitBlt(canvas.dc(), 0, 0, out.width, out.height, screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    out.pixels = canvas.read();
    return out;
}

// ICON drawn at its own size over the background of SHOT (its top left pixel).
Drawn drawIcon(HICON icon, const Drawn& shot) {
    Drawn out;
    out.width = shot.width;
    out.height = shot.height;
    Canvas canvas(out.width, out.height);
    std::fill(canvas.pixels(), canvas.pixels() + canvas.count(),
              shot.pixels.empty() ? 0u : shot.pixels.front());
    DrawIconEx(canvas.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
    out.pixels = canvas.read();
    return out;
}

// ---- windows ----------------------------------------------------------

std::wstring className(HWND hwnd) {
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    return name;
}

// WM_GETTEXT crosses the process boundary (the system copies the text).
std::wstring textOf(HWND hwnd) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) {
        return {};
    }
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 2000, &copied);
    text.resize(copied);
    return text;
}

std::string rectangle(const RECT& r) {
    return "[" + number(r.left) + "," + number(r.top) + "," + number(r.right - r.left) + "," +
           number(r.bottom - r.top) + "]";
}

// A window's rectangle in the client coordinates of PARENT.
RECT placeIn(HWND hwnd, HWND parent) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

struct GuiState {
    HWND focus = nullptr;
    HWND active = nullptr;
};

GuiState guiState(HWND hwnd) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GuiState state;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info)) {
        state.focus = info.hwndFocus;
        state.active = info.hwndActive;
    }
    return state;
}

// The name a control of the calculator window has in its layout, by ID.
std::string nameOf(HWND parent, int id) {
    if (className(parent) != movrelta::win32::formClassName) {
        return "null";
    }
    for (const auto& control : movrelta::ui::formControls) {
        if (control.id == id) {
            return quote(wide(std::string(control.name)));
        }
    }
    return "null";
}

std::string controlsOf(HWND parent, HWND focus) {
    std::string out = "[";
    bool first = true;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
        const std::wstring kind = className(child);
        std::string checked = "null";
        if (_wcsicmp(kind.c_str(), L"Button") == 0) {
            const DWORD type = style & BS_TYPEMASK;
            if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON || type == BS_CHECKBOX ||
                type == BS_AUTOCHECKBOX) {
                DWORD_PTR state = 0;
                SendMessageTimeoutW(child, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
                checked = boolean(state == BST_CHECKED);
            }
        }
        out += first ? "" : ",";
        first = false;
        out += "{\"hwnd\":" + handle(child) + ",\"class\":" + quote(kind) +
               ",\"id\":" + number(GetDlgCtrlID(child)) +
               ",\"name\":" + nameOf(parent, GetDlgCtrlID(child)) +
               ",\"text\":" + quote(textOf(child)) +
               ",\"rect\":" + rectangle(placeIn(child, parent)) +
               ",\"focused\":" + boolean(child == focus || IsChild(child, focus)) +
               ",\"enabled\":" + boolean(IsWindowEnabled(child)) +
               ",\"visible\":" + boolean(IsWindowVisible(child)) + ",\"checked\":" + checked +
               ",\"style\":" + number(style) + "}";
    }
    return out + "]";
}

// Which standard icon an icon control shows, told by its pixels (the other
// process's icon handle is not ours): each one drawn over the control's
// background, the closest kept when it matches nearly every pixel.
std::string iconShown(HWND control) {
    const Drawn shot = capture(control);
    static const struct {
        WORD id;
        const char* name;
    } standard[] = {
        {32513, "error"}, {32515, "warning"}, {32516, "information"}, {32514, "question"}};
    std::string best = "other";
    std::size_t fewest = shot.pixels.size() / 10 + 1;
    for (const auto& candidate : standard) {
        const Drawn drawn = drawIcon(LoadIconW(nullptr, MAKEINTRESOURCEW(candidate.id)), shot);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < shot.pixels.size(); ++i) {
            if ((drawn.pixels[i] & 0xffffffu) != (shot.pixels[i] & 0xffffffu)) {
                ++differ;
            }
        }
        if (differ < fewest) {
            fewest = differ;
            best = candidate.name;
        }
    }
    return "\"" + best + "\"";
}

// A message box (dialog class #32770) owned by OWNER, or null.
std::string messageBoxOf(HWND owner) {
    struct Search {
        HWND owner;
        HWND found;
    } search{owner, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (IsWindowVisible(hwnd) && GetWindow(hwnd, GW_OWNER) == s->owner &&
                className(hwnd) == L"#32770") {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    HWND box = search.found;
    if (box == nullptr) {
        return "null";
    }
    std::wstring message;
    std::string icon = "null";
    std::string buttons = "[";
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        const std::wstring kind = className(child);
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
        if (_wcsicmp(kind.c_str(), L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
            icon = iconShown(child);
        } else if (_wcsicmp(kind.c_str(), L"Static") == 0 && IsWindowVisible(child)) {
            message = textOf(child);
        } else if (_wcsicmp(kind.c_str(), L"Button") == 0 && IsWindowVisible(child)) {
            buttons += (buttons.size() > 1 ? "," : "") + quote(textOf(child));
        }
    }
    return "{\"hwnd\":" + handle(box) + ",\"title\":" + quote(textOf(box)) +
           ",\"text\":" + quote(message) + ",\"icon\":" + icon + ",\"buttons\":" + buttons +
           "],\"enabled\":" + boolean(IsWindowEnabled(box)) + "}";
}

std::string dumpWindow(HWND hwnd) {
    if (hwnd == nullptr || !IsWindow(hwnd)) {
        return "{\"found\":false}";
    }
    RECT frame{};
    GetWindowRect(hwnd, &frame);
    RECT client{};
    GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    const GuiState state = guiState(hwnd);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return "{\"found\":true,\"hwnd\":" + handle(hwnd) + ",\"pid\":" + number(pid) +
           ",\"class\":" + quote(className(hwnd)) + ",\"title\":" + quote(textOf(hwnd)) +
           ",\"enabled\":" + boolean(IsWindowEnabled(hwnd)) +
           ",\"visible\":" + boolean(IsWindowVisible(hwnd)) +
           ",\"iconic\":" + boolean(IsIconic(hwnd)) + ",\"zoomed\":" + boolean(IsZoomed(hwnd)) +
           ",\"active\":" + boolean(state.active == hwnd) +
           ",\"style\":" + number(GetWindowLongPtrW(hwnd, GWL_STYLE)) +
           ",\"exstyle\":" + number(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)) +
           ",\"frame\":" + rectangle(frame) + ",\"client\":[" + number(client.right) + "," +
           number(client.bottom) + "],\"origin\":[" + number(origin.x) + "," + number(origin.y) +
           "],\"dpi\":" + number(dpi) + ",\"desktop\":[" +
           number(GetSystemMetrics(SM_XVIRTUALSCREEN)) + "," +
           number(GetSystemMetrics(SM_YVIRTUALSCREEN)) + "," +
           number(GetSystemMetrics(SM_CXVIRTUALSCREEN)) + "," +
           number(GetSystemMetrics(SM_CYVIRTUALSCREEN)) +
           "],\"controls\":" + controlsOf(hwnd, state.focus) + ",\"box\":" + messageBoxOf(hwnd) +
           "}";
}

HWND findWindow(const std::wstring& prefix) {
    struct Search {
        const std::wstring* prefix;
        HWND found;
    } search{&prefix, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (IsWindowVisible(hwnd) && GetWindow(hwnd, GW_OWNER) == nullptr &&
                textOf(hwnd).rfind(*s->prefix, 0) == 0) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string windows() {
    std::string out = "[";
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            if (!IsWindowVisible(hwnd)) {
                return TRUE;
            }
            auto& list = *reinterpret_cast<std::string*>(data);
            RECT r{};
            GetWindowRect(hwnd, &r);
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            list += (list.size() > 1 ? "," : "");
            list += "{\"hwnd\":" + handle(hwnd) + ",\"pid\":" + number(pid) +
                    ",\"class\":" + quote(className(hwnd)) + ",\"title\":" + quote(textOf(hwnd)) +
                    ",\"owner\":" + handle(GetWindow(hwnd, GW_OWNER)) +
                    ",\"enabled\":" + boolean(IsWindowEnabled(hwnd)) +
                    ",\"frame\":" + rectangle(r) + "}";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return out + "]";
}

// ---- list views (their texts live in the other process's memory) --------

std::string listRows(HWND list) {
    if (list == nullptr || !IsWindow(list)) {
        return "{\"error\":\"no such control\"}";
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(list, &pid);
    HANDLE process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process == nullptr) {
        return "{\"error\":\"cannot open the process\"}";
    }
    constexpr SIZE_T textUnits = 1024;
    void* remote = VirtualAllocEx(process, nullptr, sizeof(LVITEMW) + textUnits * sizeof(wchar_t),
                                  MEM_COMMIT, PAGE_READWRITE);
    auto* remoteText = reinterpret_cast<wchar_t*>(static_cast<char*>(remote) + sizeof(LVITEMW));
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    const auto columns =
        header != nullptr ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
    const auto rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    std::string out = "{\"rows\":[";
    for (int row = 0; row < rows; ++row) {
        out += row > 0 ? ",[" : "[";
        for (int column = 0; column < (columns > 0 ? columns : 1); ++column) {
            LVITEMW item{};
            item.iSubItem = column;
            item.pszText = remoteText;
            item.cchTextMax = static_cast<int>(textUnits);
            WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
            const auto length = static_cast<std::size_t>(
                SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                             reinterpret_cast<LPARAM>(remote)));
            std::wstring text(length < textUnits ? length : textUnits - 1, L'\0');
            ReadProcessMemory(process, remoteText, text.data(), text.size() * sizeof(wchar_t),
                              nullptr);
            out += (column > 0 ? "," : "") + quote(text);
        }
        out += "]";
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return out + "],\"columns\":" + number(columns) + "}";
}

// ---- clipboard ----------------------------------------------------------

bool openClipboard() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (OpenClipboard(nullptr)) {
            return true;
        }
        Sleep(20);
    }
    return false;
}

// The file whose lock this inspector holds, as another process would.
HANDLE heldLock = INVALID_HANDLE_VALUE;

std::string unlockFile() {
    if (heldLock == INVALID_HANDLE_VALUE) {
        return "{\"ok\":false}";
    }
    CloseHandle(heldLock); // the lock goes with the handle
    heldLock = INVALID_HANDLE_VALUE;
    return "{\"ok\":true}";
}

std::string lockFile(const std::wstring& path) {
    unlockFile();
    heldLock = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED at{};
    const bool held = heldLock != INVALID_HANDLE_VALUE &&
                      LockFileEx(heldLock, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                                 1, 0, &at) != 0;
    if (!held) {
        unlockFile();
    }
    return "{\"ok\":" + boolean(held) + "}";
}

std::string clipboardText() {
    if (!openClipboard()) {
        return "{\"error\":\"clipboard busy\"}";
    }
    std::string out = "{\"text\":null}";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            out = "{\"text\":" + quote(text) + "}";
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return out;
}

std::string setClipboardText(const std::wstring& text) {
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* copy = static_cast<wchar_t*>(GlobalLock(data));
    text.copy(copy, text.size());
    copy[text.size()] = L'\0';
    GlobalUnlock(data);
    if (!openClipboard()) {
        GlobalFree(data);
        return "{\"error\":\"clipboard busy\"}";
    }
    EmptyClipboard();
    const bool done = SetClipboardData(CF_UNICODETEXT, data) != nullptr;
    CloseClipboard();
    if (!done) {
        GlobalFree(data);
    }
    return "{\"ok\":" + boolean(done) + "}";
}

std::string clearClipboard() {
    if (!openClipboard()) {
        return "{\"error\":\"clipboard busy\"}";
    }
    const bool done = EmptyClipboard() != 0;
    CloseClipboard();
    return "{\"ok\":" + boolean(done) + "}";
}

// ---- glyphs, continued ---------------------------------------------------

// Whether the ink of GLYPH (its dark pixels, as a pattern) appears somewhere
// in SHOT: the same pixels dark, the glyph's light pixels light.
bool appearsIn(const Drawn& glyph, const Drawn& shot) {
    auto dark = [](std::uint32_t pixel) {
        const unsigned r = (pixel >> 16) & 0xff;
        const unsigned g = (pixel >> 8) & 0xff;
        const unsigned b = pixel & 0xff;
        return r + g + b < 3 * 128;
    };
    // The glyph's inked box only: the control's background is not white.
    int left = glyph.width;
    int top = glyph.height;
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            if (dark(glyph.pixels[static_cast<std::size_t>(y * glyph.width + x)])) {
                left = x < left ? x : left;
                right = x > right ? x : right;
                top = y < top ? y : top;
                bottom = y > bottom ? y : bottom;
            }
        }
    }
    if (right < 0) {
        return false;
    }
    const int w = right - left + 1;
    const int h = bottom - top + 1;
    for (int oy = 0; oy + h <= shot.height; ++oy) {
        for (int ox = 0; ox + w <= shot.width; ++ox) {
            bool same = true;
            for (int y = 0; y < h && same; ++y) {
                for (int x = 0; x < w && same; ++x) {
                    same =
                        dark(glyph.pixels[static_cast<std::size_t>((top + y) * glyph.width + left +
                                                                   x)]) ==
                        dark(shot.pixels[static_cast<std::size_t>((oy + y) * shot.width + ox + x)]);
                }
            }
            if (same) {
                return true;
            }
        }
    }
    return false;
}

HFONT makeFont(const std::wstring& face, int height) {
    LOGFONTW logical{};
    logical.lfHeight = height;
    logical.lfCharSet = DEFAULT_CHARSET;
    face.copy(logical.lfFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&logical);
}

// The font the mapper gives for FACE and HEIGHT (as a window asks for it),
// and whether each character of TEXT comes out as a glyph of its own rather
// than the missing-glyph box.
std::string glyphs(const std::wstring& face, int height, const std::wstring& text) {
    HFONT font = makeFont(face, height);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t chosen[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, chosen);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    DeleteDC(dc);
    // A private-use character no font here has: the font's missing glyph.
    const Drawn missing = draw(font, std::wstring(1, static_cast<wchar_t>(0xE0FF)));
    std::vector<Drawn> drawn;
    std::string each = "[";
    bool distinct = true;
    for (const wchar_t c : text) {
        drawn.push_back(draw(font, std::wstring(1, c)));
        const Drawn& d = drawn.back();
        const bool box = d.pixels == missing.pixels;
        each += (each.size() > 1 ? "," : "") + std::string("{\"char\":") +
                quote(std::wstring(1, c)) + ",\"width\":" + number(d.width) +
                ",\"ink\":" + boolean(d.ink) + ",\"box\":" + boolean(box) + "}";
        distinct = distinct && d.ink && !box;
        for (std::size_t k = 0; k + 1 < drawn.size(); ++k) {
            distinct = distinct && drawn[k].pixels != d.pixels;
        }
    }
    DeleteObject(font);
    // tmPitchAndFamily's TMPF_FIXED_PITCH bit is set for proportional fonts.
    return "{\"chosen\":" + quote(chosen) + ",\"cell\":" + number(metrics.tmHeight) +
           ",\"fixed_pitch\":" + boolean((metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0) +
           ",\"chars\":" + each + "],\"distinct\":" + boolean(distinct) + "}";
}

// Whether TEXT drawn in FACE at HEIGHT is seen, pixel for pixel, inside the
// control as the screen shows it: the control draws in that very font.
std::string seen(HWND parent, int id, const std::wstring& face, int height,
                 const std::wstring& text) {
    HWND control = GetDlgItem(parent, id);
    if (control == nullptr) {
        return "{\"error\":\"no such control\"}";
    }
    HFONT font = makeFont(face, height);
    const bool found = appearsIn(draw(font, text), capture(control));
    DeleteObject(font);
    return "{\"seen\":" + boolean(found) + "}";
}

// The control as the screen shows it, as a binary PPM file at PATH.
std::string saveCapture(HWND parent, int id, const std::wstring& path) {
    HWND control = GetDlgItem(parent, id);
    if (control == nullptr) {
        return "{\"error\":\"no such control\"}";
    }
    const Drawn shot = capture(control);
    std::string bytes = "P6\n" + number(shot.width) + " " + number(shot.height) + "\n255\n";
    for (const std::uint32_t pixel : shot.pixels) {
        bytes += static_cast<char>((pixel >> 16) & 0xff);
        bytes += static_cast<char>((pixel >> 8) & 0xff);
        bytes += static_cast<char>(pixel & 0xff);
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool done =
        file != INVALID_HANDLE_VALUE &&
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    return "{\"ok\":" + boolean(done) + "}";
}

// ---- start-up time ----------------------------------------------------------

std::string startup(const std::vector<std::wstring>& request) {
    std::wstring commandLine;
    for (std::size_t i = 1; i < request.size(); ++i) {
        commandLine += (i > 1 ? L" \"" : L"\"") + request[i] + L"\"";
    }
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    LARGE_INTEGER frequency{};
    LARGE_INTEGER begin{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &start, &process)) {
        return "{\"error\":\"cannot start " + std::to_string(GetLastError()) + "\"}";
    }
    struct Search {
        DWORD pid;
        bool shown;
    } search{process.dwProcessId, false};
    const DWORD deadline = GetTickCount() + 30000;
    while (!search.shown && GetTickCount() < deadline) {
        EnumWindows(
            [](HWND hwnd, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                DWORD pid = 0;
                GetWindowThreadProcessId(hwnd, &pid);
                s->shown = pid == s->pid && IsWindowVisible(hwnd);
                return s->shown ? FALSE : TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (!search.shown) {
            Sleep(1);
        }
    }
    LARGE_INTEGER shown{};
    QueryPerformanceCounter(&shown);
    // Shown, painted and ready: the program waits for the user's input.
    WaitForInputIdle(process.hProcess, 10000);
    LARGE_INTEGER end{};
    QueryPerformanceCounter(&end);
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    auto ms = [&](const LARGE_INTEGER& at) {
        return std::to_string(static_cast<double>(at.QuadPart - begin.QuadPart) * 1000.0 /
                              static_cast<double>(frequency.QuadPart));
    };
    return "{\"shown\":" + boolean(search.shown) + ",\"visible_ms\":" + ms(shown) +
           ",\"ms\":" + ms(end) + "}";
}

// ---- requests ---------------------------------------------------------------

// ---- accessibility events -----------------------------------------------

std::vector<std::string> collectedEvents;

void CALLBACK onDescriptionChange(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD,
                                  DWORD) {
    std::string description = "null";
    IAccessible* accessible = nullptr;
    VARIANT item;
    VariantInit(&item);
    if (SUCCEEDED(AccessibleObjectFromEvent(hwnd, static_cast<DWORD>(object),
                                            static_cast<DWORD>(child), &accessible, &item)) &&
        accessible != nullptr) {
        BSTR text = nullptr;
        if (accessible->get_accDescription(item, &text) == S_OK && text != nullptr) {
            description = quote(text);
            SysFreeString(text);
        }
        accessible->Release();
    }
    VariantClear(&item);
    collectedEvents.push_back("{\"id\":" + number(GetDlgCtrlID(hwnd)) +
                              ",\"description\":" + description + "}");
}

std::string watchEvents(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const HWINEVENTHOOK hook =
        SetWinEventHook(EVENT_OBJECT_DESCRIPTIONCHANGE, EVENT_OBJECT_DESCRIPTIONCHANGE, nullptr,
                        onDescriptionChange, pid, 0, WINEVENT_OUTOFCONTEXT);
    return "{\"ok\":" + boolean(hook != nullptr) + "}";
}

std::string events() {
    // Out-of-context events arrive as messages of this thread.
    const ULONGLONG end = GetTickCount64() + 300;
    while (GetTickCount64() < end) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
    std::string out = "[";
    for (std::size_t i = 0; i < collectedEvents.size(); ++i) {
        out += (i == 0 ? "" : ",") + collectedEvents[i];
    }
    collectedEvents.clear();
    return out + "]";
}

std::string menuMode(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    const bool known = thread != 0 && GetGUIThreadInfo(thread, &info) != FALSE;
    const bool inMenu = known && ((info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE)) != 0 ||
                                  info.hwndMenuOwner != nullptr);
    return "{\"menu\":" + boolean(inMenu) + "}";
}

std::string setScreenReader(bool on) {
    return "{\"ok\":" +
           boolean(SystemParametersInfoW(SPI_SETSCREENREADER, on ? TRUE : FALSE, nullptr,
                                         SPIF_SENDCHANGE) != FALSE) +
           "}";
}

std::string answer(const std::vector<std::wstring>& request) {
    if (request.empty()) {
        return "{\"error\":\"empty request\"}";
    }
    const std::wstring& what = request[0];
    const std::size_t n = request.size();
    try {
        if (what == L"windows") {
            return windows();
        }
        if (what == L"dump" && n == 2) {
            return dumpWindow(findWindow(request[1]));
        }
        if (what == L"dump-hwnd" && n == 2) {
            return dumpWindow(toHandle(request[1]));
        }
        if (what == L"list" && n == 2) {
            return listRows(toHandle(request[1]));
        }
        if (what == L"clip-get" && n == 1) {
            return clipboardText();
        }
        if (what == L"clip-clear" && n == 1) {
            return clearClipboard();
        }
        if (what == L"clip-set" && n == 2) {
            return setClipboardText(request[1]);
        }
        if (what == L"glyphs" && n == 4) {
            return glyphs(request[1], std::stoi(request[2]), request[3]);
        }
        if (what == L"seen" && n == 6) {
            return seen(toHandle(request[1]), std::stoi(request[2]), request[3],
                        std::stoi(request[4]), request[5]);
        }
        if (what == L"capture" && n == 4) {
            return saveCapture(toHandle(request[1]), std::stoi(request[2]), request[3]);
        }
        if (what == L"move" && n == 4) {
            return "{\"ok\":" +
                   boolean(SetWindowPos(toHandle(request[1]), nullptr, std::stoi(request[2]),
                                        std::stoi(request[3]), 0, 0,
                                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE) +
                   "}";
        }
        if (what == L"close" && n == 2) {
            return "{\"ok\":" + boolean(PostMessageW(toHandle(request[1]), WM_CLOSE, 0, 0)) + "}";
        }
        if (what == L"menu-mode" && n == 2) {
            return menuMode(toHandle(request[1]));
        }
        if (what == L"screen-reader" && n == 2) {
            return setScreenReader(request[1] == L"1");
        }
        if (what == L"watch-events" && n == 2) {
            return watchEvents(toHandle(request[1]));
        }
        if (what == L"events" && n == 1) {
            return events();
        }
        if (what == L"lock" && n == 2) {
            return lockFile(request[1]);
        }
        if (what == L"unlock" && n == 1) {
            return unlockFile();
        }
        if (what == L"startup" && n >= 2) {
            return startup(request);
        }
    } catch (const std::exception&) {
        return "{\"error\":\"bad argument\"}";
    }
    return "{\"error\":" + quote(L"unknown request " + what) + "}";
}

void reply(const std::string& line) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const std::string bytes = line + "\n";
    DWORD written = 0;
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

bool readLine(std::string& line) {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    line.clear();
    char c = 0;
    DWORD got = 0;
    while (ReadFile(in, &c, 1, &got, nullptr) && got == 1) {
        if (c == '\n') {
            return true;
        }
        line += c;
    }
    return !line.empty();
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // Rectangles and pixels as they are on the screen, unscaled, whatever
    // the DPI.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    if (argc > 1) {
        reply(answer(std::vector<std::wstring>(argv + 1, argv + argc)));
        return 0;
    }
    std::string line;
    while (readLine(line)) {
        std::vector<std::wstring> request;
        reply(parseRequest(wide(line), request) ? answer(request)
                                                : std::string("{\"error\":\"not a request\"}"));
    }
    return 0;
}
