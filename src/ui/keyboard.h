#pragma once

// What makes our windows usable without a mouse: the Tab chain in reading
// order, Enter pressing the focused button, arrows between neighbouring
// controls, and the mark that shows where the keyboard is.

#include <QColor>
#include <QRect>

class QKeyEvent;
class QPainter;
class QWidget;

// Orders the Tab chain of window's controls as the window reads: rows top
// to bottom, left to right within a row. Controls of hidden pages keep
// their place in the chain; the keyboard skips them while hidden.
void orderTabsByPlace(QWidget* window);

// Enter, either key, not held: the key that presses the focused control.
bool isEnterKey(const QKeyEvent* e);

// Enter on the window's focused button (ours or a push button, which react
// to it only in a dialogue) presses it, as Space does. True when the key
// was used.
bool pressFocusedButton(QWidget* window, const QKeyEvent* e);

// Moves the focus from control to the nearest control beside it in the
// arrow's direction, among the controls that share its container. True
// when the key is an arrow (the focus stays when nothing lies that way).
bool moveFocusByArrow(QWidget* control, const QKeyEvent* e);

// Whether control shows the focus mark: it has the focus, and the user
// moved it there with the keyboard (a mouse user never sees the mark).
bool showsFocusMark(const QWidget* control);

// The mark: a thin dotted frame just inside r, in the control's own
// text colour, so it fits every look.
void drawFocusMark(QPainter& p, const QRect& r, QColor colour);
