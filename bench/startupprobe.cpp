// Linked into a program that is being timed: reports, on standard output,
// the monotonic clock when the window named "MainWindow" has finished its
// first paint (and the wall clock then), how many widgets it holds then, and
// the resident memory (the working set on Windows) three seconds later, with
// its peak so far; then ends the program. The bench driver notes the clock
// just before it starts the process, so the difference is the start-up.
// With KIVO_PROBE_SOUND=1 it also reports when a hidden browser page first
// becomes audible ("first_sound", the engine's own audio monitor), and ends
// the program 3 s later (or after 30 s with "first_sound none"); with
// KIVO_PROBE_HOLD=N as well, N s after the first sound instead, reporting
// then the memory of the program and its engine processes ("pss_kib").
// With KIVO_PROBE_TEXTS=FILE it writes there, once the first paint is
// timed, every text the window showed, with its place and font, so that a
// reference window can show the very same (bench/barewindow.cpp).

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include "processtree.h"
#include "residentmemory.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

double monotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The wall clock, for a driver outside the system the program runs on: a
// Windows program under Wine shares the host's wall clock, not its
// monotonic one.
double wallSeconds()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void reportSoundAndExit(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
    _exit(0);
}

// Looks for the engine's page objects by class name (the program does not
// link the engine) and listens for the first audible one.
void watchForSound()
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (QObject* o : top->findChildren<QObject*>()) {
                if (qstrcmp(o->metaObject()->className(), "QWebEnginePage") != 0
                    || o->property("kivoProbeWatched").toBool())
                    continue;
                o->setProperty("kivoProbeWatched", true);
                QObject::connect(o, SIGNAL(recentlyAudibleChanged(bool)), poll,
                                 SLOT(deleteLater()));
            }
        }
    });
    QObject::connect(poll, &QObject::destroyed, [] {
        std::printf("first_sound %.6f\n", monotonicSeconds());
        std::fflush(stdout);
        // Ends the program once the memory has been reported too.
        const int hold = qEnvironmentVariableIntValue("KIVO_PROBE_HOLD");
        QTimer::singleShot(hold > 0 ? hold * 1000 : 3000, [hold] {
            if (hold > 0)
                std::printf("pss_kib %ld\n", treeProportionalKiB());
            std::fflush(stdout);
            _exit(0);
        });
    });
    poll->start(10);
    // Gives up after 30 s without a sound; once one is heard, the hold alone
    // ends the program.
    auto* giveUp = new QTimer(poll);
    giveUp->setSingleShot(true);
    QObject::connect(giveUp, &QTimer::timeout, [] { reportSoundAndExit("first_sound none"); });
    giveUp->start(30000);
}

// One line a shown text: x, y, width, height (in the window), the font as
// QFont::toString() gives it, and the text percent-encoded, tab-separated.
void writeShownTexts(const QWidget* window, const QString& path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        const QString text = w->property("text").toString();
        if (text.isEmpty() || !w->isVisible())
            continue;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        out.write(QStringLiteral("%1\t%2\t%3\t%4\t%5\t")
                      .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                      .arg(w->font().toString()).toUtf8()
                  + text.toUtf8().toPercentEncoding() + '\n');
    }
}

class FirstPaintProbe final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_seen || event->type() != QEvent::Paint)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow() || widget->objectName() != QLatin1String("MainWindow"))
            return false;
        m_seen = true;
        // A zero timer runs once this paint cycle, children and flush
        // included, is over.
        QTimer::singleShot(0, this, [widget] {
            std::printf("first_paint %.6f\nfirst_paint_wall %.6f\nwidgets %lld\n",
                        monotonicSeconds(), wallSeconds(),
                        static_cast<long long>(widget->findChildren<QWidget*>().size()) + 1);
            std::fflush(stdout);
            if (qEnvironmentVariableIsSet("KIVO_PROBE_TEXTS"))
                writeShownTexts(widget, qEnvironmentVariable("KIVO_PROBE_TEXTS"));
            const bool sound = qgetenv("KIVO_PROBE_SOUND") == "1";
            if (sound)
                watchForSound();
            QTimer::singleShot(3000, [sound] {
                std::printf("rss_kib %ld\npeak_kib %ld\n", residentKiB(), peakResidentKiB());
                std::fflush(stdout);
                if (!sound)
                    _exit(0);
            });
        });
        return false;
    }

private:
    bool m_seen = false;
};

void installProbe()
{
    // When the application object exists: splits the start-up into loading
    // and set-up before it, and building and painting the window after it.
    std::printf("app_ready %.6f\n", monotonicSeconds());
    QCoreApplication::instance()->installEventFilter(new FirstPaintProbe(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
