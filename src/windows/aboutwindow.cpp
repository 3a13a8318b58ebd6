/*
 * Builds the fixed-size about window from a table of controls and answers its three links. The
 * constructor has buildControls fill m_controls from kLayout, then looks controls up there by name
 * to set the logo and connect the close button and links. Two link handlers pass an address from
 * the build settings to openInBrowser; the third loads its address in the window's own hidden box.
 * The lookups need the controls built first.
 */
#include "aboutwindow.h"

#include "windows/windowlook.h"

#include "system/shell.h"
#include "ui/controls.h"
#include "web/browserbox.h"

#include <QAbstractButton>

namespace {

using namespace look;

constexpr QRgb Link = qRgb(50, 200, 100);
constexpr QRgb LinkHover = qRgb(38, 170, 71);
constexpr QRgb LinkPressed = qRgb(111, 223, 139);
constexpr QRgb Line = qRgb(210, 210, 210);

// The names are the keys for the lookups below, so a rename here must be made there too. The links
// stand in a row parted by one-pixel lines: the first link ends at 136 + 46 = 182, the line is at
// 190 and the next link starts at 200.
const ControlSpec kLayout[] = {
    {.name = "dt1", .kind = ControlKind::Label, .w = 460, .h = 280, .fill = White,
     .outline = qRgb(192, 192, 192)},
    {.name = "dt", .kind = ControlKind::Label, .x = 17, .y = 1, .w = 458, .h = 278},
    {.name = "标签", .kind = ControlKind::TransparentLabel, .x = 8, .y = 5, .w = 180, .h = 24,
     .text = "关务", .font = YaHei, .textColour = qRgb(80, 80, 80), .disabled = true},
    {.name = "关闭", .kind = ControlKind::SuperButton, .x = 430, .y = 4, .w = 26, .h = 26,
     .text = "×", .font = {"微软雅黑", 16}, .textColour = qRgb(120, 120, 120),
     .hover = CloseHover, .pressed = ClosePressed, .spoken = "关闭"},
    {.name = "图片框_logo", .kind = ControlKind::PictureBox, .x = 125, .y = 75, .w = 80, .h = 80},
    {.name = "标签2", .kind = ControlKind::TransparentLabel, .x = 204, .y = 121, .w = 150,
     .h = 24, .text = "版本：1.0.1", .font = YaHei, .textColour = qRgb(80, 80, 80),
     .disabled = true},
    {.name = "超级链接框1", .kind = ControlKind::HyperlinkBox, .x = 136, .y = 190, .w = 46,
     .h = 24, .text = "软件官网", .font = YaHei, .fill = White, .textColour = Link,
     .hover = LinkHover, .pressed = LinkPressed},
    {.name = "fgl", .kind = ControlKind::Label, .x = 190, .y = 192, .w = 1, .h = 20, .fill = Line},
    {.name = "超级链接框3", .kind = ControlKind::HyperlinkBox, .x = 200, .y = 190, .w = 56,
     .h = 24, .text = "设计小站", .font = YaHei, .fill = White, .textColour = Link,
     .hover = LinkHover, .pressed = LinkPressed},
    {.name = "fgl1", .kind = ControlKind::Label, .x = 265, .y = 192, .w = 1, .h = 20,
     .fill = Line},
    {.name = "超级链接框2", .kind = ControlKind::HyperlinkBox, .x = 273, .y = 190, .w = 55,
     .h = 24, .text = "联系作者", .font = YaHei, .fill = White, .textColour = Link,
     .hover = LinkHover, .pressed = LinkPressed},
    {.name = "超文本浏览框1", .kind = ControlKind::BrowserBox, .x = 408, .y = 40, .w = 32, .h = 32,
     .invisible = true},
};

} // namespace

AboutWindow::AboutWindow(const BuildSettings& settings, Shell& shell,
                         BrowserEngineLoader& browser, QWidget* parent)
    : FramelessWindow(parent)
    , m_settings(settings)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("AboutWindow"));
    // Closing also deletes the window, so it must be created with new, and a plain pointer to it
    // is stale after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(460, 280);
    // The loader is handed over because this table holds a BrowserBox.
    buildControls(this, kLayout, m_controls, &browser);
    m_controls.get<PictureBox>(QStringLiteral("图片框_logo"))
        ->setPicture(QPixmap(QStringLiteral(":/logo-large.png"))); // made small as the screen needs

    connect(m_controls.get<QAbstractButton>(QStringLiteral("关闭")), &QAbstractButton::clicked,
            this, &QWidget::close);
    const auto link = [this](const char* name) {
        return m_controls.get<HyperlinkBox>(QString::fromUtf8(name));
    };
    // The numbers do not follow the places: 超级链接框3 is the middle link and 超级链接框2 the right one.
    connect(link("超级链接框1"), &HyperlinkBox::leftPressed, this, &AboutWindow::onWebSitePressed);
    connect(link("超级链接框2"), &HyperlinkBox::leftPressed, this, &AboutWindow::onContactPressed);
    connect(link("超级链接框3"), &HyperlinkBox::leftPressed, this,
            &AboutWindow::onDesignSitePressed);
}

void AboutWindow::onWebSitePressed()
{
    // The address is read at each press, not stored when the window is built.
    openInBrowser(m_shell, QString::fromStdString(m_settings.WebSiteAddress));
}

void AboutWindow::onContactPressed()
{
    openInBrowser(m_shell, QString::fromStdString(m_settings.ContactPageAddress));
}

void AboutWindow::onDesignSitePressed()
{
    // Loaded out of sight, in this window's own box; nothing visible happens.
    m_controls.get<BrowserBox>(QStringLiteral("超文本浏览框1"))
        ->setAddress(QString::fromStdString(m_settings.DesignSiteAddress));
}
