// Starts a program on the X display and reports how long it took until its
// first top-level window was mapped, the processor time its threads had used
// by then, and the program's memory (RSS, PSS) once it has settled. Prints
// one line: "map_ms rss_kib pss_kib cpu_ms".
//
// Usage: startup_mapwatch SETTLE_MS PROGRAM [ARGS...]
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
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

// The processor time of all the program's threads so far. Unlike the time
// to map, other work on the machine hardly changes it.
double cpuMs(pid_t pid) {
    double ns = 0;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double onCpu = 0;
        if (schedstat >> onCpu) {
            ns += onCpu;
        }
    }
    return ns / 1e6;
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

    double mapMs = -1;
    double mapCpuMs = -1;
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        std::free(event);
        if (mapped) {
            mapMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            mapCpuMs = cpuMs(child);
            break;
        }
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
    std::printf("%.2f %ld %ld %.2f\n", mapMs, memory.rssKib, memory.pssKib, mapCpuMs);
    return 0;
}
