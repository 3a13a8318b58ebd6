// The update window and the install, in-process against the loopback
// update service: the program's end and the script's start are recorded.

#include "app/launcher.h"
#include "config/contentrange.h"
#include "demoserver.h"
#include "desktop.h"
#include "programfixture.h"
#include "proxyserver.h"
#include "system/codepage.h"
#include "system/programexit.h"
#include "testmain.h"
#include "testsettings.h"
#include "ui/controls.h"
#include "update/updatelogic.h"
#include "update/updater.h"
#include "web/browserbox.h"
#include "windows/mainwindow.h"
#include "windows/menuwindow.h"
#include "windows/updatewindow.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QProgressBar>

#include <random>

using namespace Qt::StringLiterals;

namespace {
std::atomic<int> g_endings{0};
void recordEnd(int)
{
    ++g_endings;
}

// The replacement script of this system: a batch file in GBK on Windows,
// a shell script elsewhere.
#ifdef Q_OS_WIN
const QString ScriptName = QString::fromUtf8(SCRIPT_FILE_NAME);
std::string expectedScript(const std::string& x, std::int64_t pid)
{
    return utf8ToGbk(replacementScript(x, pid)).value_or(std::string());
}
#else
const QString ScriptName = QString::fromUtf8(SHELL_SCRIPT_FILE_NAME);
std::string expectedScript(const std::string& x, std::int64_t pid)
{
    return replacementShellScript(x, pid);
}
#endif
} // namespace

class TestUpdateWindow final : public QObject
{
    Q_OBJECT

    BrowserEngineLoader m_browser;
    QTemporaryDir m_work; // the process's working folder during each test
    // Where the update works: the program's own folder (this test's), never
    // the working folder.
    const QDir m_programFolder{QCoreApplication::applicationDirPath()};
    QString m_previousFolder;
    std::string m_seed;
    std::string m_build;
    BuildSettings m_settings;
    std::unique_ptr<DemoServer> m_server;
    ProgramFixture m_program;

    // The update service with m_build and, unless told otherwise, a release
    // of the running version naming it, signed for its role.
    void startService(UpdateServiceOptions o, bool sign = true, int port = 0)
    {
        o.build = m_build;
        o.transportKey = m_settings.default_transport_key;
        if (o.notesGbk.empty())
            o.notesGbk = *utf8ToGbk("修复已知问题，提升稳定性");
        if (o.releaseText.empty())
            o.releaseText = releaseText({m_settings.ProgramVersion, std::int64_t(m_build.size()),
                                         sha256HexOf(m_build), {}});
        if (sign && o.releaseSignature.empty())
            o.releaseSignature = *signFor(SignedRole::Release, o.releaseText, m_seed);
        m_server = std::make_unique<DemoServer>();
        m_server->addUpdateService(o);
        QVERIFY(m_server->start(port));
        m_settings.update_base_address = m_server->baseAddress() + "/";
        m_settings.update_download_address = m_server->baseAddress() + o.buildPath;
    }

    void startProgram()
    {
        m_program.start(m_settings, m_browser,
                        m_work.filePath(u"Music configuration.ini"_s), &recordEnd);
    }

