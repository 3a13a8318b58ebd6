#include "ui/nativewindow.h"

#include <QWindow>

// Windows keeps the pressed point under the pointer itself and shows an
// empty title as empty: Qt's own calls do.
bool startManagerMove(QWindow* window, QPoint)
{
    return window && window->startSystemMove();
}

void clearManagerTitle(QWindow*) {}

// Windows itself flashes and brings forward the owned modal window when its
// disabled owner is clicked.
void watchBlockedActivation(QWindow*, QObject*, std::function<void()>) {}
