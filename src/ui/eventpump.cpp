/*
 * Runs a nested event loop that a one-shot timer ends.
 */
#include "eventpump.h"

#include <QEventLoop>
#include <QTimer>

void waitWithEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
