/*
 * Builds the small window that asks before closing and reports the answer. The constructor makes
 * the controls from kLayout and connects them: 确定 only emits confirmed, while the other ways out
 * close the window, which then deletes itself. setRunningDownloads can add a warning line to the
 * finished layout.
 */
#include "closeconfirmwindow.h"

#include "windows/windowlook.h"

#include "ui/controls.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace {

using namespace look;


// Each button sits at 1, 1 inside a picture box that serves as its border: 1 + 73 + 1 = 75 wide
// and 1 + 26 + 1 = 28 high. Change both sizes together.
const ControlSpec kLayout[] = {
    {.name = "dt", .kind = ControlKind::Label, .w = 300, .h = 150, .fill = White,
     .outline = qRgb(192, 192, 192)},
    {.name = "标签", .kind = ControlKind::TransparentLabel, .x = 8, .y = 5, .w = 180, .h = 20,
     .text = "是否关闭", .font = YaHei, .textColour = qRgb(80, 80, 80), .disabled = true},
    {.name = "标签2", .kind = ControlKind::TransparentLabel, .x = 275, .y = 5, .w = 20, .h = 20,
     .text = "×", .font = {"微软雅黑", 16}, .textColour = qRgb(120, 120, 120),
     .reactsToPress = true, .spoken = "关闭"},
    {.name = "标签1", .kind = ControlKind::TransparentLabel, .x = 60, .y = 63, .w = 180, .h = 20,
     .text = "确定要关闭吗？", .font = YaHei, .disabled = true},
    {.name = "图片框6", .kind = ControlKind::PictureBox, .x = 135, .y = 115, .w = 75, .h = 28,
     .fill = Green},
    {.name = "确定", .kind = ControlKind::SuperButton, .parent = "图片框6", .x = 1, .y = 1,
     .w = 73, .h = 26, .text = "确定", .font = YaHei, .fill = Green, .textColour = White,
     .hover = GreenHover, .pressed = GreenPressed},
    {.name = "图片框1", .kind = ControlKind::PictureBox, .x = 220, .y = 115, .w = 75, .h = 28,
     .fill = qRgb(200, 200, 200)},
    {.name = "取消", .kind = ControlKind::SuperButton, .parent = "图片框1", .x = 1, .y = 1,
     .w = 73, .h = 26, .text = "取消", .font = YaHei, .fill = White,
     .hover = qRgb(240, 240, 240), .pressed = qRgb(225, 225, 225)},
};

} // namespace

CloseConfirmWindow::CloseConfirmWindow(QWidget* parent)
    : FramelessWindow(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("CloseConfirmWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(300, 150);
    buildControls(this, kLayout, m_controls);
    // Signal to signal: this window does not close itself here, so what follows is up to the
    // receiver of confirmed.
    connect(m_controls.get<QAbstractButton>(QStringLiteral("确定")), &QAbstractButton::clicked,
            this, &CloseConfirmWindow::confirmed);
    connect(m_controls.get<QAbstractButton>(QStringLiteral("取消")), &QAbstractButton::clicked,
            this, &QWidget::close);
    // The × is a label here, so it offers leftPressed instead of a button's clicked.
    connect(m_controls.get<Label>(QStringLiteral("标签2")), &Label::leftPressed, this,
            &QWidget::close);
}

void CloseConfirmWindow::setRunningDownloads(int n)
{
    if (n <= 0)
        return;
    auto* note = new Label(this);
    note->setObjectName(QStringLiteral("下载提示"));
    // Fits between the question, which ends at 63 + 20 = 83, and the buttons' frames at 115.
    note->setGeometry(20, 88, 260, 20);
    note->setFont(m_controls.get<Label>(QStringLiteral("标签1"))->font());
    note->setTextColour(QColor(200, 30, 30));
    note->setAlignment(Qt::AlignCenter);
    note->setText(QStringLiteral("还有 %1 个下载未完成，关闭将取消下载").arg(n));
    note->setEnabled(false); // lets a drag through, as the other labels do
    // Needed when the window is already on screen, as Qt does not show children added later by
    // itself.
    note->show();
}

void CloseConfirmWindow::keyPressEvent(QKeyEvent* e)
{
    // Esc is used up here; other keys go on to the base class.
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    FramelessWindow::keyPressEvent(e);
}
