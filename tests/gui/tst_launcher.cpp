// The menu, the close confirmation, the about and feedback windows, and how
// each of them hides, disables and brings back MainWindow.

#include "app/launcher.h"
#include "demoserver.h"
#include "programfixture.h"
#include "system/programexit.h"
#include "testmain.h"
#include "testsettings.h"
#include "ui/controls.h"
#include "ui/localisation.h"
#include "update/updatelogic.h"
#include "userfolders.h"
#include "web/browserbox.h"
#include "windows/aboutwindow.h"
#include "windows/closeconfirmwindow.h"
#include "windows/feedbackwindow.h"
#include "windows/mainwindow.h"
#include "windows/menuwindow.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {
// Counts the calls of recordEnd(), which is handed to ProgramFixture::start() in place of a real
// ending. Confirming the close therefore leaves the test process running, and a test can compare
// the count with 0 or 1. init() sets it back to 0.
int g_endings = 0;
void recordEnd(int)
{
    ++g_endings;
}

// Returns the first top-level widget of type T, hidden ones included, or null when there is none.
// With two windows of one type it can't tell them apart, so windows must not survive from one test
// into the next.
template <class T>
T* topLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w))
            return t;
    return nullptr;
}
} // namespace

// Drives the windows with simulated mouse and key events and looks controls up by object name, so
// renaming a control breaks these tests. QtTest calls init() and cleanup() around each test
// function and each data row, so each one gets a freshly started program. The last test differs:
// it runs the built program as a separate process.
class TestLauncher final : public QObject
{
    Q_OBJECT

    BuildSettings m_settings = testSettings();
    // Declared before m_program, so it is destroyed after it.
    BrowserEngineLoader m_browser;
    QTemporaryDir m_configDir;
    ProgramFixture m_program;

    // Fetches the window through the launcher on each call instead of keeping a pointer, because
    // the program is started anew for each test. Valid only while the program is started.
    MainWindow& main() { return m_program.launcher->mainWindow(); }

