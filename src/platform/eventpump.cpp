/*
 * Runs one pass over Qt's pending events, or nothing before the application object exists.
 */
#include "eventpump.h"

#include <QCoreApplication>
#include <QThread>

void ProcessPendingWindowEvents()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents();
}
