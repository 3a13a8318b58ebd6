#include "mainwindow.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "windows/findstrip.h"
#include "windows/windowlook.h"

#include "catalogue/catalogue.h"
#include "catalogue/packageicons.h"
#include "catalogue/packagefinder.h"
#include "config/siteaddresses.h"
#include "system/shell.h"
#include "ui/controls.h"
#include "web/browserbox.h"
#include "web/downloads.h"

#include <QAbstractButton>
#include <QPushButton>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace look;
using namespace Qt::StringLiterals;


// Rows above the category links.
const ControlSpec kTitleRows[] = {
    {.name = "dt", .kind = ControlKind::Label, .w = 950, .h = 650, .fill = qRgb(160, 160, 160)},
    {.name = "外形框1", .kind = ControlKind::ShapeBox, .x = 1, .y = 1, .w = 948, .h = 648,
     .fill = White, .outline = qRgb(192, 192, 192)},
    {.name = "外形框2", .kind = ControlKind::ShapeBox, .parent = "外形框1", .w = 950, .h = 35,
     .fill = Green},
    {.name = "标签", .kind = ControlKind::TransparentLabel, .parent = "外形框2", .x = 8, .y = 6,
     .w = 180, .h = 24, .text = "设计师UI软件Kivo-拒绝Zelta版", .font = YaHei,
     .textColour = White, .disabled = true},
    {.name = "背景音乐", .kind = ControlKind::BrowserBox, .parent = "外形框2", .x = 208, .y = 8,
     .w = 32, .h = 24, .invisible = true},
    {.name = "菜单", .kind = ControlKind::SuperButton, .parent = "外形框2", .x = 749, .y = -1,
     .w = 50, .h = 35, .text = "设置", .font = YaHei, .textColour = White, .hover = GreenHover,
     .pressed = GreenPressed, .hint = "设置"},
    {.name = "最小化", .kind = ControlKind::SuperButton, .parent = "外形框2", .x = 799, .y = -1,
     .w = 50, .h = 35, .text = "─", .font = {"新宋体", 12}, .textColour = White,
     .hover = GreenHover, .pressed = GreenPressed, .hint = "最小化"},
    {.name = "关闭1", .kind = ControlKind::SuperButton, .parent = "外形框2", .x = 849, .y = -1,
     .w = 50, .h = 35, .text = "□", .font = {"宋体", 12}, .textColour = White,
     .hover = GreenHover, .pressed = GreenPressed, .hint = "最大化"},
    {.name = "关闭", .kind = ControlKind::SuperButton, .parent = "外形框2", .x = 899, .y = -1,
     .w = 50, .h = 35, .text = "×", .font = {"微软雅黑", 18}, .textColour = White,
     .hover = CloseHover,
     .pressed = ClosePressed, .hint = "关闭"},
    {.name = "透明_1", .kind = ControlKind::TransparentLabel, .parent = "外形框2", .x = 850,
     .y = -1, .w = 50, .h = 35},
    {.name = "透明_", .kind = ControlKind::TransparentLabel, .parent = "外形框2", .x = 880,
     .w = 35, .h = 35},
};

// Rows below the category links. The page container's text lists its page
// captions (see pageCaptions()).
const ControlSpec kBodyRows[] = {
    {.name = "滑块", .kind = ControlKind::PictureBox, .parent = "外形框1", .y = 31, .w = 65,
     .h = 8, .fill = qRgb(38, 170, 71)},
    {.name = "图片框2", .kind = ControlKind::PictureBox, .parent = "外形框1", .x = 315, .y = 62,
     .w = 2, .h = 35, .fill = qRgb(252, 252, 252)},
    {.name = "图片框4", .kind = ControlKind::PictureBox, .parent = "外形框1", .x = 632, .y = 62,
     .w = 2, .h = 35, .fill = qRgb(252, 252, 252)},
    {.name = "选择夹1", .kind = ControlKind::PageContainer, .parent = "外形框1", .x = 4, .y = 75,
     .w = 940, .h = 570},
    {.name = "确定", .kind = ControlKind::SuperButton, .parent = "外形框1", .x = 767, .y = 617,
     .w = 176, .h = 26, .text = " 让心情不在Zelta，为软件而生！", .font = YaHei,
     .fill = White, .textColour = Green, .hover = qRgb(240, 250, 243),
     .pressed = qRgb(220, 244, 228)},
    {.name = "超文本浏览框1", .kind = ControlKind::DownloadBox, .parent = "选择夹1/1", .x = 963,
     .y = 300, .w = 80, .h = 72},
};

