#pragma once

#include "catalogue/catalogue.h"
#include "catalogue/cataloguefeed.h"
#include "catalogue/categorynavigation.h"
#include "config/buildsettings.h"
#include "ui/framelesswindow.h"
#include "ui/layout.h"

#include <QPointer>

#include <map>
#include <string>

class BrowserBox;
class DownloadBox;
class Downloads;
class FindStrip;
class Label;
class PageContainer;
class BrowserEngineLoader;
class Shell;
class SuperButton;

// The start-up window: title strip, category links, the catalogue pages and
// the two hidden browser boxes. It lives for the whole run.
class MainWindow final : public FramelessWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)
public:
    MainWindow(const BuildSettings& settings, Shell& shell, BrowserEngineLoader& browser,
               Downloads& downloads, QWidget* parent = nullptr);

    const Controls& controls() const { return m_controls; }
    const CategoryControls& categories() const { return m_categories; }
    DownloadBox* downloadBox() const;  // 超文本浏览框1
    BrowserBox* musicBox() const;      // 背景音乐

    // The drop-down menu that 菜单 shows and that follows this window.
    void setMenuWindow(QWidget* menu);
    QWidget* menuWindow() const { return m_menuWindow; }

    // Runs the catalogue action of an icon button, by its control name.
    void onCatalogueButtonClicked(const QString& button);

    // Puts a verified feed's entries into their slots, in place: captions,
    // icons and what a press does. Slots of an earlier feed that this one
    // does not name go back to the built-in table.
    void applyCatalogueFeed(const CatalogueFeed& feed);
    // The feed entry now in a slot, or null.
    const FeedEntry* feedEntry(const QString& button) const;

Q_SIGNALS:
    // 关闭 was pressed: the close confirmation takes over.
    void closeRequested();
    // Catalogue entries whose windows live elsewhere.
    void videoWindowRequested();
    void reminderRequested(const QString& button); // me1
    void usageNoteRequested();                     // 按钮1

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    void nameIcons();
    void buildCatalogue(PageContainer* pages);
    void NavigateDownload(const QString& address);
    void onCreated();
    void onPositionChanged();
    void onMenuClicked();
    void onMinimiseClicked();
    void onCloseClicked();
    void onTaglineClicked();
    FindStrip* findStripFor(const QString& typed); // null until text starts a query

    const BuildSettings& m_settings;
    Shell& m_shell;
    Controls m_controls;
    CategoryControls m_categories;
    QPointer<QWidget> m_menuWindow;
    // Slots filled by the feed: the entry, and what draws its icon.
    struct FedSlot
    {
        FeedEntry feed;
        CatalogueEntry look;
    };
    std::map<std::string, FedSlot> m_fed;
    // The catalogue's icons and captions by button, as built: looked up
    // by name at start and at every feed, where searching the window's 400
    // controls for each of 200 names took nearly half of its building.
    std::map<std::string, SuperButton*> m_icons;
    std::map<std::string, Label*> m_captionLabels;
    FindStrip* m_find = nullptr; // made when first wanted
};
