// Background music end to end: the real engine plays the demo music site's
// song page in the hidden box 背景音乐.

#include "answeringsavedialog.h"
#include "app/launcher.h"
#include "demoserver.h"
#include "music/music.h"
#include "proxyserver.h"
#include "recordingservices.h"
#include "recordingshell.h"
#include "system/profile.h"
#include "system/programexit.h"
#include "testmain.h"
#include "testsettings.h"
#include "web/browserbox.h"
#include "windows/mainwindow.h"

#include <QFile>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {
// True once the page's player element is really playing.
const QString PlayingScript = u"(() => { const p = document.getElementById('player');"
                              u" return !!p && !p.paused && p.currentTime > 0; })()"_s;
void noEnd(int) {}

#if !defined(Q_OS_WIN)
// The system GL libraries this process has mapped (vendor libraries of the
// GL dispatch, DRI drivers, the shader compiler they bring).
QStringList graphicsDriverMapped()
{
    QFile maps(u"/proc/self/maps"_s);
    if (!maps.open(QIODevice::ReadOnly))
        return {u"/proc/self/maps unreadable"_s};
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        const QString name = path.section(u'/', -1);
        if (!line.contains('/') || found.contains(name))
            continue;
        if (name.startsWith(u"libGLX_"_s) || name.startsWith(u"libEGL_"_s)
            || name.contains(u"_dri.so"_s) || name.startsWith(u"libLLVM"_s)
            || name.startsWith(u"libvulkan_"_s))
            found.append(name);
    }
    return found;
}
#endif

struct PaintWatch final : QObject
{
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};
} // namespace

class TestBackgroundMusic final : public QObject
{
    Q_OBJECT

    DemoServer m_server;
    BuildSettings m_settings;
    RecordingShell m_shell;
    BrowserEngineLoader m_browser;
    RecordingSound m_sound;
    RecordingClipboard m_clipboard;
    RecordingScripts m_scripts;
    AnsweringSaveDialog m_saveDialog;
    Downloads m_downloads{m_saveDialog, m_shell};
    QTemporaryDir m_dir;

    bool playing(BrowserBox* box)
    {
        bool answered = false;
        bool result = false;
        box->runJavaScript(PlayingScript, [&](const QVariant& v) {
            answered = true;
            result = v.toBool();
        });
        QElapsedTimer t;
        t.start();
        while (!answered && t.elapsed() < 5000)
            QTest::qWait(20);
        return result;
    }

    // The music setting as a user who switched it on left it; its path,
    // or nothing when it could not be written.
    QString musicSwitchedOn()
    {
        const QString config = m_dir.filePath(u"Music configuration.ini"_s);
        return writeProfileString(config.toStdString(), "Music configuration", "configuration",
                                  "1")
            ? config
            : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_settings = testSettings();
        m_settings.MusicSiteBase = m_server.baseAddress();
        m_settings.StopAddress = "http://stop.kivo-test.invalid/";
    }

    // The engine follows the proxy the system names (here http_proxy, as a
    // desktop session sets it) with no setting of ours: the music site is
    // reached on a name only the proxy resolves, so the song plays only if
    // the page and its sound came through it. First in this suite: the
    // engine reads the system's proxy once, as it starts.
    void theMusicComesThroughTheSystemsProxy()
    {
        QVERIFY2(ProxyServer::available(), "squid is not installed");
        ProxyServer proxy;
        QVERIFY(proxy.start({u"music.kivo.test"_s}));
        const ProxyEnvironment environment(proxy.address());
        BuildSettings settings = m_settings;
        settings.MusicSiteBase = "http://music.kivo.test:" + std::to_string(m_server.port());
        const QString config = musicSwitchedOn();
        QVERIFY(!config.isEmpty());
        AppState state(settings);
        ProgramExit exit(&noEnd);
        Launcher launcher(settings, state, exit,
                          {m_shell, m_browser, m_sound, m_clipboard, m_scripts, m_downloads, config});
        BrowserBox* box = launcher.mainWindow().musicBox();
        launcher.start();
        QVERIFY(QTest::qWaitForWindowExposed(&launcher.mainWindow()));
        QTRY_VERIFY_WITH_TIMEOUT(playing(box), 30000);
        const QStringList through = proxy.requests();
        QVERIFY2(!through.filter(u"http://music.kivo.test:"_s).isEmpty(),
                 qPrintable(through.join(u' ')));
        launcher.music().Stop();
    }

