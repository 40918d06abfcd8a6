// SPDX-License-Identifier: MIT
// Times a program from exec to its first window mapped and painted, from the
// outside, as the X server sees it: the window counts as painted once its
// pixels have stopped changing for a while, and the figure is the moment of
// the last change. Polling the window's image from a separate client catches
// every paint, late layout passes included, without touching the program.
//
//   naksuri_startprobe [--settle MS] [--timeout MS] PROGRAM [ARGS...]
//
// Prints "startup_ms <t> mapped_ms <t> window <id>" and ends the program.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

double nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void sleepMs(double ms)
{
    timespec pause{0, long(ms * 1e6)};
    nanosleep(&pause, nullptr);
}

// A window that vanishes or is not yet viewable makes requests on it fail;
// that is expected while the program starts, so errors only mean "not yet".
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

std::vector<unsigned long> windowProperty(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, property, 0, 4096, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

// The managed top-level window whose _NET_WM_PID is the program's.
Window findWindow(Display* display, pid_t pid)
{
    const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
    const Atom wmPid = XInternAtom(display, "_NET_WM_PID", False);
    for (const unsigned long window :
         windowProperty(display, DefaultRootWindow(display), clientList)) {
        const auto pids = windowProperty(display, Window(window), wmPid);
        if (!pids.empty() && pid_t(pids.front()) == pid)
            return Window(window);
    }
    return None;
}

struct Snapshot
{
    bool valid = false;
    bool blank = true; // one colour only: nothing drawn yet
    std::uint64_t hash = 0;
};

Snapshot snapshot(Display* display, Window window)
{
    Snapshot shot;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return shot;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return shot;
    shot.valid = true;
    std::uint64_t hash = 1469598103934665603ULL;
    const unsigned long first = XGetPixel(image, 0, 0);
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            shot.blank = shot.blank && pixel == first;
            hash = (hash ^ pixel) * 1099511628211ULL;
        }
    }
    shot.hash = hash;
    XDestroyImage(image);
    return shot;
}

void endProgram(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int tries = 0; tries < 200; ++tries) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        sleepMs(10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char* argv[])
{
    double settleMs = 400;
    double timeoutMs = 20000;
    int first = 1;
    for (; first + 1 < argc && std::strncmp(argv[first], "--", 2) == 0; first += 2) {
        if (std::strcmp(argv[first], "--settle") == 0)
            settleMs = std::atof(argv[first + 1]);
        else if (std::strcmp(argv[first], "--timeout") == 0)
            timeoutMs = std::atof(argv[first + 1]);
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--settle MS] [--timeout MS] PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "startprobe: no X display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);

    pid_t pid = 0;
    const double start = nowMs();
    if (const int error =
            posix_spawnp(&pid, argv[first], nullptr, nullptr, argv + first, environ)) {
        std::fprintf(stderr, "startprobe: cannot start %s: %s\n", argv[first],
                     std::strerror(error));
        return 2;
    }

    Window window = None;
    double mapped = -1;
    double lastChange = -1;
    Snapshot last;
    int status = 1;
    while (nowMs() - start < timeoutMs) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "startprobe: %s ended before its window was painted\n",
                         argv[first]);
            pid = 0;
            break;
        }
        if (window == None)
            window = findWindow(display, pid);
        if (window != None) {
            const Snapshot shot = snapshot(display, window);
            const double now = nowMs();
            if (shot.valid && mapped < 0)
                mapped = now;
            if (shot.valid && (!last.valid || shot.hash != last.hash)) {
                last = shot;
                lastChange = now;
            }
            if (last.valid && !last.blank && now - lastChange >= settleMs) {
                std::printf("startup_ms %.2f mapped_ms %.2f window 0x%lx\n", lastChange - start,
                            mapped - start, window);
                status = 0;
                break;
            }
        }
        sleepMs(1);
    }
    if (status != 0 && pid != 0)
        std::fprintf(stderr, "startprobe: no settled window within %.0f ms\n", timeoutMs);
    if (pid != 0)
        endProgram(pid);
    XCloseDisplay(display);
    return status;
}
