/*
 * Gives a borderless window its dragging and turns Qt's events into the window's own signals. A
 * left press first offers the move to the window system; if that is declined, the pointer and
 * window positions at the press are kept and later mouse moves shift the window from there. Show
 * and state-change events share flags, so that repeated notices raise one signal.
 */
#include "framelesswindow.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

FramelessWindow::FramelessWindow(QWidget* parent, Qt::WindowFlags extra)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | extra)
{
}

void FramelessWindow::centreOnScreen()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // On a 1920 by 1040 area at the origin, an 800 by 600 window lands at (560, 220).
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void FramelessWindow::mousePressEvent(QMouseEvent* e)
{
    // Only presses that no enabled control took arrive here.
    if (!m_draggable || e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    e->accept();
    // Ends a manual drag whose release never arrived, before the window system is asked.
    m_manualDrag = false;
    if (QWindow* handle = windowHandle(); handle && handle->startSystemMove())
        return;
    // No window manager to hand the move to (a bare X server, for one):
    // follow the mouse ourselves.
    m_manualDrag = true;
    m_pressGlobal = e->globalPosition().toPoint();
    m_windowAtPress = pos();
}

void FramelessWindow::mouseMoveEvent(QMouseEvent* e)
{
    if (m_manualDrag && (e->buttons() & Qt::LeftButton)) {
        // Measured from the press and not from the previous move, so errors cannot add up over a
        // long drag.
        move(m_windowAtPress + (e->globalPosition().toPoint() - m_pressGlobal));
        e->accept();
        return;
    }
    QWidget::mouseMoveEvent(e);
}

void FramelessWindow::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_manualDrag && e->button() == Qt::LeftButton) {
        m_manualDrag = false;
        e->accept();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void FramelessWindow::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    Q_EMIT positionChanged();
}

void FramelessWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        // Taken at the first show, so that a window first shown minimised starts from the right
        // state and its restore is reported.
        m_minimised = isMinimized();
        Q_EMIT sizeChanged();
    }
}

void FramelessWindow::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) {
        // The window system may repeat a state change; only a real switch
        // between minimised and not counts, once each way.
        const bool minimised = isMinimized();
        if (m_shownOnce && minimised != m_minimised) {
            m_minimised = minimised;
            Q_EMIT sizeChanged();
        }
    } else if (e->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            if (!m_activatedOnce) {
                m_activatedOnce = true;
                Q_EMIT firstActivated();
            }
        } else {
            Q_EMIT deactivated();
        }
    }
}
