#include "menuwindow.h"

#include "windows/windowlook.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>

namespace {

using namespace look;

constexpr QRgb Line = qRgb(225, 225, 225);

// Each entry is its word and 20 blanks, so that the word sits at the left.
// The frame "dt" is as tall as the window (134), not one pixel taller, so that
// its bottom side shows.
const ControlSpec kLayout[] = {
    {.name = "dt", .kind = ControlKind::Label, .w = 140, .h = 134, .fill = qRgb(255, 255, 255),
     .outline = qRgb(200, 200, 200)},
    {.name = "图片框1", .kind = ControlKind::PictureBox, .x = 1, .y = 1, .w = 138, .h = 122,
     .fill = qRgb(255, 255, 255)},
    {.name = "超级按钮1", .kind = ControlKind::SuperButton, .parent = "图片框1", .w = 138,
     .h = 30, .text = "设置                    ", .font = YaHei, .hover = EntryHover,
     .pressed = EntryPressed},
    {.name = "fg", .kind = ControlKind::Label, .parent = "图片框1", .y = 30, .w = 138, .h = 1,
     .fill = Line},
    {.name = "超级按钮2", .kind = ControlKind::SuperButton, .parent = "图片框1", .y = 31,
     .w = 138, .h = 30, .text = "更新                    ", .font = YaHei, .hover = EntryHover,
     .pressed = EntryPressed},
    {.name = "超级按钮3", .kind = ControlKind::SuperButton, .parent = "图片框1", .y = 61,
     .w = 138, .h = 30, .text = "反馈                    ", .font = YaHei, .hover = EntryHover,
     .pressed = EntryPressed},
    {.name = "超级按钮4", .kind = ControlKind::SuperButton, .parent = "图片框1", .y = 91,
     .w = 138, .h = 30, .text = "关于                    ", .font = YaHei, .hover = EntryHover,
     .pressed = EntryPressed},
    {.name = "fg2", .kind = ControlKind::Label, .parent = "图片框1", .y = 121, .w = 138, .h = 1,
     .fill = Line},
};

} // namespace

MenuWindow::MenuWindow(QWidget* parent)
    : FramelessWindow(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("MenuWindow"));
    setWindowTitle(QStringLiteral("菜单")); // shown nowhere; read by screen readers
    setFixedSize(140, 134);
    setDraggable(false);
    buildControls(this, kLayout, m_controls);

    const auto entry = [this](const char* name) {
        return m_controls.get<QAbstractButton>(QString::fromUtf8(name));
    };
    connect(entry("超级按钮1"), &QAbstractButton::clicked, this, &MenuWindow::settingsClicked);
    connect(entry("超级按钮2"), &QAbstractButton::clicked, this, &MenuWindow::updateClicked);
    connect(entry("超级按钮3"), &QAbstractButton::clicked, this, &MenuWindow::feedbackClicked);
    connect(entry("超级按钮4"), &QAbstractButton::clicked, this, &MenuWindow::aboutClicked);
    connect(this, &FramelessWindow::deactivated, this, &MenuWindow::onDeactivated);
}

void MenuWindow::onDeactivated()
{
    setVisible(false);
}

void MenuWindow::keyPressEvent(QKeyEvent* e)
{
    // Esc puts the menu away as a click elsewhere does; it is never closed.
    if (e->key() == Qt::Key_Escape) {
        setVisible(false);
        return;
    }
    FramelessWindow::keyPressEvent(e);
}

void MenuWindow::closeEvent(QCloseEvent* e)
{
    // MainWindow writes to the menu for the whole run: a close only hides it.
    e->ignore();
    setVisible(false);
}
