#pragma once

#include "ui/framelesswindow.h"
#include "ui/layout.h"

// The drop-down menu under MainWindow's 菜单: loaded once, hidden, shown by
// the button and placed only by MainWindow; it hides as soon as another
// window becomes active. It is never closed.
class MenuWindow final : public FramelessWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MenuWindow)
public:
    explicit MenuWindow(QWidget* parent = nullptr);
    const Controls& controls() const { return m_controls; }

Q_SIGNALS:
    void settingsClicked(); // 超级按钮1 "设置"
    void updateClicked();   // 超级按钮2 "更新"
    void feedbackClicked(); // 超级按钮3 "反馈"
    void aboutClicked();    // 超级按钮4 "关于"

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void onDeactivated();

    Controls m_controls;
};
