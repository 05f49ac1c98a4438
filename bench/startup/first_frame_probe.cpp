// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a window program and watches the X display from outside until the program's main window
// is mapped and until its first frame is painted; prints both times from process start.
//
//   first_frame_probe TITLE_PREFIX PROGRAM [ARGS...]
//
// Output, one line: "<pid> <mapped ms> <painted ms>". The program is left running for the caller
// to read its memory and end it. "Painted" means a pixel of the sidebar, white in the built-in
// look, has turned white: before its first paint the new window shows nothing of it.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int POLL_US = 1000;
constexpr double TIMEOUT_MS = 30000.0;
constexpr int SIDEBAR_PROBE_X = 12;
constexpr unsigned long WHITE = 0xffffff;

std::optional<Window> find_mapped_window(Display* display, const std::string& prefix) {
    Window root_return = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::optional<Window> found;
    if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            XWindowAttributes attributes;
            if (std::strncmp(name, prefix.c_str(), prefix.size()) == 0 &&
                XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

bool sidebar_painted(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.height < 4) return false;
    XImage* image = XGetImage(display, window, SIDEBAR_PROBE_X, attributes.height / 2, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    const bool white = (XGetPixel(image, 0, 0) & 0xffffff) == WHITE;
    XDestroyImage(image);
    return white;
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: first_frame_probe TITLE_PREFIX PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_frame_probe: no X display (DISPLAY unset?)\n");
        return 2;
    }
    // X errors for windows that vanish between listing and asking are expected; ignore them.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // The caller reads this probe's output to its end: the program must not hold it open.
        const int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0) {
            dup2(null_fd, STDOUT_FILENO);
            dup2(null_fd, STDERR_FILENO);
            close(null_fd);
        }
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    std::optional<Window> window;
    double mapped_ms = -1.0;
    while (ms_since(start) < TIMEOUT_MS) {
        if (!window) {
            window = find_mapped_window(display, argv[1]);
            if (window) mapped_ms = ms_since(start);
        }
        if (window && sidebar_painted(display, *window)) {
            std::printf("%d %.1f %.1f\n", static_cast<int>(pid), mapped_ms, ms_since(start));
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(POLL_US));
    }
    std::printf("%d %.1f -1\n", static_cast<int>(pid), mapped_ms);
    std::fprintf(stderr, "first_frame_probe: no painted window within %.0f ms\n", TIMEOUT_MS);
    return 1;
}