std::vector<ControlSpec> layoutTable()
{
    std::vector<ControlSpec> rows(std::begin(kTitleRows), std::end(kTitleRows));
    for (std::size_t p = 0; p < CategoryLinks.size(); ++p) {
        rows.push_back({.name = CategoryLinks[p].name, .kind = ControlKind::HyperlinkBox,
                        .parent = "外形框1", .x = CATEGORY_LINK_PITCH * int(p),
                        .y = CATEGORY_LINK_TOP, .w = CATEGORY_LINK_WIDTH,
                        .h = CATEGORY_LINK_HEIGHT, .text = CategoryLinks[p].name, .font = YaHei,
                        .fill = UNSELECTED_LINK_COLOUR, .textColour = LINK_CAPTION_COLOUR,
                        .hover = LINK_CAPTION_HOVER_COLOUR,
                        .pressed = LINK_CAPTION_PRESSED_COLOUR});
    }
    rows.insert(rows.end(), std::begin(kBodyRows), std::end(kBodyRows));
    return rows;
}

} // namespace

MainWindow::MainWindow(const BuildSettings& settings, Shell& shell, BrowserEngineLoader& browser,
                       Downloads& downloads, QWidget* parent)
    : FramelessWindow(parent)
    , m_settings(settings)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("MainWindow"));
    setFixedSize(950, 650);
    setWindowTitle(QString());

    // The page container's pages must exist before the rows placed on them.
    const std::vector<ControlSpec> rows = layoutTable();
    const auto pagesRow = std::find_if(rows.begin(), rows.end(), [](const ControlSpec& s) {
        return s.kind == ControlKind::PageContainer;
    });
    buildControls(this, std::span(rows.begin(), pagesRow + 1), m_controls, &browser, &downloads);
    auto* pages = m_controls.get<PageContainer>(QStringLiteral("选择夹1"));
    for (const CategoryLink& link : CategoryLinks)
        pages->addPage(QString::fromUtf8(link.pageCaption));
    buildCatalogue(pages);
    buildControls(this, std::span(pagesRow + 1, rows.end()), m_controls, &browser, &downloads);

    for (std::size_t p = 0; p < CategoryLinks.size(); ++p)
        m_categories.links[p] =
            m_controls.get<HyperlinkBox>(QString::fromUtf8(CategoryLinks[p].name));
    m_categories.marker = m_controls.get<PictureBox>(QStringLiteral("滑块"));
    m_categories.pages = pages;

    for (HyperlinkBox* link : m_categories.links) {
        connect(link, &HyperlinkBox::leftPressed, this,
                [this, link] { selectCategory(m_categories, link); });
    }
    const auto button = [this](const char* name) {
        return m_controls.get<QAbstractButton>(QString::fromUtf8(name));
    };
    connect(button("菜单"), &QAbstractButton::clicked, this, &MainWindow::onMenuClicked);
    connect(button("最小化"), &QAbstractButton::clicked, this, &MainWindow::onMinimiseClicked);
    connect(button("关闭"), &QAbstractButton::clicked, this, &MainWindow::onCloseClicked);
    connect(button("确定"), &QAbstractButton::clicked, this, &MainWindow::onTaglineClicked);
    // 关闭1 ("□") has no handler: the window is never maximised.
    connect(this, &FramelessWindow::positionChanged, this, &MainWindow::onPositionChanged);
    // Type to find: letters typed here (an input method's too) open the strip.
    setAttribute(Qt::WA_InputMethodEnabled);
    nameIcons();

    onCreated();
}

void MainWindow::buildCatalogue(PageContainer* pages)
{
    for (const CatalogueEntry& entry : catalogueTable()) {
        QWidget* page = pages->page(entry.page);
        const CatalogueRect icon = catalogueIconRect(entry);
        auto* button = new SuperButton(page);
        button->setObjectName(QString::fromStdString(entry.button));
        m_icons[entry.button] = button;
        button->setGeometry(icon.x, icon.y, icon.w, icon.h);
        button->setText(QString::fromStdString(catalogueButtonText(entry.page)));
        button->setHandCursor(true);
        button->setLook({Qt::black, QColor(), QColor(0, 0, 0, 14), QColor(0, 0, 0, 30)});
        button->setPicturePainter(
            [&entry, size = icon.w](QPainter& p) { paintPackageIcon(p, entry, size); }, icon.w);
        connect(button, &QAbstractButton::clicked, this,
                [this, name = button->objectName()] { onCatalogueButtonClicked(name); });

        if (const CatalogueRect cap = catalogueCaptionRect(entry); cap.w > 0) {
            auto* label = new Label(page);
            label->setObjectName(QString::fromStdString(entry.caption));
            label->setGeometry(cap.x, cap.y, cap.w, cap.h);
            label->setText(QString::fromStdString(entry.caption));
            label->setTextColour(Qt::black);
            label->setAlignment(Qt::AlignCenter);
            label->setReactsToPress(false);
            label->setFitText(true); // "Windows10" is wider than its 63 pixels
            label->setReadOut(false);  // the icon above is named by it
            m_captionLabels[entry.button] = label;
        }
    }

    const CatalogueExtraButton& extra = USAGE_BUTTON;
    auto* usage = new LowPushButton(QString::fromUtf8(extra.caption), pages->page(extra.page));
    usage->setObjectName(QString::fromUtf8(extra.name));
    usage->setGeometry(extra.rect.x, extra.rect.y, extra.rect.w, extra.rect.h);
    usage->raise();
    connect(usage, &QAbstractButton::clicked, this, &MainWindow::usageNoteRequested);
}