    template <class T>
    T* control(QWidget* window, const QString& name)
    {
        // findChild() searches nested children too. A missing name ends the whole run through
        // qFatal(), so callers can use the result without a null check.
        auto* c = window->findChild<T*>(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }

    void activate(QWidget* w)
    {
        w->activateWindow();
        // A failing QVERIFY returns from this helper only. The failure is recorded, but the
        // calling test carries on with its next line.
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    // MainWindow is back: enabled, visible, active and not left on top.
    void verifyMainRestored()
    {
        // Polls, since the window may come back only after further events have been handled. The
        // checks below rely on it being visible already.
        QTRY_VERIFY(main().isVisible());
        QVERIFY(main().isEnabled());
        QVERIFY(QTest::qWaitForWindowActive(&main()));
        QVERIFY(!(main().windowFlags() & Qt::WindowStaysOnTopHint));
    }

private Q_SLOTS:
    // The program fetches the signed feed once its window is up, puts it on
    // the pages and keeps it for the next start.
    void catalogueFeedArrivesOnceTheWindowIsUp()
    {
        // The order matters: this server must be listening before its address can go into the feed
        // text, and the text must be final before it is signed. A second server then delivers the
        // signed text.
        DemoServer files;
        files.addFeedFiles();
        QVERIFY(files.start());
        const std::string seed = newSigningSeed();
        const std::string text = DemoFeedText(files.baseAddress());
        DemoServer feed;
        feed.addFeed("/feed.ini", text, *signFor(SignedRole::CatalogueFeed, text, seed));
        QVERIFY(feed.start());
        // Works on a copy, so the feed address and the key don't reach the other tests through
        // m_settings.
        BuildSettings settings = m_settings;
        settings.CatalogueFeedAddress = feed.baseAddress() + "/feed.ini";
        // The public key comes from the same seed that signed the text, so the signature and the
        // key match.
        settings.UpdatePublicKey = *publicKeyOfSeed(seed);
        QTemporaryDir cache;
        m_program.start(settings, m_browser, m_configDir.filePath(u"Music configuration.ini"_s),
                        &recordEnd, cache.path());
        // Allows 30 seconds instead of the usual 5, because the feed arrives over the network
        // after the start. Once one entry is there, the next line can read its neighbour.
        QTRY_VERIFY_WITH_TIMEOUT(main().feedEntry(u"谷歌浏览器79"_s), 30000);
        QCOMPARE(main().feedEntry(u"谷歌浏览器80"_s)->caption, std::string("篡改示例"));
        QTRY_VERIFY(QFile::exists(cache.filePath(u"catalogue-feed.ini"_s)));
        // Stops the program here rather than leaving it to cleanup(), which runs only after this
        // function has returned and the cache directory and both servers are gone.
        m_program.stop();
    }

    void init()
    {
        g_endings = 0;
        m_program.shell.opened.clear();
        m_program.start(m_settings, m_browser,
                        m_configDir.filePath(u"Music configuration.ini"_s), &recordEnd);
        QVERIFY(QTest::qWaitForWindowActive(&main()));
    }

    void cleanup()
    {
        // Some tests end with a window still open, for example the confirmation in
        // closeConfirmationOpensBesideMainWindow(). Removing it keeps topLevel() from finding it
        // in the next test.
        deleteLeftoverWindows();
        m_program.stop();
    }

    void menuIsLoadedHiddenAtFirstActivationAndFollowsMainWindow()
    {
        MenuWindow* menu = m_program.launcher->menuWindow();
        QVERIFY(menu);
        QVERIFY(!menu->isVisible());
        QCOMPARE(menu->size(), QSize(140, 134));
        QCOMPARE(menu->windowType(), Qt::Tool); // not in the taskbar
        QCOMPARE(control<QAbstractButton>(menu, u"超级按钮2"_s)->text(),
                 u"更新"_s + QString(20, u' '));
        // The grey frame shows on all four sides.
        const QImage look = menu->grab().toImage();
        const QColor frame(200, 200, 200);
        // One point on each side: in a window of 140 by 134 the last column is 139 and the last
        // row is 133.
        for (const QPoint p : {QPoint(70, 0), QPoint(70, 133), QPoint(0, 60), QPoint(139, 60)})
            QVERIFY2(look.pixelColor(p) == frame, qPrintable(u"%1,%2"_s.arg(p.x()).arg(p.y())));

        // The menu keeps an offset of (750, 35) from MainWindow: (100, 80) gives (850, 115), and
        // (130, 95) gives (880, 130). The first check is made while the menu is still hidden, so
        // it must follow then too.
        main().move(100, 80);
        QTRY_COMPARE(menu->pos(), QPoint(850, 115));
        QTest::mouseClick(control<QAbstractButton>(&main(), u"菜单"_s), Qt::LeftButton);
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->pos(), QPoint(850, 115));
        main().move(130, 95);
        QTRY_COMPARE(menu->pos(), QPoint(880, 130));
    }

    void menuHidesWhenDeactivatedAndNeverCloses()
    {
        MenuWindow* menu = m_program.launcher->menuWindow();
        QTest::mouseClick(control<QAbstractButton>(&main(), u"菜单"_s), Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowActive(menu)); // the button made it active
        activate(&main());
        QTRY_VERIFY(!menu->isVisible());

        QTest::mouseClick(control<QAbstractButton>(&main(), u"菜单"_s), Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowActive(menu)); // the button made it active
        QTest::keyClick(menu, Qt::Key_Escape);
        menu->close();
        // The same pointer must come back after Escape and close(), which shows that neither made
        // the launcher drop or replace the menu.
        QCOMPARE(m_program.launcher->menuWindow(), menu); // still loaded
    }

    void feedbackAndAboutHideMainWindowUntilClosed_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("反馈") << u"超级按钮3"_s;
        QTest::newRow("关于") << u"超级按钮4"_s;
    }

