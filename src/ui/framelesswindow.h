#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

// Where a window of size stands centred in area: never with its top (the
// title strip) or its left edge outside the area, whatever the screen's
// size and scale; a window larger than the area keeps its top left there.
QPoint centredPlace(const QRect& area, const QSize& size);

// Brings a top-level window back to the user: out of the minimised state,
// shown, raised and active.
void bringBack(QWidget* window);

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
    // The window that receives the activation when this one is activated
    // while disabled (the application's modal window when none is set).
    void setActivationHeir(QWidget* heir) { m_activationHeir = heir; }
    // Whether the first paint of the window is over (firstPainted was sent).
    bool hasPainted() const { return m_painted; }

Q_SIGNALS:
    // The first time the window becomes the active window.
    void firstActivated();
    void positionChanged();
    // Raised when the window is first shown, and on each minimise and restore.
    void sizeChanged();
    void deactivated();
    // Once, when the window's first paint (children included) is over.
    void firstPainted();

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    QWidget* activationHeir() const;

    QPointer<QWidget> m_activationHeir;
    bool m_draggable = true;
    bool m_painted = false;
    bool m_paintSeen = false;
    enum class Drag
    {
        None,
        Pressed, // the button is down, the pointer has not travelled far yet
        Manual,  // no window manager took the move: we follow the pointer
    };
    Drag m_drag = Drag::None;
    QPoint m_pressGlobal;
    QPoint m_windowAtPress;
    bool m_shownOnce = false;
    bool m_activatedOnce = false;
    bool m_minimised = false;
};