    void startsWithMainWindowAndChangesOnMinimiseAndRestore()
    {
        const QString config = musicSwitchedOn();
        QVERIFY(!config.isEmpty());
        AppState state(m_settings);
        ProgramExit exit(&noEnd);
        Launcher launcher(m_settings, state, exit,
                          {m_shell, m_browser, m_sound, m_clipboard, m_scripts, m_downloads, config});
        BrowserBox* box = launcher.mainWindow().musicBox();
        QSignalSpy navigations(box, &BrowserBox::navigated);
        // The engine's start must not hold up the window's first paint.
        PaintWatch paints;
        launcher.mainWindow().installEventFilter(&paints);
        bool paintedBeforeMusic = false;
        connect(box, &BrowserBox::navigated, this,
                [&] { paintedBeforeMusic = paints.painted; }, Qt::DirectConnection);
        launcher.start();
        QVERIFY(QTest::qWaitForWindowExposed(&launcher.mainWindow()));

        QTRY_COMPARE(navigations.count(), 1);
        QVERIFY(paintedBeforeMusic);
        QCOMPARE(state.music.music_setting, 1);
        QCOMPARE(navigations.last().first().toUrl().toString(),
                 QString::fromStdString(state.music.current_song_address));
        const auto songPageFetched = [this] {
            for (const auto& r : m_server.requests())
                if (r.path == "/song/")
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(songPageFetched(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(playing(box), 60000);
        QVERIFY(!box->isVisible());
#if !defined(Q_OS_WIN)
        // A page nobody sees is never drawn: the system's GL driver (tens of
        // MB with a software renderer) stays out of the program.
        const QStringList driver = graphicsDriverMapped();
        QVERIFY2(driver.isEmpty(), qPrintable(driver.join(u", "_s)));
#endif

        launcher.mainWindow().setWindowState(Qt::WindowMinimized);
        QTRY_COMPARE(navigations.count(), 2);
        launcher.mainWindow().showNormal();
        QTRY_COMPARE(navigations.count(), 3);
        QCOMPARE(navigations.last().first().toUrl().toString(),
                 QString::fromStdString(state.music.current_song_address));
        QTRY_VERIFY_WITH_TIMEOUT(playing(box), 60000);

        // Stopping sends the box to the stop address: the player page is gone.
        launcher.music().Stop();
        QCOMPARE(navigations.last().first().toUrl().toString(),
                 QString::fromStdString(m_settings.StopAddress));
        QTRY_VERIFY_WITH_TIMEOUT(!playing(box), 30000);
    }

    void noMusicWithoutTheSwitch()
    {
        QTemporaryDir empty;
        AppState state(m_settings);
        ProgramExit exit(&noEnd);
        Launcher launcher(m_settings, state, exit,
                          {m_shell, m_browser, m_sound, m_clipboard, m_scripts, m_downloads,
                           empty.filePath(u"Music configuration.ini"_s)});
        QSignalSpy navigations(launcher.mainWindow().musicBox(), &BrowserBox::navigated);
        launcher.start();
        QVERIFY(QTest::qWaitForWindowExposed(&launcher.mainWindow()));
        launcher.mainWindow().setWindowState(Qt::WindowMinimized);
        launcher.mainWindow().showNormal();
        QTest::qWait(100);
        QCOMPARE(navigations.count(), 0);
        QVERIFY(!QFile::exists(empty.filePath(u"Music configuration.ini"_s))); // nothing created
    }
};

KIVO_TEST_MAIN(TestBackgroundMusic)
#include "tst_backgroundmusic.moc"
