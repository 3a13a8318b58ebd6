#pragma once

#include <QPoint>
#include <QWidget>

// A borderless top-level window that moves when dragged on any point that is
// not an enabled control, and reports the window events our handlers bind to.
class FramelessWindow : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FramelessWindow)
public:
    explicit FramelessWindow(QWidget* parent = nullptr, Qt::WindowFlags extra = {});

    void setDraggable(bool on) { m_draggable = on; }
    bool isDraggable() const { return m_draggable; }
    void centreOnScreen();

Q_SIGNALS:
    // The first time the window becomes the active window.
    void firstActivated();
    void positionChanged();
    // Raised when the window is first shown, and on each minimise and restore.
    void sizeChanged();
    void deactivated();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool m_draggable = true;
    bool m_manualDrag = false;
    QPoint m_pressGlobal;
    QPoint m_windowAtPress;
    bool m_shownOnce = false;
    bool m_activatedOnce = false;
    bool m_minimised = false;
};
