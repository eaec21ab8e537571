// Start-up timing helper for startup_bench, run inside an X session (xvfb-run):
//   startup_watch TITLE SETTLE_MS PROGRAM [ARGS...]
// Starts PROGRAM and waits until a top-level window whose title is TITLE is mapped; prints the milliseconds
// from the start to that moment, then, SETTLE_MS later, the number of web-engine helper processes that
// PROGRAM has started, and ends PROGRAM. Watching the X server from outside measures the programs as they
// are, without any timing code inside them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string WindowTitle(Display* display, Window window) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        title.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
        if (!title.empty()) return title;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// Helper processes of the browser engine are named QtWebEngineProcess (the kernel keeps 15 characters).
int EngineProcessesOf(pid_t parent) {
    int count = 0;
    DIR* proc = opendir("/proc");
    if (!proc) return -1;
    while (const dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 > line.size()) continue;
        const std::string name = line.substr(open + 1, close - open - 1);
        const long ppid = std::strtol(line.c_str() + close + 4, nullptr, 10);
        if (ppid == parent && name.rfind("QtWebEngineProc", 0) == 0) ++count;
    }
    closedir(proc);
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "usage: startup_watch TITLE SETTLE_MS PROGRAM [ARGS...]\n");
        return 2;
    }
    const std::string wanted = argv[1];
    const int settleMs = std::atoi(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup_watch: no X display\n");
        return 1;
    }
    // Every window created on the root, and every map of one, is reported from here on.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[3], argv + 3);
        std::perror(argv[3]);
        _exit(127);
    }
    if (child < 0) {
        std::perror("fork");
        return 1;
    }

    const int fd = ConnectionNumber(display);
    double shownMs = -1;
    while (shownMs < 0) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && WindowTitle(display, event.xmap.window) == wanted)
                shownMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        if (shownMs >= 0) break;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "startup_watch: %s ended before its window was shown\n", argv[3]);
            return 1;
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        timeval tick{0, 20000};
        select(fd + 1, &fds, nullptr, nullptr, &tick);
        if (std::chrono::duration<double>(Clock::now() - start).count() > 60) {
            std::fprintf(stderr, "startup_watch: no window titled \"%s\" within 60 s\n", wanted.c_str());
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return 1;
        }
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    const int engines = EngineProcessesOf(child);
    std::printf("%.1f %d\n", shownMs, engines);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    return 0;
}
