#pragma once

// What Qt does not say to the window manager the way our windows need it.

#include <QPoint>

class QWindow;

// Hands a move of window to the window manager, anchored at the point where
// the button went down (global, logical pixels), so that the point pressed
// stays under the pointer even when the move starts after some travel.
// False when there is no window manager that moves windows on request.
bool startManagerMove(QWindow* window, QPoint pressGlobal);

// Gives window an empty title for the window manager. Qt puts the
// application's name there when the title is empty.
void clearManagerTitle(QWindow* window);
