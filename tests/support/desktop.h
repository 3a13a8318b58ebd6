#pragma once

// The desktop as a user meets it: real X input through xdotool, and what the
// window manager says about stacking and activation, read back with xprop.
// The helpers keep the test's event loop running while the tools work, so
// the program under test sees the input as it arrives.

#include <QApplication>
#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>
#include <QtTest>

namespace desktop {

// Runs a tool to its end while the event loop goes on; its standard output.
inline QString run(const QString& program, const QStringList& args, bool* ok = nullptr)
{
    QProcess p;
    p.start(program, args);
    const bool started = p.waitForStarted(5000);
    const bool finished = started && QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; },
                                                     10000);
    if (ok)
        *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

inline bool xdotool(const QStringList& args)
{
    bool ok = false;
    run(QStringLiteral("xdotool"), args, &ok);
    return ok;
}

inline QString num(int n)
{
    return QString::number(n);
}

// Whether an EWMH window manager runs on the display.
inline bool hasWindowManager()
{
    if (QGuiApplication::platformName() == QLatin1String("windows"))
        return true; // the system moves and activates windows itself
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    return run(QStringLiteral("xprop"), {QStringLiteral("-root"),
                                         QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
        .contains(QLatin1String("window id"));
}

// Whether the desktop is an X display with an EWMH window manager, whose
// properties (activation, frames) the helpers below read with xprop.
inline bool isX11Desktop()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && hasWindowManager();
}

// Window ids of a root property (_NET_ACTIVE_WINDOW, _NET_CLIENT_LIST_STACKING).
inline QList<WId> rootWindows(const char* property)
{
    const QString out = run(QStringLiteral("xprop"),
                            {QStringLiteral("-root"), QString::fromLatin1(property)});
    QList<WId> ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(out); it.hasNext();)
        ids.append(WId(it.next().captured().toULongLong(nullptr, 16)));
    return ids;
}

inline WId activeWindow()
{
    const QList<WId> ids = rootWindows("_NET_ACTIVE_WINDOW");
    return ids.isEmpty() ? 0 : ids.first();
}

// Whether the manager says w is the active window.
inline bool isManagerActive(const QWidget* w)
{
    return activeWindow() == w->winId();
}

// Whether a stands above b in the manager's stacking order.
inline bool isAbove(const QWidget* a, const QWidget* b)
{
    const QList<WId> order = rootWindows("_NET_CLIENT_LIST_STACKING"); // bottom to top
    return order.indexOf(a->winId()) > order.indexOf(b->winId()) && order.contains(b->winId());
}

// A property of one window as xprop prints it ("_NET_WM_NAME(UTF8_STRING) = ...").
inline QString windowProperty(const QWidget* w, const char* property)
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()),
                                         QString::fromLatin1(property)})
        .trimmed();
}

// The name of the control of window that has the keyboard focus (empty when
// the focus is elsewhere).
inline QString focusedIn(const QWidget* window)
{
    QWidget* f = QApplication::focusWidget();
    return f && (f == window || window->isAncestorOf(f)) ? f->objectName() : QString();
}

// A quick click, press and release arriving together, as a tap does.
inline bool click(QPoint global)
{
    return xdotool({QStringLiteral("mousemove"), num(global.x()), num(global.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

inline bool moveTo(QPoint global)
{
    return xdotool({QStringLiteral("mousemove"), num(global.x()), num(global.y())});
}

// A drag with the left button from one point to another, in steps, with the
// program seeing each step.
inline bool drag(QPoint from, QPoint to, int steps = 8)
{
    if (!xdotool({QStringLiteral("mousemove"), num(from.x()), num(from.y()),
                  QStringLiteral("mousedown"), QStringLiteral("1")}))
        return false;
    QTest::qWait(100);
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        if (!moveTo(p))
            return false;
        QTest::qWait(40);
    }
    const bool up = xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QTest::qWait(150);
    return up;
}

inline bool key(const QString& name)
{
    return xdotool({QStringLiteral("key"), name});
}

// A point of a control in screen coordinates.
inline QPoint at(const QWidget* w, QPoint local)
{
    return w->mapToGlobal(local);
}

} // namespace desktop
