#pragma once

// What Qt does not say to the window manager the way our windows need it.

#include <QPoint>

#include <functional>

class QObject;
class QWindow;

// Hands a move of window to the window manager, anchored at the point where
// the button went down (global, logical pixels), so that the point pressed
// stays under the pointer even when the move starts after some travel.
// False when there is no window manager that moves windows on request.
bool startManagerMove(QWindow* window, QPoint pressGlobal);

// Gives window an empty title for the window manager. Qt puts the
// application's name there when the title is empty.
void clearManagerTitle(QWindow* window);

// Calls onActivation (on the user-interface thread, while context lives)
// when the user clicks window while a modal window blocks it: Qt hands such
// a window no input at all, and a minimised modal window would otherwise
// stay out of reach.
void watchBlockedActivation(QWindow* window, QObject* context, std::function<void()> onActivation);
