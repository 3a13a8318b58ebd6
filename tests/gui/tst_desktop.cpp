// The program on a desktop with a window manager, driven by real X input:
// moving by dragging (and not by clicking), the menu's showing and hiding,
// minimising, the native windows staying put while hidden browser boxes
// work, activation never resting on a disabled window, and the frames and
// titles the manager is given.

#include "catalogue/catalogue.h"
#include "demoserver.h"
#include "desktop.h"
#include "platform/browserbox.h"
#include "platform/downloads.h"
#include "platform/controls.h"
#include "programfixture.h"
#include "testmain.h"
#include "testsettings.h"
#include "windows/aboutwindow.h"
#include "windows/closeconfirmwindow.h"
#include "windows/feedbackwindow.h"
#include "windows/mainwindow.h"
#include "windows/menuwindow.h"
#include "windows/videoparsewindow.h"

#include <QAbstractButton>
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

private Q_SLOTS:
    void initTestCase()
    {
        if (!desktop::hasWindowManager())
            QSKIP("needs an X display with a window manager (scripts/with-desktop.sh)");
        m_files.addCatalogue();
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

        QVERIFY(desktop::key(u"Tab"_s));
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
