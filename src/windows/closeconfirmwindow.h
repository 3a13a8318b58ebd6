#pragma once

#include "ui/framelesswindow.h"
#include "ui/layout.h"

// Asks whether the program shall close. 确定 ends the program; 取消, "×"
// and Esc close this window, and its owner brings MainWindow back.
class CloseConfirmWindow final : public FramelessWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CloseConfirmWindow)
public:
    explicit CloseConfirmWindow(QWidget* parent = nullptr);
    const Controls& controls() const { return m_controls; }
    // Says under the question that n downloads are still running and that
    // closing cancels them; nothing is said for none.
    void setRunningDownloads(int n);

Q_SIGNALS:
    void confirmed(); // 确定: end the program

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    Controls m_controls;
};
