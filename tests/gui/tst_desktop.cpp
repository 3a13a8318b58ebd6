// The program on a desktop with a window manager, driven by real X input:
// moving by dragging (and not by clicking), the menu's showing and hiding,
// minimising, the native windows staying put while hidden browser boxes
// work, activation never resting on a disabled window, the frames and
// titles the manager is given, and every window used from the keyboard.

#include "catalogue/catalogue.h"
#include "cataloguelisting.h"
#include "demoserver.h"
#include "desktop.h"
#include "programfixture.h"
#include "testmain.h"
#include "testsettings.h"
#include "ui/controls.h"
#include "update/updatelogic.h"
#include "web/browserbox.h"
#include "web/downloads.h"
#include "windows/aboutwindow.h"
#include "windows/closeconfirmwindow.h"
#include "windows/feedbackwindow.h"
#include "windows/mainwindow.h"
#include "windows/menuwindow.h"
#include "windows/settingswindow.h"
#include "windows/videoparsewindow.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {
void recordEnd(int) {}

template <class T>
T* topLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    return nullptr;
}

template <class T>
T* control(QWidget* window, const QString& name)
{
    auto* c = window->findChild<T*>(name);
    if (!c)
        qFatal("no control %s", qPrintable(name));
    return c;
}

// A point of the window that no enabled control covers: the green title strip.
const QPoint BlankPoint(501, 18);
// A point of the disabled title text.
const QPoint TitleTextPoint(1 + 8 + 40, 1 + 6 + 12);
} // namespace

class TestDesktop final : public QObject
{
    Q_OBJECT

    BuildSettings m_settings;
    DemoServer m_files;
    BrowserEngineLoader m_browser;
    QTemporaryDir m_configDir;
    ProgramFixture m_program;

    MainWindow& main() { return m_program.main(); }
    MenuWindow& menu() { return *m_program.launcher->menuWindow(); }

    QPoint mainAt(QPoint local) { return main().mapToGlobal(local); }
    // The find strip, made at the first typed letter; null while not shown.
    QWidget* shownStrip()
    {
        auto* strip = main().findChild<QWidget*>(u"查找条"_s);
        return strip && strip->isVisible() ? strip : nullptr;
    }

    void clickButton(QWidget* window, const QString& name)
    {
        auto* b = control<QWidget>(window, name);
        QVERIFY(desktop::click(b->mapToGlobal(b->rect().center())));
    }

    // The pointer is parked away from every window between steps.
    void parkPointer() { QVERIFY(desktop::moveTo({5, 1000})); }

    void openMenu()
    {
        clickButton(&main(), u"菜单"_s);
        QTRY_VERIFY(menu().isVisible());
        QTRY_VERIFY(desktop::isManagerActive(&menu()));
    }

    template <class T>
    static T* awaited()
    {
        return QTest::qWaitFor([] { return topLevel<T>() != nullptr; }) ? topLevel<T>() : nullptr;
    }

    // Opens a window as a user does and waits until the manager made it the
    // active one. The video window is opened as its catalogue entry does.
    QWidget* openWindow(const QString& name)
    {
        QWidget* w = nullptr;
        const auto fromMenu = [this](const char* entry) {
            openMenu();
            clickButton(&menu(), QString::fromUtf8(entry));
        };
        if (name == u"MainWindow") {
            w = &main();
        } else if (name == u"MenuWindow") {
            openMenu();
            w = &menu();
        } else if (name == u"CloseConfirmWindow") {
            clickButton(&main(), u"关闭"_s);
            w = awaited<CloseConfirmWindow>();
        } else if (name == u"AboutWindow") {
            fromMenu("超级按钮4");
            w = awaited<AboutWindow>();
        } else if (name == u"FeedbackWindow") {
            fromMenu("超级按钮3");
            w = awaited<FeedbackWindow>();
        } else if (name == u"SettingsWindow") {
            fromMenu("超级按钮1");
            w = awaited<SettingsWindow>();
        } else if (name == u"VideoParseWindow") {
            auto* video = new VideoParseWindow(m_settings, m_program.shell, &main());
            video->open();
            w = video;
        }
        if (w && !QTest::qWaitFor([w] { return desktop::isManagerActive(w); }))
            return nullptr;
        return w;
    }

