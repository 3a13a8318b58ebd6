#include "platform/nativewindow.h"

#include <QWindow>

// Windows keeps the pressed point under the pointer itself and shows an
// empty title as empty: Qt's own calls do.
bool startManagerMove(QWindow* window, QPoint)
{
    return window && window->startSystemMove();
}

void clearManagerTitle(QWindow*) {}