    UpdateWindow* openFromMenu()
    {
        m_program.launcher->mainWindow().activateWindow();
        if (!QTest::qWaitForWindowActive(&m_program.launcher->mainWindow()))
            return nullptr;
        m_program.launcher->openUpdate(true);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* u = qobject_cast<UpdateWindow*>(w); u && u->isVisible())
                return u;
        return nullptr;
    }

    // The update window opened from the menu while the service sends the
    // build slowly (50 KiB/s): the transfer is still going in the test.
    UpdateWindow* openOnASlowService()
    {
        UpdateServiceOptions o;
        o.rateLimit = 50 * 1024;
        startService(o);
        startProgram();
        return openFromMenu();
    }

    template <class T>
    static T* control(QWidget* w, const QString& name)
    {
        auto* c = w->findChild<T*>(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_previousFolder = QDir::currentPath();
        m_seed = newSigningSeed();
        std::mt19937 rng(5);
        m_build.resize(300 * 1024);
        for (char& c : m_build)
            c = char(rng());
    }

    void init()
    {
        QVERIFY(QDir::setCurrent(m_work.path()));
        g_endings = 0;
        m_program.scripts.scripts.clear();
        m_program.shell.opened.clear();
        m_settings = testSettings();
        m_settings.UpdatePublicKey = *publicKeyOfSeed(m_seed);
        m_settings.update_app_path = "kivo";
        m_settings.software_id = "kivo-launcher";
    }

    void cleanup()
    {
        deleteLeftoverWindows();
        m_program.stop();
        m_server.reset();
        QDir::setCurrent(m_previousFolder);
        for (const QString& f : QDir(m_work.path()).entryList(QDir::Files))
            QFile::remove(m_work.filePath(f));
        for (const QString& f : {u"ZADUZI5.exe.tmp"_s, ScriptName, ScriptName + u".part"_s})
            QFile::remove(m_programFolder.filePath(f));
    }

    void downloadsVerifiesAndInstalls()
    {
        startService({});
        startProgram();
        UpdateWindow* window = openFromMenu();
        QVERIFY(window);
        QVERIFY(!m_program.launcher->mainWindow().isVisible());
        QCOMPARE(window->size(), QSize(500, 250));
        // The notes arrive decoded.
        QTRY_COMPARE(control<QPlainTextEdit>(window, u"更新文本"_s)->toPlainText(),
                     u"修复已知问题，提升稳定性"_s);
        // Complete and authentic: the script is written, started, and the program ends.
        QTRY_COMPARE_WITH_TIMEOUT(g_endings.load(), 1, 30000);
        QCOMPARE(m_program.scripts.scripts, QStringList{m_programFolder.filePath(ScriptName)});
        QFile script(m_program.scripts.scripts[0]);
        QVERIFY(script.open(QIODevice::ReadOnly));
        QCOMPARE(script.readAll().toStdString(),
                 expectedScript(Updater::executableName().toStdString(),
                                QCoreApplication::applicationPid()));
        QFile download(m_programFolder.filePath(u"ZADUZI5.exe.tmp"_s));
        QVERIFY(download.open(QIODevice::ReadOnly));
        QCOMPARE(download.readAll(), QByteArray::fromStdString(m_build));
        QVERIFY(!m_program.state->downloader); // ExitCleanup ran
        // Nothing of the update in the working folder.
        QVERIFY(QDir(m_work.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // Behind the proxy the system names, every request of the update (the
    // notes, the release and its signature, the build's probe and segments)
    // goes through it: the service is reached on a name only the proxy
    // resolves.
    void theUpdateGoesThroughTheSystemsProxy_data()
    {
        QTest::addColumn<bool>("login"); // the proxy asks for one
        QTest::newRow("an open proxy") << false;
        QTest::newRow("a proxy that asks for a login") << true;
    }

    void theUpdateGoesThroughTheSystemsProxy()
    {
        QFETCH(bool, login);
#ifdef Q_OS_WIN
        if (!ProxyServer::available() || login)
            QSKIP("run by tests/win/with_proxy.sh, which starts an open proxy on the Linux side");
#endif
        QVERIFY2(ProxyServer::available(), "squid is not installed");
        ProxyServer proxy;
        const QString password = u"s3cret:pass word"_s;
        QVERIFY(login ? proxy.start({u"update.kivo.test"_s}, u"kivo"_s, password)
                      : proxy.start({u"update.kivo.test"_s}));
        const ProxyEnvironment environment(proxy.address());
        // The build comes slowly enough that the notes are shown before the
        // program ends to install it (its end stops the notes' fetch).
        UpdateServiceOptions slow;
        slow.rateLimit = 100 * 1024;
        startService(slow);
        for (std::string* a : {&m_settings.update_base_address, &m_settings.update_download_address})
            a->replace(a->find("127.0.0.1"), 9, "update.kivo.test");
        startProgram();
        // The user's answer, once: the update's texts and transfer take it.
        int asked = 0;
        m_program.downloads.proxyLogins().ask = [&](const QString& at, const QString&) {
            ++asked;
            const QString expected = proxy.address().mid(7); // "127.0.0.1:port"
            return at == expected ? std::optional<ProxyLogin>({"kivo", password.toStdString()})
                                  : std::nullopt;
        };
        UpdateWindow* window = openFromMenu();
        QVERIFY(window);
        QTRY_COMPARE_WITH_TIMEOUT(control<QPlainTextEdit>(window, u"更新文本"_s)->toPlainText(),
                                  u"修复已知问题，提升稳定性"_s, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(g_endings.load(), 1, 30000);
        QFile download(m_programFolder.filePath(u"ZADUZI5.exe.tmp"_s));
        QVERIFY(download.open(QIODevice::ReadOnly));
        QCOMPARE(download.readAll(), QByteArray::fromStdString(m_build));
        QCOMPARE(asked, login ? 1 : 0);
        QCOMPARE(proxy.requests(true).isEmpty(), !login); // it did ask
        const QStringList through = proxy.requests();
        const auto served = m_server->requests();
        QVERIFY(served.size() >= 5);
        QCOMPARE(through.size(), qsizetype(served.size()));
        for (const auto& r : served)
            QVERIFY2(through.contains(u"http://update.kivo.test:"_s
                                      + QString::number(QUrl(QString::fromStdString(
                                                                 m_server->baseAddress()))
                                                            .port())
                                      + QString::fromStdString(r.target)),
                     r.target.c_str());
    }

    void installsAfterTheWindowClosed()
    {
        UpdateServiceOptions o;
        o.rateLimit = 200 * 1024; // a transfer of a few seconds
        startService(o);
        startProgram();
        QPointer<UpdateWindow> window = openFromMenu();
        QVERIFY(window);
        QTRY_VERIFY(m_program.state->downloader->bytesDone() > 0);
        QTest::mouseClick(control<QAbstractButton>(window, u"确定"_s), Qt::LeftButton); // "取消"
        QTRY_VERIFY(window.isNull());
        QTRY_VERIFY(m_program.launcher->mainWindow().isVisible());
        QCOMPARE(g_endings.load(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(g_endings.load(), 1, 30000);
        QCOMPARE(m_program.scripts.scripts.size(), 1);
    }

    void unverifiedOrIncompleteDownloadsAreNeverInstalled_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("buildFetched");
        const QString unverified = u"更新无法验证，程序未更新"_s;
        QTest::newRow("release signed by another key") << u"other key"_s << unverified << false;
        QTest::newRow("release altered after signing") << u"altered"_s << unverified << false;
        QTest::newRow("no release signature") << u"no signature"_s << unverified << false;
        QTest::newRow("no key configured") << u"no key"_s << unverified << false;
        QTest::newRow("a feed served as the release") << u"feed"_s << unverified << false;
        QTest::newRow("an older signed release")
            << u"older"_s << u"已是最新版本（%1），无需更新"_s << false;
        QTest::newRow("the build one byte longer than its release")
            << u"longer"_s << u"更新下载未完成，程序未更新"_s << false;
        QTest::newRow("the build altered, same size")
            << u"altered build"_s << unverified << true;
        QTest::newRow("connection dropped") << u"dropped"_s << u"更新下载未完成，程序未更新"_s
                                            << true;
    }

    void unverifiedOrIncompleteDownloadsAreNeverInstalled()
    {
        QFETCH(QString, fault);
        QFETCH(QString, status);
        QFETCH(bool, buildFetched);
        UpdateServiceOptions o;
        const Release mine{m_settings.ProgramVersion, std::int64_t(m_build.size()),
                           sha256HexOf(m_build), {}};
        o.releaseText = releaseText(mine);
        if (fault == u"other key"_s)
            o.releaseSignature = *signFor(SignedRole::Release, o.releaseText, newSigningSeed());
        if (fault == u"altered"_s) {
            o.releaseSignature = *signFor(SignedRole::Release, o.releaseText, m_seed);
            o.releaseText = releaseText({"9.0.0", mine.size, mine.sha256, {}});
        }
        if (fault == u"feed"_s) {
            // The feed's signature, made with the same key over a text that
            // would otherwise pass for a release.
            o.releaseSignature = *signFor(SignedRole::CatalogueFeed, o.releaseText, m_seed);
        }
        if (fault == u"older"_s) {
            o.releaseText = releaseText({"1.0.0", mine.size, mine.sha256, {}});
            m_settings.ProgramVersion = "1.0.1";
        }
        if (fault == u"longer"_s) // the release names the build less its last byte
            o.releaseText = releaseText({mine.version, mine.size - 1,
                                         sha256HexOf(m_build.substr(0, m_build.size() - 1)), {}});
        if (fault == u"altered build"_s) {
            std::string other = m_build;
            other[other.size() / 2] ^= 1;
            o.releaseText = releaseText({mine.version, mine.size, sha256HexOf(other), {}});
        }
        if (fault == u"dropped"_s)
            o.breakAt = 100000; // every try breaks there
        startService(o, fault != u"no signature"_s);
        if (fault == u"no key"_s)
            m_settings.UpdatePublicKey.clear();
        startProgram();
        UpdateWindow* window = openFromMenu();
        QVERIFY(window);
        QTRY_COMPARE_WITH_TIMEOUT(control<Label>(window, u"标签_更新显示"_s)->text(),
                                  status.contains(u"%1"_s)
                                      ? status.arg(QString::fromStdString(m_settings.ProgramVersion))
                                      : status,
                                  30000);
        QCOMPARE(g_endings.load(), 0);
        QVERIFY(m_program.scripts.scripts.isEmpty());
        QVERIFY(!QFile::exists(m_programFolder.filePath(ScriptName)));
        // A broken transfer keeps what it has for the next attempt, until
        // the program ends; anything else leaves nothing.
        const QString download = m_programFolder.filePath(u"ZADUZI5.exe.tmp"_s);
        QCOMPARE(QFile::exists(download), fault == u"dropped"_s);
        QVERIFY(window->isVisible()); // the program keeps running
        // The progress figures agree with the failure, ticks later too.
        QTest::qWait(2500);
        QCOMPARE(control<QProgressBar>(window, u"进度条1"_s)->value(), 0);
        const QString line = control<Label>(window, u"透明标签1"_s)->text();
        QVERIFY2(line.endsWith(u"：0%"_s) || line.endsWith(u"：%"_s), qPrintable(line));
        bool fetched = false;
        for (const RecordedRequest& r : m_server->requests())
            fetched = fetched || (r.method == "GET" && r.path == "/kivo/download/kivo-launcher.exe");
        QCOMPARE(fetched, buildFetched);
        m_program.exit->endProgram(); // 确定 in the close confirmation
        QVERIFY(!QFile::exists(download));
    }

    void aFailedUpdateCanBeTriedAgain_data()
    {
        QTest::addColumn<bool>("altered"); // the build fails its check; else the transfer breaks
        QTest::addColumn<QString>("status");
        QTest::newRow("connection dropped") << false << u"更新下载未完成，程序未更新"_s;
        QTest::newRow("the build failed its check") << true << u"更新无法验证，程序未更新"_s;
    }

    // After a failed attempt the window, opened again, shows the new attempt
    // (a build that failed its check leaves no finished transfer behind) and
    // the update can still succeed.
    void aFailedUpdateCanBeTriedAgain()
    {
        QFETCH(bool, altered);
        QFETCH(QString, status);
        UpdateServiceOptions broken;
        if (altered) {
            std::string other = m_build;
            other[other.size() / 2] ^= 1;
            broken.releaseText = releaseText(
                {m_settings.ProgramVersion, std::int64_t(m_build.size()), sha256HexOf(other), {}});
        } else {
            broken.breakAt = 100000; // every try breaks there
        }
        startService(broken);
        startProgram();
        QPointer<UpdateWindow> window = openFromMenu();
        QVERIFY(window);
        QTRY_COMPARE_WITH_TIMEOUT(control<Label>(window, u"标签_更新显示"_s)->text(), status,
                                  30000);
        QTest::mouseClick(control<QAbstractButton>(window, u"确定"_s), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());

        // The server works again, at the same address.
        const int port = m_server->port();
        m_server.reset();
        startService({}, true, port);
        window = openFromMenu();
        QVERIFY(window);
        auto* bar = control<QProgressBar>(window, u"进度条1"_s);
        // A new transfer of the build, not the old one's end.
        const auto buildFetched = [this] {
            for (const RecordedRequest& r : m_server->requests())
                if (r.method == "GET" && r.path == "/kivo/download/kivo-launcher.exe")
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(buildFetched(), 30000);
        QVERIFY(bar->value() < 100);
        QTRY_COMPARE_WITH_TIMEOUT(g_endings.load(), 1, 30000);
        QCOMPARE(m_program.scripts.scripts.size(), 1);
        // A broken transfer is continued: only what it lacked is asked for.
        // One that failed its check starts from nothing.
        qint64 asked = 0;
        for (const RecordedRequest& r : m_server->requests())
            if (r.method == "GET" && r.path == "/kivo/download/kivo-launcher.exe") {
                const auto range = r.headers.find("Range");
                const auto part = range == r.headers.end()
                    ? std::nullopt
                    : parseContentRange("bytes " + range->second.substr(6) + "/"
                                        + std::to_string(m_build.size()));
                asked += part ? part->last - part->first + 1 : qint64(m_build.size());
            }
        if (altered)
            QCOMPARE(asked, qint64(m_build.size()));
        else
            QVERIFY2(asked < qint64(m_build.size()) && asked > 0, qPrintable(QString::number(asked)));
    }

    // The signed release names a mirror: where the download address has no
    // build, the mirror's is fetched, checked and installed.
    void aMirrorOfTheReleaseServesTheBuild()
    {
        DemoServer mirror;
        UpdateServiceOptions m;
        m.build = m_build;
        m.buildPath = "/mirror/kivo-launcher.exe";
        mirror.addUpdateService(m);
        QVERIFY(mirror.start());
        UpdateServiceOptions o;
        o.buildServed = false;
        o.releaseText = releaseText({m_settings.ProgramVersion, std::int64_t(m_build.size()),
                                     sha256HexOf(m_build),
                                     {mirror.baseAddress() + m.buildPath}});
        startService(o);
        startProgram();
        QVERIFY(openFromMenu());
        QTRY_COMPARE_WITH_TIMEOUT(g_endings.load(), 1, 30000);
        QCOMPARE(m_program.scripts.scripts.size(), 1);
        QFile download(m_programFolder.filePath(u"ZADUZI5.exe.tmp"_s));
        QVERIFY(download.open(QIODevice::ReadOnly));
        QCOMPARE(download.readAll(), QByteArray::fromStdString(m_build));
        bool fromMirror = false;
        for (const RecordedRequest& r : mirror.requests())
            fromMirror = fromMirror || (r.method == "GET" && r.path == m.buildPath);
        QVERIFY(fromMirror);
    }

    // Closing the program while the release trickles in ends it at once, and
    // nothing is downloaded or installed after it.
    void closingWhileTheReleaseTricklesNeverWaits()
    {
        UpdateServiceOptions o;
        o.releaseTrickle = std::chrono::milliseconds(400);
        startService(o);
        startProgram();
        UpdateWindow* window = openFromMenu();
        QVERIFY(window);
        QVERIFY(m_server->waitForRequest("/kivo/download/kivo-launcher.exe.release",
                                         std::chrono::seconds(10)));
        QTest::qWait(500); // a byte or two has come
        QElapsedTimer clock;
        clock.start();
        m_program.exit->endProgram(); // 确定 in the close confirmation
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(g_endings.load(), 1);
        QTest::qWait(3000); // long after the fetch would have gone on
        QCOMPARE(g_endings.load(), 1);
        QVERIFY(m_program.scripts.scripts.isEmpty());
        for (const RecordedRequest& r : m_server->requests())
            QVERIFY(r.path != "/kivo/download/kivo-launcher.exe");
    }

    // Closing the program while the build's size is still asked for ends it
    // at once; nothing is installed and no part of the build is left. (The
    // update's worker has filled the transfer record by then: the exit
    // clean-up must take the record's lock to clear it.)
    void closingWhileTheBuildIsAskedForNeverWaits()
    {
        UpdateServiceOptions o;
        o.headDelay = std::chrono::seconds(20);
        startService(o);
        startProgram();
        QVERIFY(openFromMenu());
        QTRY_VERIFY_WITH_TIMEOUT(
            [this] {
                for (const RecordedRequest& r : m_server->requests())
                    if (r.method == "HEAD" && r.path == "/kivo/download/kivo-launcher.exe")
                        return true;
                return false;
            }(),
            10000);
        QElapsedTimer clock;
        clock.start();
        m_program.exit->endProgram(); // 确定 in the close confirmation
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(g_endings.load(), 1);
        QVERIFY(m_program.scripts.scripts.isEmpty());
        QVERIFY(!QFile::exists(m_programFolder.filePath(u"ZADUZI5.exe.tmp"_s)));
    }

    // An installed copy (its folder not the user's to write) never replaces
    // itself: it shows the notes, downloads nothing and offers the page.
    void anInstalledCopyOffersTheDownloadPage()
    {
        UpdateServiceOptions o;
        o.notesGbk = *utf8ToGbk("1. 修复已知问题\r\n2. 提升稳定性\r\n3. 全新界面");
        startService(o);
        startProgram();
        m_program.launcher->updater().replaceCheck = [] { return false; };
        UpdateWindow* window = openFromMenu();
        QVERIFY(window);
        auto* notes = control<QPlainTextEdit>(window, u"更新文本"_s);
        QTRY_VERIFY(notes->toPlainText().endsWith(u"3. 全新界面"_s));
        QCOMPARE(control<Label>(window, u"标签_更新显示"_s)->text(),
                 UpdateWindow::INSTALLED_COPY_TEXT);
        // Nothing downloads here: no progress is shown.
        QVERIFY(!control<QWidget>(window, u"进度条1"_s)->isVisible());
        QVERIFY(!control<QWidget>(window, u"透明标签1"_s)->isVisible());
        // The notes' last line shows whole, or the box scrolls to it (once
        // the box has laid the notes out).
        QTextCursor end(notes->document());
        end.movePosition(QTextCursor::End);
        const auto lastLineReachable = [&] {
            return notes->cursorRect(end).bottom() < notes->viewport()->height()
                || notes->verticalScrollBar()->isVisible();
        };
        QVERIFY2(QTest::qWaitFor(lastLineReachable, 2000),
                 qPrintable(u"the last line ends at %1 in a box of %2, with no scroll bar"_s
                                .arg(notes->cursorRect(end).bottom())
                                .arg(notes->viewport()->height())));
        // Each picture above a feature holds a picture, not an empty square.
        for (const char* name : {"图片框5", "图片框3", "图片框4", "图片框6"}) {
            auto* square = control<QWidget>(window, QString::fromUtf8(name));
            const QImage shot = square->grab().toImage();
            QSet<QRgb> colours;
            for (int y = 0; y < shot.height(); y += 2)
                for (int x = 0; x < shot.width(); x += 2)
                    colours.insert(shot.pixel(x, y));
            QVERIFY2(colours.size() > 2, name);
        }
        QTest::mouseClick(control<QAbstractButton>(window, u"更新5"_s), Qt::LeftButton);
        QCOMPARE(m_program.shell.opened,
                 QStringList{QString::fromStdString(m_settings.update_download_address)});
        QTest::qWait(1000);
        for (const auto& r : m_server->requests())
            QVERIFY2(r.path.find("/download/") == std::string::npos, r.path.c_str());
        QVERIFY(QDir(m_work.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QCOMPARE(g_endings.load(), 0);
        QVERIFY(!m_program.state->downloader->hasTask());
    }

    void progressTicks()
    {
        UpdateServiceOptions o;
        o.rateLimit = 20 * 1024; // five connections: about three seconds in all
        startService(o);
        startProgram();
        UpdateWindow* window = openFromMenu();
        QVERIFY(window);
        auto* bar = control<QProgressBar>(window, u"进度条1"_s);
        auto* line = control<Label>(window, u"透明标签1"_s);
        QCOMPARE(line->text(), u"稍等一下，程序已更新了：%"_s);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(window->findChild<QTimer*>(u"时钟"_s)->interval(), 1000);
        QTRY_VERIFY(m_program.state->update_total_size.load() > 0);
        QTRY_VERIFY(m_program.state->downloader->bytesDone() > 0);
        int previous = bar->value();
        for (int i = 0; i < 3; ++i) {
            window->UpdateProgressTick();
            // The line shows the position the bar had before this tick.
            QCOMPARE(line->text(), u"稍等一下，程序已更新了：%1%"_s.arg(previous));
            previous = bar->value();
            QVERIFY(previous >= 0 && previous <= 100);
            QTest::qWait(300);
        }
        QVERIFY(previous > 0);
    }

    void buttonsAndLinks()
    {
        QPointer<UpdateWindow> window = openOnASlowService();
        QVERIFY(window);
        auto* update = control<QAbstractButton>(window, u"更新5"_s);
        QTest::mouseClick(update, Qt::LeftButton);
        QVERIFY(!update->isEnabled());
        QCOMPARE(control<Label>(window, u"标签_更新显示"_s)->text(), u"正在进行更新，已完成%"_s);

        // A second opening during the transfer starts no second download.
        m_program.launcher->openUpdate(false);
        QTest::qWait(500);
        int downloads = 0;
        for (const auto& r : m_server->requests())
            if (r.method == "HEAD")
                ++downloads;
        QCOMPARE(downloads, 1);

        // The page link opens the address with blanks around it removed.
        QTRY_VERIFY(m_program.state->downloader->bytesDone() > 0); // the worker is done with the settings
        const std::string address = m_settings.update_download_address;
        m_settings.update_download_address = "  " + address + " ";
        auto* pageLink = control<Label>(window, u"透明标签2"_s);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          pageLink->mapTo(window, pageLink->rect().center()));
        QCOMPARE(m_program.shell.opened.first(), QString::fromStdString(address));
        QTRY_VERIFY(window.isNull());
        QCOMPARE(g_endings.load(), 0);
    }

    // From the keyboard: Tab goes through the window as it reads, Enter
    // presses 更新, and Esc is the window's own close: the program and its
    // transfer go on.
    void keyboardPaths()
    {
        if (!desktop::isX11Desktop())
            QSKIP("reads the X window manager (an X display with one: scripts/with-desktop.sh)");
        QPointer<UpdateWindow> window = openOnASlowService();
        QVERIFY(window);
        QTRY_VERIFY(desktop::isManagerActive(window));
        const auto focused = [&] { return desktop::focusedIn(window); };
        for (const QString& name : {u"关闭"_s, u"更新文本"_s, u"更新5"_s, u"确定"_s,
                                    u"透明标签2"_s, u"关闭"_s}) {
            QVERIFY(desktop::key(u"Tab"_s));
            QTRY_COMPARE(focused(), name);
        }
        for (int i = 0; i < 2; ++i)
            QVERIFY(desktop::key(u"Tab"_s));
        QTRY_COMPARE(focused(), u"更新5"_s);
        QVERIFY(desktop::key(u"Return"_s));
        QTRY_COMPARE(control<Label>(window, u"标签_更新显示"_s)->text(), u"正在进行更新，已完成%"_s);
        QVERIFY(desktop::key(u"Escape"_s));
        QTRY_VERIFY(window.isNull());
        QCOMPARE(g_endings.load(), 0);
        QTRY_VERIFY(m_program.launcher->mainWindow().isVisible());
    }

    void closeRequestFromTheSystem_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << 6;
        QTest::newRow("Yes") << 5;
    }

    void closeRequestFromTheSystem()
    {
        QFETCH(int, answer);
        UpdateWindow* window = openOnASlowService();
        QVERIFY(window);
        window->askOpenDownloadPage = [answer] { return answer; };
        window->close(); // as the keyboard's close command does
        QCOMPARE(g_endings.load(), 1);
        QCOMPARE(m_program.shell.opened.size(), answer == 5 ? 1 : 0);
        QVERIFY(m_program.scripts.scripts.isEmpty()); // nothing replaced
    }
};

KIVO_TEST_MAIN(TestUpdateWindow)
#include "tst_updatewindow.moc"
