#include "window/frame.h"

#include "ui/texts.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if defined(MOVRELTA_HAVE_XCB) && QT_CONFIG(xcb)
#define MOVRELTA_X11_FRAME 1
#include <QDeadlineTimer>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <poll.h>
#include <string_view>
#include <xcb/xcb.h>
#endif

namespace movrelta {

#ifdef MOVRELTA_X11_FRAME
namespace {

// A window manager answers within a few milliseconds; one that advertises
// the request and never answers must not hold up the start for long.
constexpr int frameAnswerTimeoutMs = 200;

// A program holding the clipboard answers within milliseconds; one that
// takes longer than this is taken to be stopped or hung.
constexpr int clipboardAnswerTimeoutMs = 1000;

template <class Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Interns NAMES with one round trip to the server.
template <std::size_t N>
std::array<xcb_atom_t, N> internAtoms(xcb_connection_t* connection, const char* const (&names)[N]) {
    std::array<xcb_intern_atom_cookie_t, N> cookies{};
    for (std::size_t i = 0; i < N; ++i) {
        cookies[i] =
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    }
    std::array<xcb_atom_t, N> atoms{};
    for (std::size_t i = 0; i < N; ++i) {
        const ReplyPtr<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection, cookies[i], nullptr), &std::free);
        atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    return atoms;
}

ReplyPtr<xcb_get_property_reply_t> property(xcb_connection_t* connection, xcb_window_t window,
                                            xcb_atom_t name, xcb_atom_t type, uint32_t count) {
    return {xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, window, name, type, 0, count), nullptr),
            &std::free};
}

bool supportedByWindowManager(xcb_connection_t* connection, xcb_window_t root,
                              xcb_atom_t supportedAtom, xcb_atom_t hint) {
    const auto supported = property(connection, root, supportedAtom, XCB_ATOM_ATOM, 4096);
    if (!supported || supported->format != 32) {
        return false;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
    const int count = xcb_get_property_value_length(supported.get()) / 4;
    return std::find(atoms, atoms + count, hint) != atoms + count;
}

std::optional<QMargins> frameExtents(xcb_connection_t* connection, xcb_window_t window,
                                     xcb_atom_t extents) {
    const auto reply = property(connection, window, extents, XCB_ATOM_CARDINAL, 4);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
        return std::nullopt;
    }
    // Left, right, top, bottom.
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                    static_cast<int>(v[3]));
}

// Asks the window manager which frame it will give the unmapped WINDOW
// (_NET_REQUEST_FRAME_EXTENTS) and waits for its answer, in X pixels.
// Without a window manager this costs two round trips to the server and
// no wait.
QMargins requestFrameExtents(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_query_tree_cookie_t treeCookie = xcb_query_tree(connection, window);
    const auto [supported, request, extents] = internAtoms(
        connection, {"_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS"});
    const ReplyPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, treeCookie, nullptr), &std::free);
    if (!tree || request == XCB_ATOM_NONE ||
        !supportedByWindowManager(connection, tree->root, supported, request)) {
        return {};
    }

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(connection, 0, tree->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);

    // Qt's own event reader takes the property notification, so the answer
    // is read back rather than waited for.
    const QDeadlineTimer deadline(frameAnswerTimeoutMs);
    while (true) {
        if (const std::optional<QMargins> margins = frameExtents(connection, window, extents)) {
            return *margins;
        }
        if (deadline.hasExpired()) {
            return {};
        }
        QThread::msleep(1);
    }
}

using ConnectionPtr = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool containsGnome(std::string_view desktop) {
    for (std::size_t at = desktop.find_first_of("Gg"); at != std::string_view::npos;
         at = desktop.find_first_of("Gg", at + 1)) {
        std::string_view rest = desktop.substr(at + 1);
        if (rest.size() >= 4 && (rest[0] | 0x20) == 'n' && (rest[1] | 0x20) == 'o' &&
            (rest[2] | 0x20) == 'm' && (rest[3] | 0x20) == 'e') {
            return true;
        }
    }
    return false;
}

