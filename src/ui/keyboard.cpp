/*
 * Serves the keyboard from Qt's own focus state and keeps none of its own. orderTabsByPlace links
 * the controls into a chain from their positions at the time of the call, so controls moved later
 * keep their old order until it runs again. pressFocusedButton and moveFocusByArrow return true
 * when they used the key, which tells the calling key handler to stop there. moveFocusByArrow also
 * sets the window attribute that showsFocusMark reads.
 */
#include "keyboard.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// StrongFocus and WheelFocus include the TabFocus bit and pass; ClickFocus and NoFocus do not.
bool takesTab(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// Controls in different containers can only be compared in window coordinates; window must be an
// ancestor of w.
QRect placeIn(const QWidget* window, const QWidget* w)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

} // namespace

void orderTabsByPlace(QWidget* window)
{
    struct Stop
    {
        QWidget* widget;
        QRect place;
    };
    std::vector<Stop> stops;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // A child window (a dialogue) keeps a chain of its own; the insides
        // of a compound control (a combo box's line edit) follow it.
        if (w->isWindow() || !takesTab(w) || w->focusProxy())
            continue;
        bool insideWindow = true;
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (p->isWindow())
                insideWindow = false;
        if (insideWindow)
            stops.push_back({w, placeIn(window, w)});
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Stop& a, const Stop& b) { return a.place.top() < b.place.top(); });
    // A row holds the controls whose tops lie within a few pixels of its
    // first one's: a button and the link beside it rarely share a top.
    constexpr int RowSlack = 8;
    for (auto row = stops.begin(); row != stops.end();) {
        // Measured from the row's first top, not from the previous control's: tops 100, 106 and
        // 109 give a row of 100 and 106, and 109 opens the next. The first control never matches,
        // so end lies past row and the loop advances.
        auto end = std::find_if(row, stops.end(), [top = row->place.top()](const Stop& s) {
            return s.place.top() > top + RowSlack;
        });
        std::stable_sort(row, end,
                         [](const Stop& a, const Stop& b) { return a.place.left() < b.place.left(); });
        row = end;
    }
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1].widget, stops[i].widget);
}

bool isEnterKey(const QKeyEvent* e)
{
    // The keypad's Enter carries KeypadModifier, so that one is let through; with Ctrl, Shift or
    // Alt the key does not count.
    return !e->isAutoRepeat() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        && !(e->modifiers() & ~Qt::KeypadModifier);
}

bool pressFocusedButton(QWidget* window, const QKeyEvent* e)
{
    if (!isEnterKey(e))
        return false;
    auto* button = qobject_cast<QAbstractButton*>(window->focusWidget());
    if (!button || !button->isEnabled() || !button->isVisible() || button->window() != window)
        return false;
    // The click itself follows from a timer, so the button's handlers run after this has returned.
    button->animateClick();
    return true;
}

bool moveFocusByArrow(QWidget* control, const QKeyEvent* e)
{
    QPoint direction;
    switch (e->key()) {
    case Qt::Key_Left: direction = {-1, 0}; break;
    case Qt::Key_Right: direction = {1, 0}; break;
    case Qt::Key_Up: direction = {0, -1}; break;
    case Qt::Key_Down: direction = {0, 1}; break;
    default: return false;
    }
    if (e->modifiers() & ~(Qt::KeypadModifier))
        return false;
    QWidget* container = control->parentWidget();
    if (!container)
        return true;
    const QPoint from = control->geometry().center();
    QWidget* best = nullptr;
    long bestScore = 0;
    for (QWidget* w : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w == control || !takesTab(w) || !w->isVisible() || !w->isEnabled())
            continue;
        // Both centres are in the container's coordinates. For Down, a control 80 below scores 80,
        // while one 30 below and 40 aside scores 30 + 3 * 40 = 150 and loses.
        const QPoint d = w->geometry().center() - from;
        const int along = d.x() * direction.x() + d.y() * direction.y();
        const int across = std::abs(d.x() * direction.y() + d.y() * direction.x());
        if (along <= 0)
            continue;
        // The nearest ahead, a step sideways costing more than one along:
        // Down from an icon reaches the one below it, not a near one aside.
        const long score = long(along) + 3L * across;
        if (!best || score < bestScore) {
            best = w;
            bestScore = score;
        }
    }
    if (best) {
        control->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        best->setFocus(Qt::TabFocusReason);
    }
    return true;
}

bool showsFocusMark(const QWidget* control)
{
    return control->hasFocus() && control->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void drawFocusMark(QPainter& p, const QRect& r, QColor colour)
{
    p.save();
    QPen pen(colour, 1, Qt::DotLine);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel beyond the rectangle's width and height, so 3 off the right
    // and bottom leaves the same two-pixel margin as 2 off the left and top.
    p.drawRect(r.adjusted(2, 2, -3, -3));
    p.restore();
}
