#include "videoparsewindow.h"

#include "ui/nativewindow.h"
#include "windows/windowlook.h"

#include "system/shell.h"
#include "ui/controls.h"
#include "ui/framelesswindow.h"
#include "ui/keyboard.h"

#include <QUrl>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

using namespace look;


struct SiteButton
{
    const char* name;
    const char* caption;
    int x, y;
};

constexpr SiteButton SiteButtons[] = {
    {"query1", "腾讯", 20, 236},  {"query2", "爱奇艺", 116, 236}, {"query3", "优酷", 212, 236},
    {"query4", "乐视", 316, 236}, {"query5", "芒果", 20, 292},    {"query6", "土豆", 116, 292},
    {"query7", "搜狗", 212, 292}, {"query8", "PPTV", 316, 292},
};

// The badge on the text buttons: our own golden "VIP" seal.
QPixmap vipBadge()
{
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gold(0, 0, 0, 64);
    gold.setColorAt(0, QColor(255, 214, 102));
    gold.setColorAt(1, QColor(214, 150, 32));
    p.setBrush(gold);
    p.setPen(QPen(QColor(160, 105, 20), 2));
    p.drawEllipse(QRectF(3, 3, 58, 58));
    QFont f(u"微软雅黑"_s);
    f.setBold(true);
    f.setPixelSize(20);
    p.setFont(f);
    p.setPen(QColor(110, 60, 0));
    p.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter, u"VIP"_s);
    return pm;
}

QPixmap glyphPicture(bool cross)
{
    QPixmap pm(30, 30);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 2));
    if (cross) {
        p.drawLine(9, 9, 21, 21);
        p.drawLine(21, 9, 9, 21);
    } else {
        p.drawLine(9, 15, 21, 15);
    }
    return pm;
}

const ControlSpec kLayout[] = {
    {.name = "loadMiniInfoWin", .kind = ControlKind::PictureBox, .x = 8, .y = 12, .w = 24,
     .h = 24},
    {.name = "标签EX2", .kind = ControlKind::TransparentLabel, .x = 12, .y = 48, .w = 120,
     .h = 40, .text = "输入视频链接", .font = YaHei},
    {.name = "Edit_box_2", .kind = ControlKind::EditBox, .x = 140, .y = 48, .w = 224, .h = 40,
     .font = YaHei, .spoken = "输入视频链接"},
    {.name = "标签EX3", .kind = ControlKind::TransparentLabel, .x = 12, .y = 104, .w = 120,
     .h = 40, .text = "选择视频节点", .font = YaHei},
    {.name = "query", .kind = ControlKind::SuperButton, .x = 164, .y = 160, .w = 176, .h = 48,
     .text = "进入", .font = {"微软雅黑", 16}, .fill = qRgb(255, 248, 230),
     .textColour = qRgb(140, 80, 0), .hover = qRgb(255, 238, 200), .pressed = qRgb(250, 225, 170),
     .handCursor = true},
    {.name = "btn_close1", .kind = ControlKind::SuperButton, .x = 350, .w = 32, .h = 30,
     .hover = qRgb(235, 235, 235), .pressed = qRgb(220, 220, 220), .spoken = "最小化"},
    {.name = "btn_close", .kind = ControlKind::SuperButton, .x = 380, .w = 32, .h = 30,
     .hover = CloseHover, .pressed = ClosePressed, .spoken = "关闭"},
};

} // namespace