void MainWindow::applyCatalogueFeed(const CatalogueFeed& feed)
{
    std::map<std::string, FedSlot> fed;
    for (const FeedEntry& e : feed.entries) {
        const CatalogueEntry* slot = findCatalogueEntry(e.button);
        if (!slot)
            continue; // a parsed feed names only slots that exist
        CatalogueEntry look = *slot;
        // The tile shows the caption's first two characters, as the
        // built-in entries show a short name (more do not fit).
        look.icon = QString::fromStdString(e.caption).left(2).toStdString();
        fed[e.button] = {e, look};
    }
    std::vector<std::string> touched;
    for (const auto& [button, _] : m_fed)
        touched.push_back(button);
    for (const auto& [button, _] : fed)
        touched.push_back(button);
    m_fed = std::move(fed);

    for (const std::string& button : touched) {
        const CatalogueEntry* slot = findCatalogueEntry(button);
        const auto i = m_icons.find(button);
        if (!slot || i == m_icons.end())
            continue;
        SuperButton* icon = i->second;
        const auto it = m_fed.find(button);
        const CatalogueEntry& look = it != m_fed.end() ? it->second.look : *slot;
        icon->setPicturePainter(
            [&look, size = icon->width()](QPainter& p) { paintPackageIcon(p, look, size); },
            icon->width());
        if (auto l = m_captionLabels.find(button); l != m_captionLabels.end())
            l->second->setText(it != m_fed.end() ? QString::fromStdString(it->second.feed.caption)
                                                 : QString::fromStdString(slot->caption));
    }
    nameIcons();
}

// What a screen reader calls each icon: its package (page 1's by its file
// name, a fed slot by the feed's caption), the others by what they do;
// placeholders are numbered on their page so that no two read alike.
void MainWindow::nameIcons()
{
    std::map<std::string, std::string> fedCaptions;
    for (const auto& [button, slot] : m_fed)
        fedCaptions[button] = slot.feed.caption;
    std::map<std::string, std::string> packages;
    for (ShownPackage& p : shownPackages(fedCaptions))
        packages[p.button] = std::move(p.caption);
    std::map<int, int> placeholders; // by page
    for (const CatalogueEntry& e : catalogueTable()) {
        const auto i = m_icons.find(e.button);
        if (i == m_icons.end())
            continue;
        SuperButton* icon = i->second;
        QString name;
        if (const auto it = packages.find(e.button); it != packages.end())
            name = QString::fromStdString(it->second);
        else if (e.action == CatalogueAction::ShowReminder)
            name = u"复制解压密码"_s;
        else
            name = u"%1 %2"_s.arg(QString::fromUtf8(PLACEHOLDER_CAPTION))
                       .arg(++placeholders[e.page]);
        icon->setAccessibleName(name);
        const FeedEntry* fed = feedEntry(icon->objectName());
        icon->setAccessibleDescription(fed && !fed->sha256.empty() ? u"已校验"_s : QString());
    }
}

const FeedEntry* MainWindow::feedEntry(const QString& button) const
{
    const auto it = m_fed.find(button.toStdString());
    return it == m_fed.end() ? nullptr : &it->second.feed;
}

void MainWindow::onCatalogueButtonClicked(const QString& button)
{
    if (const FeedEntry* fed = feedEntry(button)) {
        // The feed's entries are downloads.
        NavigateDownload(QString::fromStdString(fed->address));
        return;
    }
    const CatalogueEntry* entry = findCatalogueEntry(button.toStdString());
    if (!entry)
        return;
    const QString address = QString::fromStdString(catalogueAddress(*entry, m_settings));
    switch (entry->action) {
    case CatalogueAction::NavigateDownload:
        NavigateDownload(address);
        break;
    case CatalogueAction::OpenInBrowser:
        openInBrowser(m_shell, address);
        break;
    case CatalogueAction::OpenVideoWindow:
        Q_EMIT videoWindowRequested();
        break;
    case CatalogueAction::ShowReminder:
        Q_EMIT reminderRequested(button);
        break;
    case CatalogueAction::None:
        break; // a placeholder
    }
}

