#include "framelesswindow.h"

#include "ui/controls.h"
#include "ui/keyboard.h"
#include "ui/nativewindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

FramelessWindow::FramelessWindow(QWidget* parent, Qt::WindowFlags extra)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | extra)
{
}

QPoint centredPlace(const QRect& area, const QSize& size)
{
    return {std::max(area.x(), area.x() + (area.width() - size.width()) / 2),
            std::max(area.y(), area.y() + (area.height() - size.height()) / 2)};
}

void bringBack(QWidget* window)
{
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void FramelessWindow::centreOnScreen()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    move(centredPlace(screen->availableGeometry(), size()));
}

void FramelessWindow::mousePressEvent(QMouseEvent* e)
{
    // Only presses that no enabled control took arrive here.
    if (!m_draggable || e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    e->accept();
    // The move starts only once the pointer travels with the button held: a
    // window manager handed a move on the press of a quick click, whose
    // release has already gone by, keeps the window glued to the pointer.
    m_drag = Drag::Pressed;
    m_pressGlobal = e->globalPosition().toPoint();
    m_windowAtPress = pos();
}

void FramelessWindow::mouseMoveEvent(QMouseEvent* e)
{
    if (m_drag == Drag::None || !(e->buttons() & Qt::LeftButton)) {
        m_drag = Drag::None;
        QWidget::mouseMoveEvent(e);
        return;
    }
    e->accept();
    const QPoint travelled = e->globalPosition().toPoint() - m_pressGlobal;
    if (m_drag == Drag::Pressed) {
        if (travelled.manhattanLength() < QApplication::startDragDistance())
            return;
        if (startManagerMove(windowHandle(), m_pressGlobal)) {
            // The window manager moves the window from here on and sees the release.
            m_drag = Drag::None;
            return;
        }
        // No window manager to hand the move to (a bare X server, for one):
        // follow the pointer ourselves.
        m_drag = Drag::Manual;
    }
    move(m_windowAtPress + travelled);
}

void FramelessWindow::keyPressEvent(QKeyEvent* e)
{
    // Enter on the focused button.
    if (pressFocusedButton(this, e))
        return;
    QWidget::keyPressEvent(e);
}

void FramelessWindow::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_drag != Drag::None && e->button() == Qt::LeftButton) {
        m_drag = Drag::None;
        e->accept();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

QWidget* FramelessWindow::activationHeir() const
{
    if (m_activationHeir && m_activationHeir->isVisible())
        return m_activationHeir;
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != this && modal->isVisible() ? modal : nullptr;
}

void FramelessWindow::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    Q_EMIT positionChanged();
}

bool FramelessWindow::event(QEvent* e)
{
    if (e->type() == QEvent::Paint && !m_paintSeen) {
        m_paintSeen = true;
        // A zero timer runs once this paint cycle, children and flush
        // included, is over.
        QTimer::singleShot(0, this, [this] {
            m_painted = true;
            Q_EMIT firstPainted();
        });
    }
    return QWidget::event(e);
}

void FramelessWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        // The title a window draws (its label 标签) is its title for the
        // window manager too, so that the taskbar and the switcher name it.
        if (windowTitle().isEmpty())
            if (auto* title = findChild<Label*>(QStringLiteral("标签")))
                setWindowTitle(title->text());
        if (windowTitle().isEmpty())
            clearManagerTitle(windowHandle());
        // Tab goes through the controls as the window reads. The window
        // itself holds the focus until then, so that the first Tab reaches
        // the first control and no control is marked before the keyboard
        // is used.
        orderTabsByPlace(this);
        if (!focusWidget()) {
            if (focusPolicy() == Qt::NoFocus)
                setFocusPolicy(Qt::ClickFocus);
            setFocus(Qt::OtherFocusReason);
        }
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
        if (isActiveWindow() && !isEnabled()) {
            // A window manager activates a disabled window on a click; the
            // window that disabled it takes the activation over, as the
            // owner of a modal window hands it on.
            if (QWidget* heir = activationHeir()) {
                // A minimised heir (the video window) comes back too.
                QTimer::singleShot(0, heir, [heir] { bringBack(heir); });
            }
        }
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