VideoParseWindow::VideoParseWindow(const BuildSettings& settings, Shell& shell, QWidget* owner)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_settings(settings)
    , m_shell(shell)
    , m_owner(owner)
{
    setObjectName(u"VideoParseWindow"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    // It draws no title: the taskbar names it by the entry that opens it.
    setWindowTitle(u"vip视频解析"_s);
    setFixedSize(413, 340);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    buildControls(this, kLayout, m_controls);
    auto* edit = m_controls.get<QLineEdit>(u"Edit_box_2"_s);
    // The prompt is a hint shown while the box is empty, not content.
    edit->setPlaceholderText(u"       电影粘贴链接或者名字"_s);

    auto* nodes = new QComboBox(this);
    nodes->setObjectName(u"组合框EX1"_s);
    nodes->setAccessibleName(u"选择视频节点"_s); // as the label beside it says
    nodes->setGeometry(140, 104, 224, 40);
    nodes->setFont(fontFor(YaHei, nodes->font()));
    for (const char* node : NodeList)
        nodes->addItem(QString::fromUtf8(node));
    nodes->setCurrentIndex(0);
    m_controls.add(nodes->objectName(), nodes);

    const QPixmap badge = vipBadge();
    auto* enter = m_controls.get<SuperButton>(u"query"_s);
    enter->setPicture(badge);
    connect(enter, &QAbstractButton::clicked, this, &VideoParseWindow::OpenParsePage);
    // Enter in the address box presses 进入.
    connect(edit, &QLineEdit::returnPressed, enter, [enter] { enter->animateClick(); });

    for (std::size_t i = 0; i < std::size(SiteButtons); ++i) {
        const SiteButton& s = SiteButtons[i];
        auto* b = new SuperButton(this);
        b->setObjectName(QString::fromUtf8(s.name));
        b->setGeometry(s.x, s.y, 80, 40);
        b->setText(QString::fromUtf8(s.caption));
        b->setFont(fontFor(YaHei, b->font()));
        b->setPicture(badge);
        b->setHandCursor(true);
        b->setLook({QColor(90, 60, 20), QColor(255, 250, 238), QColor(255, 238, 200),
                    QColor(250, 225, 170)});
        m_controls.add(b->objectName(), b);
        const QString address = QString::fromStdString(m_settings.VideoSiteAddresses[i]);
        connect(b, &QAbstractButton::clicked, this,
                [this, address] { openInBrowser(m_shell, address); });
    }

    auto* minimise = m_controls.get<SuperButton>(u"btn_close1"_s);
    minimise->setPicture(glyphPicture(false));
    connect(minimise, &QAbstractButton::clicked, this, &QWidget::showMinimized);
    auto* close = m_controls.get<SuperButton>(u"btn_close"_s);
    close->setPicture(glyphPicture(true));
    // No UI kit, so no kit runtime file to delete: the button only closes.
    connect(close, &QAbstractButton::clicked, this, &QWidget::close);

    // The keyboard reads the window as the eye does; it starts in the
    // address box, ready for a pasted link.
    orderTabsByPlace(this);
    edit->setFocus(Qt::OtherFocusReason);
}

VideoParseWindow::~VideoParseWindow()
{
    restoreOtherWindows();
}

void VideoParseWindow::open()
{
    // Every other window without a parent is disabled, each keeping its
    // earlier state to get back. The owner is the window system's owner
    // only: as a Qt parent, disabling it would disable this window too.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && !w->parentWidget()) {
            m_disabled.append({w, w->isEnabled()});
            w->setEnabled(false);
        }
    }
    setWindowModality(Qt::ApplicationModal);
    const QScreen* screen = m_owner ? m_owner->screen() : this->screen();
    move(centredPlace(screen->availableGeometry(), size()));
    winId();
    if (m_owner && m_owner->windowHandle())
        windowHandle()->setTransientParent(m_owner->windowHandle());
    show();
    activateWindow();
    // A click on the blocked owner brings this window back, also from the
    // taskbar's minimised state.
    if (m_owner && m_owner->windowHandle())
        watchBlockedActivation(m_owner->windowHandle(), this, [this] { bringBack(this); });
}

void VideoParseWindow::restoreOtherWindows()
{
    for (const auto& [window, wasEnabled] : std::as_const(m_disabled))
        if (window)
            window->setEnabled(wasEnabled);
    m_disabled.clear();
}

void VideoParseWindow::OpenParsePage()
{
    const int node = m_controls.get<QComboBox>(u"组合框EX1"_s)->currentIndex();
    if (node < 0 || node >= int(NodeList.size()))
        return;
    // The text goes whole, untrimmed and unchecked, as the query's value:
    // percent-encoded, so that an "&" or "#" in a pasted address does not
    // cut it short (the service decodes it).
    const QString text = m_controls.get<QLineEdit>(u"Edit_box_2"_s)->text();
    openInBrowser(m_shell, QString::fromStdString(m_settings.ParseServiceAddress) + u"/?url="_s
                               + QString::fromLatin1(QUrl::toPercentEncoding(text)));
}

void VideoParseWindow::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (pressFocusedButton(this, e))
        return;
    QWidget::keyPressEvent(e);
}