void MainWindow::NavigateDownload(const QString& address)
{
    // The hidden box fetches it and offers the file; the catalogue keeps no
    // record of it.
    downloadBox()->setAddress(address);
}

DownloadBox* MainWindow::downloadBox() const
{
    return m_controls.get<DownloadBox>(QStringLiteral("超文本浏览框1"));
}

BrowserBox* MainWindow::musicBox() const
{
    return m_controls.get<BrowserBox>(QStringLiteral("背景音乐"));
}

void MainWindow::setMenuWindow(QWidget* menu)
{
    m_menuWindow = menu;
    // Placed at once, so that it never shows away from this window before
    // the first move.
    onPositionChanged();
}

void MainWindow::onCreated()
{
    selectCategory(m_categories, m_categories.links[0]);
}

void MainWindow::onPositionChanged()
{
    if (m_menuWindow)
        m_menuWindow->move(x() + width() - 200, y() + 35);
}

void MainWindow::onMenuClicked()
{
    // The menu stays where the last position change put it. It is made the
    // active window on top: it hides when it loses that, and a menu shown
    // without it would never be told to hide.
    if (m_menuWindow) {
        m_menuWindow->setVisible(true);
        m_menuWindow->raise();
        m_menuWindow->activateWindow();
    }
}

void MainWindow::onMinimiseClicked()
{
    // The menu belongs to this window: it never floats alone on the desktop.
    if (m_menuWindow)
        m_menuWindow->setVisible(false);
    setWindowState(windowState() | Qt::WindowMinimized);
}

void MainWindow::onCloseClicked()
{
    Q_EMIT closeRequested();
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    if (!e->spontaneous()) {
        FramelessWindow::closeEvent(e);
        return;
    }
    // The system's close request (the keyboard's close command, the
    // taskbar's) asks first, as 关闭 does; the window itself never closes.
    e->ignore();
    if (isEnabled())
        onCloseClicked();
}

FindStrip* MainWindow::findStripFor(const QString& typed)
{
    // Made at the first text that starts a query: its edit box alone laid
    // out a font of its own before the first paint.
    if (!m_find && FindStrip::startsQuery(typed)) {
        m_find = new FindStrip([this] {
            std::map<std::string, std::string> fed;
            for (const auto& [name, slot] : m_fed)
                fed[name] = slot.feed.caption;
            return shownPackages(fed);
        }, this);
    }
    return m_find;
}

void MainWindow::inputMethodEvent(QInputMethodEvent* e)
{
    FindStrip* find = findStripFor(e->commitString());
    if (!find || !find->offerInputMethod(e))
        FramelessWindow::inputMethodEvent(e);
}

void MainWindow::keyPressEvent(QKeyEvent* e)
{
    if (FindStrip* find = findStripFor(e->text()); find && find->offerKey(e))
        return;
    // Ctrl+Tab and Ctrl+Shift+Tab go through the categories, as the tabs
    // of a tabbed window do; a press of the link, so the same steps run.
    const bool tab = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab;
    if (!tab || !(e->modifiers() & Qt::ControlModifier)) {
        FramelessWindow::keyPressEvent(e);
        return;
    }
    const int count = int(m_categories.links.size());
    const bool back = e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
    const int next = (m_categories.pages->currentIndex() + (back ? count - 1 : 1)) % count;
    QWidget* focused = focusWidget();
    const bool inPage = focused && m_categories.pages->isAncestorOf(focused);
    const bool onLink = std::find(m_categories.links.begin(), m_categories.links.end(), focused)
        != m_categories.links.end();
    selectCategory(m_categories, m_categories.links[next]);
    // The keyboard follows: from a page to the new page's first icon, from
    // a link to the new link.
    QWidget* target = nullptr;
    if (onLink) {
        target = m_categories.links[next];
    } else if (inPage) {
        QWidget* page = m_categories.pages->page(next);
        for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
            if (page->isAncestorOf(w) && w->isVisible() && w->isEnabled()
                && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
                target = w;
                break;
            }
        }
    }
    if (target) {
        setAttribute(Qt::WA_KeyboardFocusChange);
        target->setFocus(Qt::TabFocusReason);
    }
}

void MainWindow::onTaglineClicked()
{
    openInBrowser(m_shell, QString::fromStdString(forumPageAddress(m_settings)));
}
