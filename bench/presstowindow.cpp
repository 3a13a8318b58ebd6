// Times a press on a Windows program under Wine as its user sees it: the
// pointer is moved onto a point and clicked with real input (XTest), and
// the time runs until the X server maps a top-level window whose title is
// the one given (the system's save dialogue is a native window there, not
// the program's). The window is then closed with Escape and, once it is
// gone, the next press follows. Prints "press <n> <seconds>" for each.
// With --first X Y, that point is clicked once before the presses (a page's
// link).
//
//   bench-press-to-window X Y TITLE PRESSES [--first X Y]

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string title(Display* d, Window w)
{
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success && data) {
        text.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return text;
}

// The window itself or one of its descendants (a manager's frame holds the
// program's window) carries the title.
bool holdsTitle(Display* d, Window w, const std::string& wanted, int depth = 0)
{
    if (title(d, w) == wanted)
        return true;
    if (depth == 3)
        return false;
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < n && !found; ++i)
        found = holdsTitle(d, children[i], wanted, depth + 1);
    if (children)
        XFree(children);
    return found;
}

void click(Display* d, int x, int y)
{
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSync(d, False);
    // The program sees the pointer arrive before the button, as with a hand.
    pause(300);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
}

// Waits for a top-level window holding the title to be mapped; returns it,
// or 0 after the time-out.
Window waitForMap(Display* d, const std::string& wanted, double timeout)
{
    const double end = now() + timeout;
    while (now() < end) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify && holdsTitle(d, e.xmap.window, wanted))
                return e.xmap.window;
        }
        pause(1);
    }
    return 0;
}

bool waitForUnmap(Display* d, Window w, double timeout)
{
    const double end = now() + timeout;
    while (now() < end) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if ((e.type == UnmapNotify && e.xunmap.window == w)
                || (e.type == DestroyNotify && e.xdestroywindow.window == w))
                return true;
        }
        pause(5);
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 5 && argc != 8) {
        std::fprintf(stderr, "usage: bench-press-to-window X Y TITLE PRESSES [--first X Y]\n");
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const std::string wanted = argv[3];
    const int presses = std::atoi(argv[4]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "bench-press-to-window: no display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    if (argc == 8 && std::strcmp(argv[5], "--first") == 0) {
        click(d, std::atoi(argv[6]), std::atoi(argv[7]));
        pause(1000);
    }
    const KeyCode escape = XKeysymToKeycode(d, XK_Escape);
    for (int i = 1; i <= presses; ++i) {
        XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
        XSync(d, False);
        pause(300);
        // Whatever the manager did meanwhile is not this press's.
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
        }
        const double pressed = now();
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
        XTestFakeButtonEvent(d, 1, False, CurrentTime);
        XSync(d, False);
        const Window w = waitForMap(d, wanted, 30);
        const double mapped = now();
        if (!w) {
            std::fprintf(stderr, "bench-press-to-window: no window \"%s\" after press %d\n",
                         wanted.c_str(), i);
            return 1;
        }
        std::printf("press %d %.6f\n", i, mapped - pressed);
        std::fflush(stdout);
        // The dialogue takes its keys once it has the focus.
        pause(500);
        XTestFakeKeyEvent(d, escape, True, CurrentTime);
        XTestFakeKeyEvent(d, escape, False, CurrentTime);
        XSync(d, False);
        if (!waitForUnmap(d, w, 10)) {
            std::fprintf(stderr, "bench-press-to-window: the window stayed after Escape\n");
            return 1;
        }
        pause(1000);
    }
    XCloseDisplay(d);
    return 0;
}