    static QString focused(const QWidget* window) { return desktop::focusedIn(window); }

    // Tabs until the control has the focus; false when Tab moves nothing
    // or a round passes without it.
    static bool tabTo(const QWidget* window, const QString& control)
    {
        for (int i = 0; i < 64 && focused(window) != control; ++i) {
            const QString before = focused(window);
            if (!desktop::key(u"Tab"_s))
                return false;
            if (!QTest::qWaitFor([&] { return focused(window) != before; }, 2000))
                return false; // Tab moved nothing
        }
        return focused(window) == control;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!desktop::hasWindowManager())
            QSKIP("needs an X display with a window manager (scripts/with-desktop.sh)");
        m_files.addCatalogue();
        m_files.addFeedFiles();
        QVERIFY(m_files.start());
        m_settings = testSettings();
        for (std::string* host : {&m_settings.SoftwareFileServer, &m_settings.ImageStoreHost,
                                  &m_settings.SecondFileHost, &m_settings.ShareSite,
                                  &m_settings.DesignSiteAddress})
            *host = m_files.baseAddress();
    }

    void init()
    {
        m_program.start(m_settings, m_browser,
                        m_configDir.filePath(u"Music configuration.ini"_s), &recordEnd);
        // The program makes its own window active: the test does not help.
        QTRY_VERIFY(desktop::isManagerActive(&main()));
        QTRY_VERIFY(m_program.launcher->menuWindow());
    }

    void cleanup()
    {
        deleteLeftoverWindows();
        m_program.stop();
        parkPointer();
    }

    void aQuickClickNeverMovesTheWindow_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::newRow("blank point") << BlankPoint;
        QTest::newRow("title text") << TitleTextPoint;
    }

    void aQuickClickNeverMovesTheWindow()
    {
        QFETCH(QPoint, point);
        const QPoint before = main().pos();
        QVERIFY(desktop::click(mainAt(point)));
        QTest::qWait(200);
        // A window left in the manager's move would follow the pointer now.
        QVERIFY(desktop::moveTo(mainAt(point) + QPoint(120, 90)));
        QTest::qWait(300);
        QVERIFY(desktop::moveTo(mainAt(point) + QPoint(-60, 140)));
        QTest::qWait(300);
        QCOMPARE(main().pos(), before);
        // And the next click is an ordinary click again: the menu opens.
        openMenu();
    }

    void draggingMovesTheWindowWithThePointer_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::newRow("blank point") << BlankPoint;
        QTest::newRow("title text") << TitleTextPoint;
    }

    void draggingMovesTheWindowWithThePointer()
    {
        QFETCH(QPoint, point);
        const QPoint before = main().pos();
        const QPoint offset(70, 45);
        QVERIFY(desktop::drag(mainAt(point), mainAt(point) + offset));
        QTRY_COMPARE(main().pos(), before + offset);
        // The move ended with the release: moving on leaves the window where it is.
        QVERIFY(desktop::moveTo(mainAt(point) + QPoint(100, 100)));
        QTest::qWait(300);
        QCOMPARE(main().pos(), before + offset);
    }

    void theMenuOpensOnTopAndGoesAwayEveryTime()
    {
        for (int round = 0; round < 3; ++round) {
            openMenu();
            QTRY_VERIFY(desktop::isAbove(&menu(), &main()));
            QVERIFY(desktop::click(mainAt(BlankPoint)));
            QTRY_VERIFY(!menu().isVisible());
            QTRY_VERIFY(desktop::isManagerActive(&main()));
        }
        // An entry of the menu is still reachable.
        openMenu();
        clickButton(&menu(), u"超级按钮3"_s);
        QTRY_VERIFY(topLevel<FeedbackWindow>());
        QTRY_VERIFY(!menu().isVisible());
    }

    void minimisingWithTheMenuOpenHidesTheMenu()
    {
        QSignalSpy sizeChanged(&main(), &FramelessWindow::sizeChanged);
        openMenu();
        clickButton(&main(), u"最小化"_s);
        QTRY_VERIFY(main().isMinimized());
        QTRY_VERIFY(!menu().isVisible());
        // Restored by the window manager, as the taskbar does.
        QVERIFY(desktop::xdotool({u"windowactivate"_s, QString::number(main().winId())}));
        QTRY_VERIFY(!main().isMinimized());
        QTRY_VERIFY(desktop::isManagerActive(&main()));
        QVERIFY(!menu().isVisible());
        QCOMPARE(sizeChanged.count(), 2); // once each way
    }

    void hiddenBrowserBoxesKeepTheWindowsNativeWindow()
    {
        const WId mainId = main().winId();
        // A press on an icon of the first page: the hidden download box fetches.
        auto* icon = control<QWidget>(&main(), u"谷歌浏览器64"_s);
        auto* box = control<DownloadBox>(&main(), u"超文本浏览框1"_s);
        QSignalSpy fetched(box, &DownloadBox::navigated);
        QVERIFY(desktop::click(icon->mapToGlobal(icon->rect().center())));
        QTRY_VERIFY_WITH_TIMEOUT(fetched.count() >= 1, 60000);
        // The music box's engine page, also hidden.
        QSignalSpy loaded(main().musicBox(), &BrowserBox::loadFinished);
        main().musicBox()->setAddress(u"http://127.0.0.1:9/song"_s);
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1, 60000);
        QTest::qWait(500);
        QCOMPARE(main().winId(), mainId);
        QVERIFY(desktop::rootWindows("_NET_CLIENT_LIST").contains(mainId));
        QVERIFY(desktop::isManagerActive(&main()));

        // About's middle link loads the design site out of sight.
        openMenu();
        clickButton(&menu(), u"超级按钮4"_s);
        QTRY_VERIFY(topLevel<AboutWindow>());
        AboutWindow* about = topLevel<AboutWindow>();
        QTRY_VERIFY(desktop::isManagerActive(about));
        const WId aboutId = about->winId();
        auto* design = control<BrowserBox>(about, u"超文本浏览框1"_s);
        QSignalSpy designLoaded(design, &BrowserBox::loadFinished);
        clickButton(about, u"超级链接框3"_s);
        QTRY_VERIFY_WITH_TIMEOUT(designLoaded.count() >= 1, 60000);
        QTest::qWait(500);
        QCOMPARE(about->winId(), aboutId);
        QVERIFY(desktop::isManagerActive(about));
    }

    void aDisabledMainWindowHandsActivationToTheOpenWindow()
    {
        clickButton(&main(), u"关闭"_s);
        QTRY_VERIFY(topLevel<CloseConfirmWindow>());
        QPointer<CloseConfirmWindow> confirm = topLevel<CloseConfirmWindow>();
        QTRY_VERIFY(desktop::isManagerActive(confirm));
        QVERIFY(!main().isEnabled());

        QVERIFY(desktop::click(mainAt({300, 400})));
        QTest::qWait(300);
        QTRY_VERIFY(desktop::isManagerActive(confirm));
        QVERIFY(desktop::key(u"Escape"_s));
        QTRY_VERIFY(confirm.isNull());
        QTRY_VERIFY(desktop::isManagerActive(&main()));
        QVERIFY(main().isEnabled());
    }

    // The keyboard's close command asks first, as 关闭 does.
    void theSystemsCloseRequestGoesThroughTheConfirmation()
    {
        for (int round = 0; round < 2; ++round) {
            QVERIFY(desktop::key(u"alt+F4"_s));
            QTRY_VERIFY(topLevel<CloseConfirmWindow>());
            QPointer<CloseConfirmWindow> confirm = topLevel<CloseConfirmWindow>();
            QTRY_VERIFY(desktop::isManagerActive(confirm));
            QVERIFY(main().isVisible());
            QVERIFY(!main().isEnabled());
            QVERIFY(desktop::key(u"Escape"_s));
            QTRY_VERIFY(confirm.isNull());
            QTRY_VERIFY(desktop::isManagerActive(&main()));
            QVERIFY(main().isVisible());
        }
    }

    // A minimised modal window comes back when its disabled owner is clicked.
    void theMinimisedVideoWindowComesBackOnAClickOnTheMainWindow()
    {
        auto* video = new VideoParseWindow(m_settings, m_program.shell, &main());
        QPointer<VideoParseWindow> guard(video);
        video->open();
        QTRY_VERIFY(desktop::isManagerActive(video));
        clickButton(video, u"btn_close1"_s);
        QTRY_VERIFY(video->isMinimized());
        QVERIFY(main().isVisible());
        QVERIFY(desktop::click(mainAt({300, 400})));
        QTRY_VERIFY(!video->isMinimized());
        QTRY_VERIFY(desktop::isManagerActive(video));
        QVERIFY(desktop::isAbove(video, &main()));
        delete guard.data();
    }

    void theFeedbackHintStandsUntilTheBoxIsEntered()
    {
        openMenu();
        clickButton(&menu(), u"超级按钮3"_s);
        QTRY_VERIFY(topLevel<FeedbackWindow>());
        FeedbackWindow* feedback = topLevel<FeedbackWindow>();
        QTRY_VERIFY(desktop::isManagerActive(feedback));
        auto* edit = control<QPlainTextEdit>(feedback, u"编辑框1"_s);
        const QString hint = QString::fromUtf8(FeedbackWindow::HINT);
        QTest::qWait(200);
        QCOMPARE(edit->toPlainText(), hint);
        QVERIFY(!edit->hasFocus());

        QVERIFY(tabTo(feedback, u"编辑框1"_s));
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(edit->toPlainText(), QString());
        // Left empty, the hint comes back when the box loses the focus.
        QVERIFY(desktop::click(feedback->mapToGlobal(QPoint(250, 8))));
        QTRY_VERIFY(!edit->hasFocus());
        QCOMPARE(edit->toPlainText(), hint);
        // A click in the box enters it.
        QVERIFY(desktop::click(edit->mapToGlobal(edit->rect().center())));
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(edit->toPlainText(), QString());
    }

    void tabGoesThroughEachWindowAsItReads_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("order"); // from the first Tab on
        // The title strip, the 13 links, the first page's icons row by row,
        // and the tagline at the bottom.
        QStringList main = {u"菜单"_s, u"最小化"_s, u"关闭1"_s, u"关闭"_s};
        for (const char* link : {"常用软件", "Adobe软件", "办公软件", "CAD软件", "平面设计",
                                 "三维设计", "影视动画", "建筑设计", "机械设计", "电子电路",
                                 "数据设计", "系统软件", "Kivo软件"})
            main.append(QString::fromUtf8(link));
        std::vector<ListedEntry> first;
        for (const ListedEntry& e : ListedCatalogue())
            if (e.page == 0)
                first.push_back(e);
        std::sort(first.begin(), first.end(), [](const ListedEntry& a, const ListedEntry& b) {
            return std::pair(a.row, a.column) < std::pair(b.row, b.column);
        });
        for (const ListedEntry& e : first)
            main.append(QString::fromUtf8(e.button));
        main.append(u"确定"_s);
        QTest::newRow("main window") << u"MainWindow"_s << main;
        QTest::newRow("menu") << u"MenuWindow"_s
                              << QStringList{u"超级按钮1"_s, u"超级按钮2"_s, u"超级按钮3"_s,
                                             u"超级按钮4"_s};
        QTest::newRow("close confirmation")
            << u"CloseConfirmWindow"_s << QStringList{u"标签2"_s, u"确定"_s, u"取消"_s};
        QTest::newRow("about") << u"AboutWindow"_s
                               << QStringList{u"关闭"_s, u"超级链接框1"_s, u"超级链接框3"_s,
                                              u"超级链接框2"_s};
        QTest::newRow("feedback")
            << u"FeedbackWindow"_s << QStringList{u"标签3"_s, u"编辑框1"_s, u"提交"_s};
        // With no music configuration yet, 关闭音乐 and 开启音乐 open
        // disabled: the keyboard passes them by.
        QTest::newRow("settings")
            << u"SettingsWindow"_s
            << QStringList{u"关闭"_s,     u"更换音乐"_s, u"复制音乐"_s, u"修复工具"_s,
                           u"更新"_s,     u"图标创建"_s, u"恢复默认"_s, u"确定"_s};
        // It opens in its address box, ready for a pasted link.
        QTest::newRow("video window")
            << u"VideoParseWindow"_s
            << QStringList{u"组合框EX1"_s, u"query"_s,      u"query1"_s, u"query2"_s,
                           u"query3"_s,    u"query4"_s,     u"query5"_s, u"query6"_s,
                           u"query7"_s,    u"query8"_s,     u"btn_close1"_s, u"btn_close"_s,
                           u"Edit_box_2"_s};
    }

    void tabGoesThroughEachWindowAsItReads()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, order);
        QPointer<QWidget> w = openWindow(window);
        QVERIFY(w);
        if (window == u"VideoParseWindow")
            QTRY_COMPARE(focused(w), u"Edit_box_2"_s);
        for (const QString& name : order) {
            QVERIFY(desktop::key(u"Tab"_s));
            QTRY_COMPARE(focused(w), name);
        }
        // Round again, and back.
        QVERIFY(desktop::key(u"Tab"_s));
        QTRY_COMPARE(focused(w), order.first());
        QVERIFY(desktop::key(u"shift+Tab"_s));
        QTRY_COMPARE(focused(w), order.last());
        if (window == u"VideoParseWindow")
            delete w.data();
    }

    void enterAndSpacePressTheFocusedControl_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("effect");
        QTest::newRow("menu button, Enter") << u"MainWindow"_s << u"菜单"_s << u"Return"_s
                                            << u"menu shown"_s;
        QTest::newRow("menu button, Space") << u"MainWindow"_s << u"菜单"_s << u"space"_s
                                            << u"menu shown"_s;
        QTest::newRow("category link, Space") << u"MainWindow"_s << u"办公软件"_s
                                              << u"space"_s << u"page 2"_s;
        QTest::newRow("category link, keypad Enter") << u"MainWindow"_s << u"CAD软件"_s
                                                     << u"KP_Enter"_s << u"page 3"_s;
        QTest::newRow("tagline, Enter") << u"MainWindow"_s << u"确定"_s << u"Return"_s
                                        << u"address opened"_s;
        QTest::newRow("menu entry, Enter") << u"MenuWindow"_s << u"超级按钮4"_s << u"Return"_s
                                           << u"about shown"_s;
        QTest::newRow("about link, Space") << u"AboutWindow"_s << u"超级链接框1"_s
                                           << u"space"_s << u"address opened"_s;
        QTest::newRow("confirmation 取消, Space") << u"CloseConfirmWindow"_s << u"取消"_s
                                                 << u"space"_s << u"window closed"_s;
        QTest::newRow("confirmation ×, Enter") << u"CloseConfirmWindow"_s << u"标签2"_s
                                               << u"Return"_s << u"window closed"_s;
        QTest::newRow("feedback ×, Space") << u"FeedbackWindow"_s << u"标签3"_s << u"space"_s
                                           << u"window closed"_s;
        QTest::newRow("settings 确定, Enter") << u"SettingsWindow"_s << u"确定"_s
                                              << u"Return"_s << u"window closed"_s;
        QTest::newRow("video site, Enter") << u"VideoParseWindow"_s << u"query1"_s
                                           << u"Return"_s << u"address opened"_s;
    }

    void enterAndSpacePressTheFocusedControl()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, key);
        QFETCH(QString, effect);
        const QString name = control;
        QPointer<QWidget> w = openWindow(window);
        QVERIFY(w);
        // The control shows that the keyboard is on it.
        QWidget* target = w->findChild<QWidget*>(name);
        QVERIFY(target);
        const QImage plain = target->grab().toImage();
        QVERIFY(tabTo(w, name));
        QVERIFY2(target->grab().toImage() != plain, "no focus mark");
        QVERIFY(desktop::key(key));
        if (effect == u"menu shown") {
            QTRY_VERIFY(menu().isVisible());
        } else if (effect.startsWith(u"page ")) {
            QTRY_COMPARE(main().findChild<PageContainer*>(u"选择夹1"_s)->currentIndex(),
                         effect.mid(5).toInt());
        } else if (effect == u"address opened") {
            QTRY_COMPARE(m_program.shell.opened.size(), 1);
        } else if (effect == u"about shown") {
            QTRY_VERIFY(topLevel<AboutWindow>());
        } else if (effect == u"window closed") {
            QTRY_VERIFY(w.isNull() || !w->isVisible());
        } else {
            QFAIL("unknown effect");
        }
        if (window == u"VideoParseWindow")
            delete w.data();
    }

    void enterInTheVideoAddressBoxPressesEnter()
    {
        QPointer<QWidget> video = openWindow(u"VideoParseWindow"_s);
        QVERIFY(video);
        QTRY_COMPARE(focused(video), u"Edit_box_2"_s);
        QVERIFY(desktop::xdotool({u"type"_s, u"abc"_s}));
        QTRY_COMPARE(control<QLineEdit>(video, u"Edit_box_2"_s)->text(), u"abc"_s);
        QVERIFY(desktop::key(u"Return"_s));
        QTRY_COMPARE(m_program.shell.opened.size(), 1);
        QVERIFY2(m_program.shell.opened.first().endsWith(u"/?url=abc"_s),
                 qPrintable(m_program.shell.opened.first()));
        delete video.data();
    }

    void escClosesOnlyTheWindowsThatMayBeClosedSo_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("goesAway");
        QTest::newRow("main window") << u"MainWindow"_s << false;
        QTest::newRow("menu") << u"MenuWindow"_s << true;
        QTest::newRow("close confirmation") << u"CloseConfirmWindow"_s << true;
        QTest::newRow("about") << u"AboutWindow"_s << false;
        QTest::newRow("feedback") << u"FeedbackWindow"_s << false;
        QTest::newRow("settings") << u"SettingsWindow"_s << false;
        QTest::newRow("video window") << u"VideoParseWindow"_s << true;
    }

    void escClosesOnlyTheWindowsThatMayBeClosedSo()
    {
        QFETCH(QString, window);
        QFETCH(bool, goesAway);
        QPointer<QWidget> w = openWindow(window);
        QVERIFY(w);
        QVERIFY(desktop::key(u"Escape"_s));
        if (goesAway) {
            QTRY_VERIFY(w.isNull() || !w->isVisible());
            // The window under it is the active one again.
            QTRY_VERIFY(desktop::isManagerActive(&main()));
            QVERIFY(main().isEnabled());
        } else {
            QTest::qWait(500);
            QVERIFY(w && w->isVisible());
            QVERIFY(desktop::isManagerActive(w));
        }
    }

    // Arrows move between the icons of a page as they stand; Ctrl+Tab and
    // Ctrl+Shift+Tab go to the next and the previous category.
    void arrowsAndCtrlTabInTheCatalogue()
    {
        auto* pages = control<PageContainer>(&main(), u"选择夹1"_s);
        QVERIFY(tabTo(&main(), u"谷歌浏览器64"_s));
        const struct
        {
            const char* key;
            const char* to;
        } steps[] = {{"Right", "微信"}, {"Down", "暴风影音"}, {"Left", "迅雷"},
                     {"Down", "酷我音乐"}, {"Down", "酷我音乐"}, {"Up", "迅雷"},
                     {"Up", "谷歌浏览器64"}, {"Left", "谷歌浏览器64"}};
        for (const auto& step : steps) {
            QVERIFY(desktop::key(QString::fromUtf8(step.key)));
            QTRY_COMPARE(focused(&main()), QString::fromUtf8(step.to));
        }
        QVERIFY(desktop::key(u"ctrl+Tab"_s));
        QTRY_COMPARE(pages->currentIndex(), 1);
        QTRY_COMPARE(focused(&main()), u"ps"_s);
        QVERIFY(desktop::key(u"ctrl+shift+Tab"_s));
        QTRY_COMPARE(pages->currentIndex(), 0);
        QTRY_COMPARE(focused(&main()), u"谷歌浏览器64"_s);
        // Round the ends, from a link: the link follows.
        QVERIFY(tabTo(&main(), u"常用软件"_s));
        QVERIFY(desktop::key(u"ctrl+shift+Tab"_s));
        QTRY_COMPARE(pages->currentIndex(), 12);
        QTRY_COMPARE(focused(&main()), u"Kivo软件"_s);
        QVERIFY(desktop::key(u"ctrl+Tab"_s));
        QTRY_COMPARE(pages->currentIndex(), 0);
        QTRY_COMPARE(focused(&main()), u"常用软件"_s);
    }

    // Type to find: keys typed in the main window open the strip over the
    // catalogue with the matches; arrows choose, Enter presses the chosen
    // package as its icon does (the save dialogue is offered its file), Esc
    // closes the strip and the keyboard is back where it was.
    void typingFindsAPackageAndEnterPressesIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("feed");       // the demo feed on the pages
        QTest::addColumn<int>("downs");       // Down presses before Enter
        QTest::addColumn<QStringList>("first"); // the first matches listed
        QTest::addColumn<QString>("saved");   // file offered after Enter; empty: none
        // Typed keys are the keyboard's own: xdotool types Chinese by remapping a
        // key for each character and loses some of them, and users type Chinese
        // through an input method. Chinese captions are matched in tst_packagefinder.
        QTest::newRow("caption text, any case") << u"cad"_s << false << 0
                                                << QStringList{u"CAD看图"_s}
                                                << u"【19】CAD看图_6.5_官方版.exe"_s;
        QTest::newRow("pinyin initials") << u"bfyy"_s << false << 0
                                         << QStringList{u"暴风影音"_s}
                                         << u"【14】暴风影音_5.92_去广告版.exe"_s;
        QTest::newRow("full pinyin, then Esc") << u"geshi"_s << false << 0
                                               << QStringList{u"格式工厂"_s} << QString();
        QTest::newRow("page 1 by file name, arrows") << u"2023"_s << false << 1
                                                     << QStringList{u"PS 2023"_s, u"AI 2023"_s}
                                                     << u"AI 2023.zip"_s;
        QTest::newRow("feed caption") << u"jiaoyan"_s << true << 0
                                      << QStringList{u"校验示例"_s} << u"CheckedTool.zip"_s;
        QTest::newRow("no match") << u"zzq"_s << false << 0 << QStringList{} << QString();
    }

    void typingFindsAPackageAndEnterPressesIt()
    {
        QFETCH(QString, typed);
        QFETCH(bool, feed);
        QFETCH(int, downs);
        QFETCH(QStringList, first);
        QFETCH(QString, saved);
        DemoServer feedServer;
        QTemporaryDir feedCache;
        if (feed) {
            // The program fetches the signed feed itself, as it does for users.
            const std::string seed = newSigningSeed();
            const std::string text = DemoFeedText(m_files.baseAddress());
            feedServer.addFeed("/feed.ini", text,
                               *signFor(SignedRole::CatalogueFeed, text, seed));
            QVERIFY(feedServer.start());
            BuildSettings settings = m_settings;
            settings.CatalogueFeedAddress = feedServer.baseAddress() + "/feed.ini";
            settings.UpdatePublicKey = *publicKeyOfSeed(seed);
            m_program.start(settings, m_browser,
                            m_configDir.filePath(u"Music configuration.ini"_s), &recordEnd,
                            feedCache.path());
            QTRY_VERIFY(desktop::isManagerActive(&main()));
            QTRY_VERIFY_WITH_TIMEOUT(main().feedEntry(u"谷歌浏览器79"_s), 30000);
        }
        QVERIFY(!shownStrip());
        m_program.saveDialog.suggested.clear();

        QVERIFY(desktop::xdotool({u"type"_s, u"--delay"_s, u"60"_s, typed}));
        QTRY_VERIFY(shownStrip());
        auto* strip = control<QWidget>(&main(), u"查找条"_s);
        auto* box = control<QLineEdit>(&main(), u"查找框"_s);
        auto* list = control<QListWidget>(&main(), u"查找结果"_s);
        QCOMPARE(box->accessibleName(), u"查找"_s);
        QCOMPARE(list->accessibleName(), u"查找结果"_s);
        QTRY_COMPARE(box->text(), typed);
        QCOMPARE(focused(&main()), u"查找框"_s);
        QStringList listed;
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        QCOMPARE(listed.mid(0, first.size()), first);
        if (first.isEmpty())
            QCOMPARE(list->count(), 0);
        for (int i = 0; i < downs; ++i)
            QVERIFY(desktop::key(u"Down"_s));
        QTRY_COMPARE(list->currentRow(), list->count() > 0 ? std::min(downs, list->count() - 1)
                                                           : -1);
        if (saved.isEmpty() && !first.isEmpty()) {
            // Esc: nothing pressed, the strip gone, the keyboard back on the window.
            QVERIFY(desktop::key(u"Escape"_s));
            QTRY_VERIFY(!strip->isVisible());
            QTRY_COMPARE(focused(&main()), u"MainWindow"_s);
            QTest::qWait(500);
            QVERIFY(m_program.saveDialog.suggested.isEmpty());
            return;
        }
        QVERIFY(desktop::key(u"Return"_s));
        if (saved.isEmpty()) {
            // Nothing to press: the strip stays with the query.
            QTest::qWait(1000);
            QVERIFY(strip->isVisible());
            QVERIFY(m_program.saveDialog.suggested.isEmpty());
            QVERIFY(desktop::key(u"Escape"_s));
            QTRY_VERIFY(!strip->isVisible());
            return;
        }
        QTRY_VERIFY(!strip->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!m_program.saveDialog.suggested.isEmpty(), 30000);
        QCOMPARE(QFileInfo(m_program.saveDialog.suggested.first()).fileName(), saved);
    }

    // Esc after a query hands the keyboard back to the icon it came from,
    // whose arrows work as before.
    void theFindLeavesTheWindowsKeysAlone()
    {
        QVERIFY(tabTo(&main(), u"谷歌浏览器64"_s));
        QVERIFY(desktop::key(u"Right"_s));
        QTRY_COMPARE(focused(&main()), u"微信"_s);
        QVERIFY(!shownStrip());
        QVERIFY(desktop::xdotool({u"type"_s, u"xl"_s}));
        QTRY_VERIFY(shownStrip());
        QVERIFY(desktop::key(u"Escape"_s));
        QTRY_VERIFY(!shownStrip());
        QTRY_COMPARE(focused(&main()), u"微信"_s);
        QVERIFY(desktop::key(u"Right"_s));
        QTRY_COMPARE(focused(&main()), u"QQ"_s);
    }

    // The manager (and so the taskbar and the switcher) names each window by
    // the title the window draws.
    void everyWindowHasTheTitleItDrawsAndTheFrameItsTableGives()
    {
        const auto verifyTitle = [](QWidget* w, const QString& title) {
            const QString name = desktop::windowProperty(w, "_NET_WM_NAME");
            QVERIFY2(name == u"_NET_WM_NAME(UTF8_STRING) = \""_s + title + u"\""_s,
                     qPrintable(w->objectName() + u": "_s + name));
        };
        verifyTitle(&main(), u"设计师UI软件Kivo-拒绝Zelta版"_s);
        openMenu();
        clickButton(&menu(), u"超级按钮4"_s);
        QTRY_VERIFY(topLevel<AboutWindow>());
        verifyTitle(topLevel<AboutWindow>(), u"关务"_s);
        clickButton(topLevel<AboutWindow>(), u"关闭"_s);
        QTRY_VERIFY(main().isVisible());
        openMenu();
        clickButton(&menu(), u"超级按钮3"_s);
        QTRY_VERIFY(topLevel<FeedbackWindow>());
        verifyTitle(topLevel<FeedbackWindow>(), u"意见反馈"_s);
        clickButton(topLevel<FeedbackWindow>(), u"标签3"_s);
        QTRY_VERIFY(main().isVisible());
        clickButton(&main(), u"关闭"_s);
        QTRY_VERIFY(topLevel<CloseConfirmWindow>());
        QPointer<CloseConfirmWindow> confirm = topLevel<CloseConfirmWindow>();
        verifyTitle(confirm, u"是否关闭"_s);
        QVERIFY(desktop::key(u"Escape"_s));
        QTRY_VERIFY(confirm.isNull());

        // The video window draws no title: it is named by the entry that opens it.
        auto* video = new VideoParseWindow(m_settings, m_program.shell, &main());
        video->open();
        QTRY_VERIFY(desktop::isManagerActive(video));
        verifyTitle(video, u"vip视频解析"_s);
        const QString actions = desktop::windowProperty(video, "_NET_WM_ALLOWED_ACTIONS");
        QVERIFY2(actions.contains(u"_NET_WM_ACTION_MINIMIZE"_s), qPrintable(actions));
        QVERIFY2(!actions.contains(u"MAXIMIZE"_s), qPrintable(actions));
        QVERIFY2(!actions.contains(u"_NET_WM_ACTION_RESIZE"_s), qPrintable(actions));
    }
};

KIVO_TEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
