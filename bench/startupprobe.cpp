// Linked into a program that is being timed: reports, on standard output,
// the monotonic clock when the window named "MainWindow" has finished its
// first paint, how many widgets it holds then, and the resident memory three
// seconds later; then ends the program. The bench driver notes the clock
// just before it starts the process, so the difference is the start-up.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

double monotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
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
            std::printf("first_paint %.6f\nwidgets %lld\n", monotonicSeconds(),
                        static_cast<long long>(widget->findChildren<QWidget*>().size()) + 1);
            std::fflush(stdout);
            QTimer::singleShot(3000, [] {
                std::printf("rss_kib %ld\n", residentKiB());
                std::fflush(stdout);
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