    void feedbackAndAboutHideMainWindowUntilClosed()
    {
        QFETCH(QString, entry);
        MenuWindow* menu = m_program.launcher->menuWindow();
        QTest::mouseClick(control<QAbstractButton>(&main(), u"菜单"_s), Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowActive(menu)); // the button made it active
        QTest::mouseClick(control<QAbstractButton>(menu, entry), Qt::LeftButton);

        // The two window types are unrelated pointers, so one arm is cast to QWidget* to give the
        // conditional a common type.
        QWidget* opened = entry == u"超级按钮3"_s ? static_cast<QWidget*>(topLevel<FeedbackWindow>())
                                                   : topLevel<AboutWindow>();
        QVERIFY(opened);
        QVERIFY(opened->isVisible());
        QVERIFY(!main().isVisible());
        QTRY_VERIFY(!menu->isVisible()); // the new window took the focus
        QCOMPARE(opened->windowType(), Qt::Window); // in the taskbar

        // QPointer turns null when the object is destroyed. The wait below thus proves that
        // closing deletes the window and doesn't merely hide it.
        QPointer<QWidget> guard(opened);
        // The two windows close differently: the feedback window through a label, the about window
        // through a button.
        if (auto* feedback = qobject_cast<FeedbackWindow*>(opened))
            QTest::mouseClick(control<Label>(feedback, u"标签3"_s), Qt::LeftButton);
        else
            QTest::mouseClick(control<QAbstractButton>(opened, u"关闭"_s), Qt::LeftButton);
        QTRY_VERIFY(guard.isNull());
        verifyMainRestored();
    }

    void closeConfirmationOpensBesideMainWindow()
    {
        main().move(100, 80);
        QTest::mouseClick(control<QAbstractButton>(&main(), u"关闭"_s), Qt::LeftButton);
        auto* confirm = topLevel<CloseConfirmWindow>();
        QVERIFY(confirm);
        // The x position is MainWindow's left edge plus 950 - 600, here 100 + 350 = 450. Only x is
        // compared, because the height depends on the screen and not on MainWindow.
        QCOMPARE(confirm->x(), 450);
        QCOMPARE(confirm->size(), QSize(300, 150));
        QVERIFY(confirm->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!main().isEnabled());
        QVERIFY(main().isVisible());
        QCOMPARE(control<Label>(confirm, u"标签1"_s)->text(), u"确定要关闭吗？"_s);
    }

    // With downloads running the confirmation says how many will be cancelled.
    void closeConfirmationCountsRunningDownloads()
    {
        CloseConfirmWindow none;
        none.setRunningDownloads(0);
        // With a count of 0 the label doesn't exist at all, so a search by name returns null
        // rather than an empty label.
        QVERIFY(!none.findChild<Label*>(u"下载提示"_s));
        CloseConfirmWindow two;
        two.setRunningDownloads(2);
        auto* note = two.findChild<Label*>(u"下载提示"_s);
        QVERIFY(note);
        QCOMPARE(note->text(), u"还有 2 个下载未完成，关闭将取消下载"_s);
        QCOMPARE(control<Label>(&two, u"标签1"_s)->text(), u"确定要关闭吗？"_s);
    }

    void cancellingTheCloseBringsMainWindowBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("取消") << u"cancel"_s;
        QTest::newRow("×") << u"cross"_s;
        QTest::newRow("Esc") << u"escape"_s;
    }

    void cancellingTheCloseBringsMainWindowBack()
    {
        QFETCH(QString, how);
        QTest::mouseClick(control<QAbstractButton>(&main(), u"关闭"_s), Qt::LeftButton);
        QPointer<CloseConfirmWindow> confirm = topLevel<CloseConfirmWindow>();
        QVERIFY(confirm);
        QVERIFY(QTest::qWaitForWindowActive(confirm));
        if (how == u"cancel"_s) {
            QTest::mouseClick(control<QAbstractButton>(confirm, u"取消"_s), Qt::LeftButton);
        } else if (how == u"cross"_s) {
            // Through the window, as a real press on the "×" label arrives.
            auto* cross = control<Label>(confirm, u"标签2"_s);
            QTest::mouseClick(confirm->windowHandle(), Qt::LeftButton, {},
                              cross->mapTo(confirm, cross->rect().center()));
        } else {
            QTest::keyClick(confirm, Qt::Key_Escape);
        }
        QTRY_VERIFY(confirm.isNull());
        verifyMainRestored();
        // No ending was recorded and the downloader still exists, so the exit routines didn't run
        // on the way back.
        QCOMPARE(g_endings, 0);
        QVERIFY(m_program.state->downloader); // nothing was cleaned up
    }

    void confirmingEndsTheProgramThroughTheExitRoutines()
    {
        QTest::mouseClick(control<QAbstractButton>(&main(), u"关闭"_s), Qt::LeftButton);
        auto* confirm = topLevel<CloseConfirmWindow>();
        QTest::mouseClick(control<QAbstractButton>(confirm, u"确定"_s), Qt::LeftButton);
        // Compared without waiting: the ending must have happened by the time the simulated click
        // returns. recordEnd() returns normally, which is why the state can still be inspected
        // below.
        QCOMPARE(g_endings, 1);
        QVERIFY(!m_program.state->downloader); // ExitCleanup ran
    }

    void feedbackHint_data()
    {
        QTest::addColumn<QString>("typed");   // the box's text before it gets the focus
        QTest::addColumn<QString>("focused"); // ... once focused
        QTest::addColumn<QString>("left");    // ... after it lost the focus again
        const QString hint = QString::fromUtf8(FeedbackWindow::HINT);
        QTest::newRow("the hint is cleared and comes back") << hint << QString() << hint;
        QTest::newRow("typed text stays") << u"打不开"_s << u"打不开"_s << u"打不开"_s;
        // The text isn't trimmed: a blank counts as input, so the hint neither replaces it nor
        // comes back over it.
        QTest::newRow("a single blank is text") << u" "_s << u" "_s << u" "_s;
        QTest::newRow("the hint typed by hand is cleared too") << hint << QString() << hint;
        // Only an exact match with the hint is cleared. One extra blank makes it ordinary text
        // that survives both focus changes.
        QTest::newRow("the hint with a blank is not the hint")
            << hint + u" "_s << hint + u" "_s << hint + u" "_s;
    }

    void feedbackHint()
    {
        QFETCH(QString, typed);
        QFETCH(QString, focused);
        QFETCH(QString, left);
        auto* feedback = new FeedbackWindow;
        feedback->show();
        QVERIFY(QTest::qWaitForWindowExposed(feedback));
        auto* edit = control<QPlainTextEdit>(feedback, u"编辑框1"_s);
        auto* submit = control<QAbstractButton>(feedback, u"提交"_s);
        QCOMPARE(edit->toPlainText(), QString::fromUtf8(FeedbackWindow::HINT));
        // Set before the box gets the focus, because gaining the focus is what decides whether the
        // text is cleared.
        edit->setPlainText(typed);
        // Opened by the test, not by the Launcher: the test activates it as
        // the Launcher would, and lets the window manager settle first.
        activate(feedback);
        QTest::qWait(200);
        edit->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(edit->toPlainText(), focused);
        edit->clearFocus();
        QCOMPARE(edit->toPlainText(), left);
        // 提交反馈 changes nothing and keeps the window open.
        QTest::mouseClick(submit, Qt::LeftButton);
        QCOMPARE(edit->toPlainText(), left);
        QVERIFY(feedback->isVisible());
        QVERIFY(m_program.shell.opened.isEmpty());
    }

    void aboutLinks()
    {
        auto* about = new AboutWindow(m_settings, m_program.shell, m_browser);
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QCOMPARE(control<Label>(about, u"标签2"_s)->text(), u"版本：1.0.1"_s);
        QCOMPARE(control<Label>(about, u"标签"_s)->text(), u"关务"_s);

        // A press without a release is enough to follow these links. The list comparison below
        // also fixes the order: web site first, contact page second.
        QTest::mousePress(control<HyperlinkBox>(about, u"超级链接框1"_s), Qt::LeftButton);
        QTest::mousePress(control<HyperlinkBox>(about, u"超级链接框2"_s), Qt::LeftButton);
        QCOMPARE(m_program.shell.opened,
                 (QStringList{QString::fromStdString(m_settings.WebSiteAddress),
                              QString::fromStdString(m_settings.ContactPageAddress)}));
        // Index 1 exists here, since a mismatch in the comparison above would have ended the test.
        const QUrlQuery contact(QUrl(m_program.shell.opened[1]).query());
        for (const char* key : {"sigt", "sigu", "tuin"})
            QVERIFY2(contact.hasQueryItem(QString::fromLatin1(key)), key);

        // The middle link loads the design site out of sight: no browser opens.
        auto* box = control<BrowserBox>(about, u"超文本浏览框1"_s);
        QTest::mousePress(control<HyperlinkBox>(about, u"超级链接框3"_s), Qt::LeftButton);
        QCOMPARE(m_program.shell.opened.size(), 2);
        QCOMPARE(box->address(), QString::fromStdString(m_settings.DesignSiteAddress));
        QVERIFY(!box->isVisible());
        // The view may not have been created, so null passes as well as a hidden view.
        QVERIFY(!box->view() || !box->view()->isVisible());
    }

    void qtDialoguesSpeakTheLocalesLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("Chinese") << u"zh_CN"_s << u"取消"_s;
        QTest::newRow("English") << u"en_US"_s << u"Cancel"_s;
    }

    void qtDialoguesSpeakTheLocalesLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, cancel);
        // Must come before the button box is built, as the box takes its button text from the
        // translators installed at that moment.
        installQtTranslations(QLocale(locale));
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        const QString shown = buttons.button(QDialogButtonBox::Cancel)->text().remove(u'&');
        // Removed before the check, because a failing QVERIFY2 returns at once and would leave the
        // language installed for later tests.
        for (QTranslator* t : qApp->findChildren<QTranslator*>())
            QCoreApplication::removeTranslator(t);
        QVERIFY2(shown.startsWith(cancel), qPrintable(shown));
    }

    void confirmingEndsTheRealProgramWithExitCodeZero()
    {
        if (QGuiApplication::platformName() != u"xcb"_s)
            QSKIP("drives the real program with xdotool: needs an X display");
        QTemporaryDir home;
        QProcess program;
        program.setProcessEnvironment(userEnvironment(home.path()));
        program.start(QCoreApplication::applicationDirPath() + u"/kivo-launcher"_s);
        QVERIFY(program.waitForStarted());
        // The program centres its window on the same screen as ours.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Screen positions are calculated, as the windows belong to another process. With a free
        // area of 1920 by 1040 at (0, 0), MainWindow is at (485, 195) and its close button is
        // clicked at (1410, 213). The confirmation is at (835, 445) and its button is clicked at
        // (1007, 574). A changed window size or layout needs new numbers here.
        const QPoint mainAt(area.x() + (area.width() - 950) / 2,
                            area.y() + (area.height() - 650) / 2);
        const QPoint closeButton = mainAt + QPoint(1 + 899 + 25, 1 + 17);
        const QPoint confirmAt(mainAt.x() + 950 - 600, area.y() + (area.height() - 150) / 2);
        const QPoint okButton = confirmAt + QPoint(135 + 1 + 36, 115 + 1 + 13);
        // Returns xdotool's exit code. A 0 means the click was sent, not that it hit the button; a
        // miss shows up only when the program fails to end.
        const auto click = [](QPoint p) {
            return QProcess::execute(u"xdotool"_s, {u"mousemove"_s, QString::number(p.x()),
                                                   QString::number(p.y()), u"click"_s, u"1"_s});
        };
        // Fixed waits, because this process can't ask the other one's widgets whether they are
        // ready.
        QTest::qWait(2500); // the window is up and painted
        QCOMPARE(click(closeButton), 0);
        QTest::qWait(700);
        QCOMPARE(click(okButton), 0);
        QVERIFY2(program.waitForFinished(10000), "the program did not end");
        // Checked first, since the exit code means something only after a normal exit and not
        // after a crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

KIVO_TEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