// Whether Qt will open its window on an X display with nothing to fall back
// on, as Qt chooses: the platform named by QT_QPA_PLATFORM, else X11 unless
// the session is a Wayland one (which Qt ignores on GNOME).
bool usesX11() {
    const std::string_view platform = environment("QT_QPA_PLATFORM");
    if (!platform.empty()) {
        return platform == "xcb" || platform.starts_with("xcb:");
    }
    if (environment("XDG_SESSION_TYPE") == "wayland") {
        return containsGnome(environment("XDG_CURRENT_DESKTOP")) ||
               containsGnome(environment("XDG_SESSION_DESKTOP"));
    }
    return true;
}

// Asks the clipboard's owner for the list of forms it offers (TARGETS) on a
// connection of our own, so that neither Qt's event reader nor its own
// waiting stands in the way, and waits for the answer until the deadline.
ClipboardProbe probeX11Clipboard(const char* selectionName) {
    int screenNumber = 0;
    const ConnectionPtr connection(xcb_connect(nullptr, &screenNumber), &xcb_disconnect);
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c) != 0) {
        return ClipboardProbe::ready;
    }
    const auto [clipboard, targets, answer] =
        internAtoms(c, {selectionName, "TARGETS", "MOVRELTA_CLIPBOARD_PROBE"});
    const ReplyPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr),
        &std::free);
    if (!owner) {
        return ClipboardProbe::ready;
    }
    if (owner->owner == XCB_NONE) {
        return ClipboardProbe::empty;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return ClipboardProbe::ready;
    }
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_convert_selection(c, window, clipboard, targets, answer, XCB_CURRENT_TIME);
    xcb_flush(c);

    const QDeadlineTimer deadline(clipboardAnswerTimeoutMs);
    while (true) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const bool notified = (event->response_type & 0x7F) == XCB_SELECTION_NOTIFY;
            std::free(event);
            if (notified) {
                // Any answer, even a refusal, shows the owner is alive: Qt
                // then reads the text in the usual way.
                return ClipboardProbe::ready;
            }
        }
        if (xcb_connection_has_error(c) != 0) {
            return ClipboardProbe::ready;
        }
        const auto left = deadline.remainingTime();
        if (left <= 0) {
            return ClipboardProbe::silent;
        }
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(std::min<qint64>(left, clipboardAnswerTimeoutMs)));
    }
}

} // namespace
#endif

std::optional<std::string> unreachableDisplay() {
#ifdef MOVRELTA_X11_FRAME
    if (!usesX11()) {
        return std::nullopt;
    }
    const std::string display(environment("DISPLAY"));
    const ConnectionPtr connection(
        xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()) != 0) {
        return "movrelta: cannot open display " +
               (display.empty() ? std::string("(DISPLAY is not set)") : display);
    }
#endif
    return std::nullopt;
}

ClipboardProbe probeClipboard(QClipboard::Mode mode) {
#ifdef MOVRELTA_X11_FRAME
    if (QGuiApplication::platformName() == u"xcb") {
        return probeX11Clipboard(mode == QClipboard::Selection ? "PRIMARY" : "CLIPBOARD");
    }
#else
    static_cast<void>(mode);
#endif
    return ClipboardProbe::ready;
}

QMargins expectedFrameMargins(QWidget& window) {
    const WId id = window.winId();
#ifdef MOVRELTA_X11_FRAME
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() == u"xcb" && x11 != nullptr &&
        x11->connection() != nullptr) {
        // The window manager adds the frame only when it maps the window, so
        // the platform cannot know it yet: ask the window manager.
        const QMargins native =
            requestFrameExtents(x11->connection(), static_cast<xcb_window_t>(id));
        const qreal ratio = window.windowHandle()->devicePixelRatio();
        return {qRound(native.left() / ratio), qRound(native.top() / ratio),
                qRound(native.right() / ratio), qRound(native.bottom() / ratio)};
    }
#else
    static_cast<void>(id);
#endif
    return window.windowHandle()->frameMargins();
}

namespace {

bool onWayland() {
    return QGuiApplication::platformName().startsWith(u"wayland");
}

} // namespace

bool canPlaceWindows() {
    return !onWayland();
}

bool canKeepAbove() {
    return !onWayland();
}

QString keepAboveRefused() {
    return QString::fromUtf8(ui::texts::keepAboveRefused.data(),
                             static_cast<qsizetype>(ui::texts::keepAboveRefused.size()));
}

} // namespace movrelta
