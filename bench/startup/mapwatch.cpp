// Starts a program on the X display and reports how long it took until its
// first top-level window was mapped and until the program first drew into it
// (the X server's DAMAGE extension reports the drawing), the processor time
// its threads had used by each of these, and the program's memory (RSS, PSS)
// once it has settled. Prints one line:
// "map_ms rss_kib pss_kib map_cpu_ms paint_ms paint_cpu_ms".
//
// Usage: startup_mapwatch SETTLE_MS PROGRAM [ARGS...]
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace {

struct Memory {
    long rssKib = -1;
    long pssKib = -1;
};

Memory readMemory(pid_t pid) {
    Memory memory;
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long value = 0;
    std::string unit;
    while (rollup >> key) {
        if (key == "Rss:" && rollup >> value >> unit) {
            memory.rssKib = value;
        } else if (key == "Pss:" && rollup >> value >> unit) {
            memory.pssKib = value;
        }
    }
    return memory;
}

// The processor time of the whole program so far: every thread, also those
// that have ended (the process's CPU clock counts them; the threads listed
// in /proc would not). Unlike the time to map, other work on the machine
// hardly changes it.
double cpuMs(pid_t pid) {
    clockid_t clock{};
    timespec used{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &used) != 0) {
        return -1;
    }
    return static_cast<double>(used.tv_sec) * 1e3 + static_cast<double>(used.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SETTLE_MS PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const long settleMs = std::strtol(argv[1], nullptr, 10);

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "mapwatch: cannot open the display\n");
        return 1;
    }
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
    if (damage == nullptr || damage->present == 0) {
        std::fprintf(stderr, "mapwatch: the X server has no DAMAGE extension\n");
        return 1;
    }
    std::free(xcb_damage_query_version_reply(
        connection,
        xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t cookie =
        xcb_change_window_attributes_checked(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_request_check(connection, cookie));

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::perror("mapwatch: exec");
        _exit(127);
    }
    const auto sinceStart = [&start] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };

    // Every top-level window the program creates is watched for drawing
    // from its creation on; the first drawing into the window that is mapped
    // first is its first paint. (Qt gives its windows no background, so the
    // X server draws nothing into them itself.)
    double mapMs = -1;
    double mapCpuMs = -1;
    double paintMs = -1;
    double paintCpuMs = -1;
    xcb_window_t mapped = XCB_NONE;
    std::vector<std::pair<xcb_window_t, double>> drawn;
    while (paintMs < 0) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (event == nullptr) {
            if (xcb_connection_has_error(connection) != 0) {
                break;
            }
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                std::fprintf(stderr, "mapwatch: the program ended before it painted\n");
                return 1;
            }
            pollfd ready{xcb_get_file_descriptor(connection), POLLIN, 0};
            poll(&ready, 1, 50);
            continue;
        }
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (created->parent == screen->root) {
                xcb_damage_create(connection, xcb_generate_id(connection), created->window,
                                  XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(connection);
            }
        } else if (type == XCB_MAP_NOTIFY && mapped == XCB_NONE) {
            mapped = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
            mapMs = sinceStart();
            mapCpuMs = cpuMs(child);
        } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            drawn.emplace_back(notify->drawable, sinceStart());
            if (mapped != XCB_NONE) {
                // Drawn before it was mapped, or now.
                for (const auto& [window, ms] : drawn) {
                    if (window == mapped) {
                        paintMs = std::max(ms, mapMs);
                        paintCpuMs = cpuMs(child);
                        break;
                    }
                }
            }
        }
        std::free(event);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    const Memory memory = readMemory(child);
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    xcb_disconnect(connection);

    if (mapMs < 0) {
        std::fprintf(stderr, "mapwatch: no window was mapped\n");
        return 1;
    }
    std::printf("%.2f %ld %ld %.2f %.2f %.2f\n", mapMs, memory.rssKib, memory.pssKib, mapCpuMs,
                paintMs, paintCpuMs);
    return 0;
}
