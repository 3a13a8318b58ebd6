#include "feedbackwindow.h"

#include "windows/windowlook.h"

#include "ui/controls.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPlainTextEdit>

namespace {

using namespace look;


// Places are the window's; the edit box and the button sit inside their
// frames, so theirs are converted to the frame's.
const ControlSpec kLayout[] = {
    {.name = "dt", .kind = ControlKind::Label, .w = 500, .h = 250, .fill = qRgb(248, 248, 248),
     .outline = qRgb(192, 192, 192)},
    {.name = "图片框1", .kind = ControlKind::PictureBox, .x = 1, .y = 29, .w = 498, .h = 220,
     .fill = White},
    {.name = "标签", .kind = ControlKind::TransparentLabel, .x = 8, .y = 5, .w = 180, .h = 20,
     .text = "意见反馈", .font = YaHei, .textColour = qRgb(80, 80, 80), .disabled = true},
    {.name = "标签3", .kind = ControlKind::TransparentLabel, .x = 476, .y = 5, .w = 20, .h = 20,
     .text = "×", .font = {"微软雅黑", 16}, .textColour = qRgb(120, 120, 120),
     .reactsToPress = true, .spoken = "关闭"},
    {.name = "fg2", .kind = ControlKind::Label, .y = 28, .w = 500, .h = 1,
     .fill = qRgb(220, 220, 220)},
    {.name = "标签1", .kind = ControlKind::TransparentLabel, .x = 27, .y = 40, .w = 81, .h = 20,
     .text = "意见反馈分类", .font = YaHei, .disabled = true},
    {.name = "标签2", .kind = ControlKind::TransparentLabel, .x = 107, .y = 40, .w = 100,
     .h = 20, .text = "(举例反馈分类)", .font = YaHei, .textColour = qRgb(130, 130, 130),
     .disabled = true},
    {.name = "外形框1", .kind = ControlKind::ShapeBox, .x = 25, .y = 65, .w = 450, .h = 140,
     .fill = White, .outline = qRgb(200, 200, 200)},
    {.name = "编辑框1", .kind = ControlKind::MultiLineEditBox, .parent = "外形框1", .x = 5,
     .y = 1, .w = 444, .h = 138, .text = FeedbackWindow::HINT, .font = YaHei,
     .spoken = "意见反馈"},
    {.name = "图片框6", .kind = ControlKind::PictureBox, .x = 394, .y = 214, .w = 80, .h = 28,
     .fill = Green},
    {.name = "提交", .kind = ControlKind::SuperButton, .parent = "图片框6", .x = 1, .y = 1,
     .w = 78, .h = 26, .text = "提交反馈", .font = YaHei, .fill = Green, .textColour = White,
     .hover = GreenHover, .pressed = GreenPressed},
};

} // namespace

FeedbackWindow::FeedbackWindow(QWidget* parent)
    : FramelessWindow(parent)
{
    setObjectName(QStringLiteral("FeedbackWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(500, 250);
    buildControls(this, kLayout, m_controls);
    m_edit = m_controls.get<QPlainTextEdit>(QStringLiteral("编辑框1"));
    m_edit->installEventFilter(this);
    // Tab leaves the box for the next control, as in a form.
    m_edit->setTabChangesFocus(true);
    // The window, not the box, holds the keyboard focus when it opens, so that
    // the hint stands in the box until the user clicks or tabs into it.
    setFocusPolicy(Qt::ClickFocus);
    setFocus();
    connect(m_controls.get<Label>(QStringLiteral("标签3")), &Label::leftPressed, this,
            &QWidget::close);
    // 提交 ("提交反馈") is shown and does nothing: feedback is neither sent nor kept.
}

bool FeedbackWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn)
            onEditFocusIn();
        else if (event->type() == QEvent::FocusOut)
            onEditFocusOut();
    }
    return FramelessWindow::eventFilter(watched, event);
}

void FeedbackWindow::onEditFocusIn()
{
    // Exact comparison: only the hint itself is cleared.
    if (m_edit->toPlainText() == QString::fromUtf8(HINT))
        m_edit->clear();
}

void FeedbackWindow::onEditFocusOut()
{
    // Blanks are text: only a really empty box gets the hint back.
    if (m_edit->toPlainText().isEmpty())
        m_edit->setPlainText(QString::fromUtf8(HINT));
}
