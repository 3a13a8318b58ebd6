#include "system/termination.h"

void handleTerminationRequests(QObject*, std::function<void()>)
{
    // Windows ends a program without a signal to catch: the update's script
    // and the session's end stop it outright.
}
