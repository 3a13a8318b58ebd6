// Catalogue downloads end to end: the hidden download box, our own HTTP
// client, loopback file servers (the demo services and a scripted one that
// redirects, cuts and lies), the save dialogue answered through its seam.
// Each test gives the program a home of its own; the program finds its
// download folder there as it does on a user's desktop.

#include "answeringsavedialog.h"
#include "app/cataloguefeedloader.h"
#include "catalogue/catalogue.h"
#include "catalogue/cataloguefeed.h"
#include "demoserver.h"
#include "desktop.h"
#include "downloadserver.h"
#include "proxyserver.h"
#include "recordingshell.h"
#include "testmain.h"
#include "testsettings.h"
#include "ui/controls.h"
#include "update/updatelogic.h"
#include "userfolders.h"
#include "web/browserbox.h"
#include "web/downloads.h"
#include "web/systemproxy.h"
#include "windows/mainwindow.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextLayout>

#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace {

BuildSettings pointedAt(const std::string& base)
{
    BuildSettings s = testSettings();
    s.SoftwareFileServer = base;
    s.ImageStoreHost = base;
    s.SecondFileHost = base;
    s.VendorDownloadHosts = {base, base, base};
    s.ShareSite = base;
    return s;
}

// Where a saved file says it came from, read as the user's tools read it:
// the zone mark's stream on Windows, the extended attribute elsewhere.
QByteArray originOf(const QString& path)
{
#ifdef Q_OS_WIN
    QFile zone(path + u":Zone.Identifier"_s);
    if (!zone.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : zone.readAll().split('\n'))
        if (line.startsWith("HostUrl="))
            return line.mid(8).trimmed();
    return {};
#endif
    QProcess getfattr;
    getfattr.start(u"getfattr"_s, {u"--only-values"_s, u"-n"_s, u"user.xdg.origin.url"_s, path});
    return getfattr.waitForFinished(10000) && getfattr.exitCode() == 0 ? getfattr.readAllStandardOutput()
                                                                       : QByteArray();
}

bool runsUnderWine()
{
#ifdef Q_OS_WIN
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::string feedSlot(const char* slot, const char* caption, const QString& address,
                     const QByteArray& body, qint64 size)
{
    return std::string("[") + slot + "]\ncaption = " + caption
        + "\naddress = " + address.toStdString() + "\nsha256 = "
        + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex().toStdString()
        + "\nsize = " + std::to_string(size) + "\n";
}

} // namespace

class TestDownloads final : public QObject
{
    Q_OBJECT

    DemoServer m_files;
    DemoServer m_broken;
    RecordingShell m_shell;
    AnsweringSaveDialog m_saveDialog;
    std::unique_ptr<Downloads> m_downloads;
    BrowserEngineLoader m_browser;
    BuildSettings m_settings;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<UserFolders> m_userFolders;
    QList<QPointer<DownloadDialog>> m_dialogs;
    // The feed of a test that shows one (showFeedPage).
    std::unique_ptr<DemoServer> m_feedServer;
    std::unique_ptr<QTemporaryDir> m_feedCache;
    std::unique_ptr<CatalogueFeedLoader> m_feedLoader;
    std::string m_feedSeed = newSigningSeed();
    const QString m_script = QFINDTESTDATA("../support/download_server.py");

    void openWindow(const BuildSettings& settings)
    {
        m_settings = settings;
        m_window = std::make_unique<MainWindow>(m_settings, m_shell, m_browser, *m_downloads);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void showPage(int page)
    {
        auto* link = m_window->categories().links[std::size_t(page)];
        QTest::mousePress(link, Qt::LeftButton);
        QTest::mouseRelease(link, Qt::LeftButton);
    }

    void press(const QString& button)
    {
        auto* b = m_window->findChild<SuperButton*>(button);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Presses the icon and returns the transfer dialogue it leads to.
    DownloadDialog* pressForDialog(const QString& button)
    {
        QSignalSpy opened(m_downloads.get(), &Downloads::dialogOpened);
        press(button);
        if (!QTest::qWaitFor([&] { return opened.count() >= 1; }, 60000))
            return nullptr;
        return opened.first().first().value<DownloadDialog*>();
    }

    // The user's download folder as the desktop names it: ~/Downloads here.
    QString downloadFolder() const { return QDir(m_home->path()).filePath(u"Downloads"_s); }

    // Everything in the download folder, hidden files included.
    QStringList folderEntries() const
    {
        return QDir(downloadFolder())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // Office2019 from a server that sends its first bytes and then stalls:
    // the transfer is still running when the test acts. Its dialogue.
    DownloadDialog* startStalledOffice2019(DemoServer& slow, std::size_t first)
    {
        const CatalogueEntry* office = findCatalogueEntry("Office2019");
        slow.addStallingPage(office->path.c_str(), std::string(first, 'x'),
                             std::chrono::seconds(20), "application/octet-stream");
        if (!slow.start())
            return nullptr;
        openWindow(pointedAt(slow.baseAddress()));
        showPage(2);
        takeTheSuggestion();
        return pressForDialog(u"Office2019"_s);
    }

    // The text under every icon, by button.
    std::map<std::string, QString> captions() const
    {
        std::map<std::string, QString> out;
        for (const CatalogueEntry& e : catalogueTable()) {
            const CatalogueRect r = catalogueCaptionRect(e);
            if (r.w == 0)
                continue;
            for (auto* l : m_window->categories().pages->page(e.page)->findChildren<Label*>())
                if (l->geometry() == QRect(r.x, r.y, r.w, r.h))
                    out[e.button] = l->text();
        }
        return out;
    }

    // A server of the feed alone, signed with m_feedSeed; settings that trust
    // that key and fetch that feed, the catalogue's files on files.
    std::unique_ptr<DemoServer> feedServer(const std::string& text, const std::string& signature)
    {
        auto server = std::make_unique<DemoServer>();
        server->addFeed("/catalogue/feed.ini", text, signature);
        if (!server->start())
            return nullptr;
        return server;
    }
    BuildSettings feedSettings(const DemoServer& server, const std::string& files = {}) const
    {
        BuildSettings s = pointedAt(files.empty() ? m_files.baseAddress() : files);
        s.CatalogueFeedAddress = server.baseAddress() + "/catalogue/feed.ini";
        s.UpdatePublicKey = *publicKeyOfSeed(m_feedSeed);
        return s;
    }
    // Serves a signed feed of text, puts it on the window's pages, shows the
    // page of its slots and takes the save dialogue's suggestions.
    bool showFeedPage(const std::string& text, const std::string& files)
    {
        const std::string feed =
            catalogueFeedHeader(1, QDateTime::currentSecsSinceEpoch() + 86400) + text;
        m_feedServer = feedServer(feed, *signFor(SignedRole::CatalogueFeed, feed, m_feedSeed));
        if (!m_feedServer)
            return false;
        openWindow(feedSettings(*m_feedServer, files));
        m_feedCache = std::make_unique<QTemporaryDir>();
        m_feedLoader = std::make_unique<CatalogueFeedLoader>(
            m_settings, *m_window, m_downloads.get(), m_feedCache->path());
        QSignalSpy applied(m_feedLoader.get(), &CatalogueFeedLoader::applied);
        m_feedLoader->start();
        if (!QTest::qWaitFor([&] { return applied.count() == 1; }, 30000))
            return false;
        showPage(2);
        takeTheSuggestion();
        return true;
    }

    // Takes the save dialogue's suggestion, as a hurried Enter does.
    void takeTheSuggestion()
    {
        m_saveDialog.answer = [](const QString& suggested) { return suggested; };
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_files.addCatalogue();
        m_files.addFeedFiles();
        QVERIFY(m_files.start());
        const CatalogueEntry* office = findCatalogueEntry("Office2019");
        const std::string body = DemoPayload(office->path);
        m_broken.addTruncatedFile(office->path, body, body.size() / 3);
        QVERIFY(m_broken.start());
        QVERIFY(!m_script.isEmpty());
    }

    // The proxy the system names, read where the user sets it: on Windows
    // the user's Internet settings, elsewhere http_proxy and no_proxy.
    // Loopback addresses and the names the user exempts go direct.
    void theSystemsProxyIsWhereTheUserSetsIt()
    {
        const ProxyEnvironment environment(u"http://127.0.0.1:3128"_s, u"direct.kivo.test"_s);
        QVERIFY(environment.isSet());
        QCOMPARE(systemProxyFor("http://files.kivo.test/a.zip"),
                 std::optional<std::string>("http://127.0.0.1:3128"));
        QCOMPARE(systemProxyFor("http://direct.kivo.test/a.zip"), std::optional<std::string>(""));
        QCOMPARE(systemProxyFor("http://127.0.0.1:18088/a.zip"), std::optional<std::string>(""));
    }

    void init()
    {
        m_shell.files.clear();
        // A home of the test's own, with no download folder yet: the
        // program finds (and makes) ~/Downloads there, as on a new desktop.
        // A folder named as a user's is (no dash for a line to break at).
        m_home = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/kivouserXXXXXX"_s);
        QVERIFY(m_home->isValid());
        m_userFolders = std::make_unique<UserFolders>(m_home->path());
        m_downloads = std::make_unique<Downloads>(m_saveDialog, m_shell);
        connect(m_downloads.get(), &Downloads::dialogOpened, this,
                [this](DownloadDialog* d) { m_dialogs.append(d); });
        m_saveDialog.suggested.clear();
        m_saveDialog.answer = nullptr;
        m_shell.opened.clear();
        m_files.clearRequests();
    }

    void cleanup()
    {
        for (const auto& d : std::as_const(m_dialogs))
            if (d)
                d->close();
        m_dialogs.clear();
        m_feedLoader.reset();
        m_feedServer.reset();
        m_feedCache.reset();
        m_window.reset();
        m_downloads.reset();
        m_userFolders.reset();
    }

    // The status (a saved path runs to two lines and more) is as tall as
    // its lines, once the dialogue has laid it out.
    static void verifyStatusShowsWhole(DownloadDialog* dialog)
    {
        auto* status = dialog->findChild<QLabel*>(u"status"_s);
        QVERIFY(status);
        QTest::qWait(50);
        QVERIFY2(status->height() >= status->heightForWidth(status->width()),
                 qPrintable(u"the status is %1 pixels tall, its %2 lines need %3"_s
                                .arg(status->height())
                                .arg(status->heightForWidth(status->width())
                                     / status->fontMetrics().lineSpacing())
                                .arg(status->heightForWidth(status->width()))));
        // Its lines, as the label wraps them: each fits, and a saved path
        // is broken only where it can be read on: never between "C:" and
        // the rest, nor inside a Latin word or number.
        const QString text = status->text();
        QTextOption wrap;
        wrap.setWrapMode(QTextOption::WordWrap);
        QTextLayout layout(text, status->font());
        layout.setTextOption(wrap);
        const int width = status->contentsRect().width();
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.append(text.mid(line.textStart(), line.textLength()));
            QVERIFY2(line.naturalTextWidth() <= width,
                     qPrintable(u"the line \"%1\" is wider than the status"_s.arg(lines.last())));
        }
        layout.endLayout();
        const auto latin = [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); };
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            QString ending = lines[i];
            while (ending.endsWith(QChar(0x200B)))
                ending.chop(1);
            const QChar last = ending.isEmpty() ? QChar() : ending.back();
            const QChar next = lines[i + 1].isEmpty() ? QChar() : lines[i + 1].front();
            const bool readable = last != u':' && !(latin(last) && latin(next));
            QVERIFY2(readable, qPrintable(u"the status breaks after \"%1\": %2"_s.arg(
                                   ending.right(8), lines.join(u" | "_s))));
        }
    }

    void downloadsTheRightFile_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("button");
        QTest::newRow("Office2019, page 2 shown") << 2 << u"Office2019"_s;
        QTest::newRow("ps, page 1 shown (the box's own page)") << 1 << u"ps"_s;
        QTest::newRow("谷歌浏览器64, a Chinese name") << 0 << u"谷歌浏览器64"_s;
        QTest::newRow("Windows10, named by the image store") << 11 << u"Windows10"_s;
        QTest::newRow("Office2016 from page 0 (its page hidden)") << 0 << u"Office2016"_s;
    }

    // The suggestion taken as it stands lands in the user's download folder
    // (made for the purpose), and the browser engine is never started.
    void downloadsTheRightFile()
    {
        QFETCH(int, page);
        QFETCH(QString, button);
        openWindow(pointedAt(m_files.baseAddress()));
        showPage(page);
        takeTheSuggestion();
        DownloadDialog* dialog = pressForDialog(button);
        QVERIFY(dialog);
        const CatalogueEntry* e = findCatalogueEntry(button.toStdString());
        const QString name = QString::fromStdString(catalogueFileName(*e));
        QCOMPARE(m_saveDialog.suggested, QStringList{QDir(downloadFolder()).filePath(name)});
        QTRY_COMPARE_WITH_TIMEOUT(dialog->outcome(), DownloadDialog::Outcome::Completed, 60000);
        const QString saved = QDir(downloadFolder()).filePath(name);
        const std::string served = DemoPayload(e->path.substr(0, e->path.find('?')));
        QCOMPARE(readAll(saved), QByteArray::fromStdString(served));
        QCOMPARE(folderEntries(), QStringList{name}); // nothing else, no temporary left
        // It says where it came from, as browsers' downloads do. Wine keeps
        // no file streams and writes no zone mark: Windows itself shows it.
        if (!runsUnderWine())
            QCOMPARE(originOf(saved),
                     QUrl(QString::fromStdString(m_files.baseAddress() + e->path)).toEncoded());
        QVERIFY(dialog->statusText().contains(u"下载完成"_s));
        verifyStatusShowsWhole(dialog);
        // Loopback transfers end within half a second: no speed was measured.
        QVERIFY2(!dialog->bytesText().contains(u"速度"_s), qPrintable(dialog->bytesText()));
        QVERIFY(dialog->bytesText().startsWith(u"已下载 "_s));
        // The finished dialogue offers the folder.
        auto* openFolder = dialog->findChild<QPushButton*>(u"openFolder"_s);
        QVERIFY(openFolder && openFolder->isVisible());
        QTest::mouseClick(openFolder, Qt::LeftButton);
        QCOMPARE(m_shell.folders.last(), QFileInfo(saved).absolutePath());
        // And the file itself, with the system's program for it.
        auto* openFile = dialog->findChild<QPushButton*>(u"openFile"_s);
        QVERIFY(openFile && openFile->isVisible());
        QCOMPARE(openFile->text(), u"打开"_s);
        QTest::mouseClick(openFile, Qt::LeftButton);
        QCOMPARE(m_shell.files, QStringList{saved});
        QCOMPARE(m_window->categories().pages->currentIndex(), page);
        QVERIFY(!m_browser.isLoaded());
    }

    // The proxy the system names (http_proxy, as a desktop session sets it,
    // or the desktop's own setting of a proxy script) carries the catalogue
    // feed and the icon's download. The servers are reached on a name only
    // the proxy resolves: a request that went past it finds no host. When no
    // proxy is named, nothing goes through the one that runs.
    void aProxyTheSystemNamesCarriesTheDownloads_data()
    {
        QTest::addColumn<QString>("naming");
        QTest::newRow("named") << u"variable"_s;
        QTest::newRow("not named") << QString();
#ifndef Q_OS_WIN
        QTest::newRow("desktop script") << u"script"_s;
#endif
    }

    void aProxyTheSystemNamesCarriesTheDownloads()
    {
#ifdef Q_OS_WIN
        if (!ProxyServer::available())
            QSKIP("run by tests/win/with_proxy.sh, which starts the proxy on the Linux side");
#endif
        QFETCH(QString, naming);
        const bool named = !naming.isEmpty();
        // The desktop's settings are read only in a desktop's session, known
        // before the first proxy question of the process.
        if (naming == u"script"_s && qEnvironmentVariable("DESKTOP_SESSION") != u"gnome"_s)
            QSKIP("run by tests/e2e/desktop_session.sh, in a session of its own");
        QVERIFY2(ProxyServer::available(), "squid is not installed");
        ProxyServer proxy;
        QVERIFY(proxy.start({u"files.kivo.test"_s}));
        const auto viaName = [named](std::string base) {
            if (named)
                base.replace(base.find("127.0.0.1"), 9, "files.kivo.test");
            return base;
        };
        const ProxyEnvironment environment(naming == u"variable"_s ? proxy.address() : QString());
#ifndef Q_OS_WIN
        DemoServer scriptServer;
        std::optional<DesktopProxyScript> script;
        if (naming == u"script"_s) {
            // The proxy for the test's names alone; everything else direct.
            scriptServer.addPage("/proxy.pac",
                                 "function FindProxyForURL(url, host) {\n"
                                 "  if (host == \"files.kivo.test\")\n"
                                 "    return \"PROXY "
                                     + QUrl(proxy.address()).authority().toStdString()
                                     + "\";\n  return \"DIRECT\";\n}\n",
                                 "application/x-ns-proxy-autoconfig");
            QVERIFY(scriptServer.start());
            script.emplace(QString::fromStdString(scriptServer.baseAddress() + "/proxy.pac"));
            QVERIFY2(script->isSet(), "gsettings could not set the desktop's proxy");
            // A change of the desktop's settings reaches a running program
            // shortly after, as the settings service tells of it.
            QTRY_COMPARE_WITH_TIMEOUT(systemProxyFor("http://files.kivo.test/a.zip"),
                                      std::optional<std::string>(proxy.address().toStdString()),
                                      10000);
            QCOMPARE(systemProxyFor("http://direct.kivo.test/a.zip"),
                     std::optional<std::string>(""));
        }
#endif

        const std::string files = viaName(m_files.baseAddress());
        const std::string text = DemoFeedText(files);
        auto server = feedServer(text, *signFor(SignedRole::CatalogueFeed, text, m_feedSeed));
        QVERIFY(server);
        BuildSettings settings = feedSettings(*server, files);
        settings.CatalogueFeedAddress = viaName(server->baseAddress()) + "/catalogue/feed.ini";
        openWindow(settings);
        QTemporaryDir cache;
        CatalogueFeedLoader loader(m_settings, *m_window, m_downloads.get(), cache.path());
        QSignalSpy applied(&loader, &CatalogueFeedLoader::applied);
        loader.start();
        QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 1, 30000);
        showPage(2);
        takeTheSuggestion();
        DownloadDialog* good = pressForDialog(u"谷歌浏览器79"_s);
        QVERIFY(good);
        QTRY_COMPARE_WITH_TIMEOUT(good->outcome(), DownloadDialog::Outcome::Completed, 60000);
        QVERIFY(good->isVerified());
        showPage(1);
        DownloadDialog* ps = pressForDialog(u"ps"_s);
        QVERIFY(ps);
        QTRY_COMPARE_WITH_TIMEOUT(ps->outcome(), DownloadDialog::Outcome::Completed, 60000);

        const QStringList through = proxy.requests();
        if (named) {
            const QString feedAddress = QString::fromStdString(settings.CatalogueFeedAddress);
            const QString psAddress = QString::fromUtf8(
                QUrl(QString::fromStdString(files + findCatalogueEntry("ps")->path)).toEncoded());
            for (const QString& wanted :
                 {feedAddress, feedAddress + u".sig"_s,
                  QString::fromStdString(files) + QString::fromUtf8(DEMO_FEED_GOOD_PATH),
                  psAddress})
                QVERIFY2(through.contains(wanted), qPrintable(wanted + u" not in "_s
                                                               + through.join(u' ')));
        } else {
            QCOMPARE(through, QStringList());
        }
    }

    void aProxyThatAsksForALoginAsksOnce_data()
    {
        QTest::addColumn<QString>("answer"); // the password given; empty: 取消
        QTest::addColumn<bool>("through");
        QTest::newRow("the right login") << u"s3cret:pass word"_s << true;
        QTest::newRow("a wrong login") << u"guess"_s << false;
        QTest::newRow("取消") << QString() << false;
    }

    // A proxy that asks for a login (407) has the user asked once in the
    // run, whatever the answer; the login then carries every press.
    void aProxyThatAsksForALoginAsksOnce()
    {
#ifdef Q_OS_WIN
        QSKIP("a proxy that asks for a login runs on the Linux side only");
#endif
        QFETCH(QString, answer);
        QFETCH(bool, through);
        QVERIFY2(ProxyServer::available(), "squid is not installed");
        ProxyServer proxy;
        QVERIFY(proxy.start({u"files.kivo.test"_s}, u"kivo"_s, u"s3cret:pass word"_s));
        const ProxyEnvironment environment(proxy.address());
        std::string files = m_files.baseAddress();
        files.replace(files.find("127.0.0.1"), 9, "files.kivo.test");
        openWindow(pointedAt(files));
        showPage(2);
        takeTheSuggestion();
        QStringList asked;
        m_downloads->proxyLogins().ask = [&](const QString& at, const QString& realm) {
            asked << at + u' ' + realm;
            return answer.isEmpty() ? std::nullopt
                                    : std::optional<ProxyLogin>({"kivo", answer.toStdString()});
        };
        const auto outcome = through ? DownloadDialog::Outcome::Completed
                                     : DownloadDialog::Outcome::Failed;
        for (const QString& button : {u"Office2019"_s, u"Office2016"_s}) {
            DownloadDialog* dialog = pressForDialog(button);
            QVERIFY(dialog);
            QTRY_COMPARE_WITH_TIMEOUT(dialog->outcome(), outcome, 30000);
        }
        QCOMPARE(asked, QStringList{proxy.address().mid(7) + u" kivo-test"_s});
        QCOMPARE(proxy.requests().size(), through ? 2 : 0);
        QVERIFY(!proxy.requests(true).isEmpty());
        if (through)
            QCOMPARE(folderEntries(), (QStringList{u"Microsoft Office 2016.zip"_s,
                                                   u"Microsoft Office 2019.zip"_s}));
        else
            QVERIFY(folderEntries().isEmpty());
    }

    void theSaveDialogueOpensInTheUsersFolder_data()
    {
        QTest::addColumn<QString>("userDirs"); // user-dirs.dirs; empty: none
        QTest::addColumn<bool>("downloadsIsAFile");
        QTest::addColumn<QString>("expected"); // relative to home
        QTest::newRow("no folder yet: ~/Downloads is made") << QString() << false << u"Downloads"_s;
        QTest::newRow("the desktop names its own")
            << u"XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n"_s << false << u"下载"_s;
        QTest::newRow("~/Downloads cannot be made: home") << QString() << true << QString();
    }

    void theSaveDialogueOpensInTheUsersFolder()
    {
        QFETCH(QString, userDirs);
        QFETCH(bool, downloadsIsAFile);
        QFETCH(QString, expected);
#ifdef Q_OS_WIN
        if (!userDirs.isEmpty() || downloadsIsAFile)
            QSKIP("a Linux desktop's folders; Windows names its Downloads folder itself");
#endif
        const QDir home(m_home->path());
        if (!userDirs.isEmpty()) {
            QVERIFY(home.mkpath(u".config"_s));
            QFile dirs(home.filePath(u".config/user-dirs.dirs"_s));
            QVERIFY(dirs.open(QIODevice::WriteOnly));
            dirs.write(userDirs.toUtf8());
        }
        if (downloadsIsAFile) {
            QFile blocker(home.filePath(u"Downloads"_s));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        openWindow(pointedAt(m_files.baseAddress()));
        showPage(2);
        takeTheSuggestion();
        DownloadDialog* dialog = pressForDialog(u"Office2013"_s);
        QVERIFY(dialog);
        const QString folder = QDir::cleanPath(home.filePath(expected));
        QCOMPARE(QFileInfo(m_saveDialog.suggested.value(0)).absolutePath(), folder);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->outcome(), DownloadDialog::Outcome::Completed, 60000);
        QVERIFY(QFileInfo(QDir(folder).filePath(u"Microsoft Office 2013.zip"_s)).isFile());
    }

    // The next question opens where the user saved the last file.
    void theSaveDialogueRemembersTheFolderChosenLast()
    {
        openWindow(pointedAt(m_files.baseAddress()));
        showPage(2);
        const QString mine = QDir(m_home->path()).filePath(u"软件"_s);
        QVERIFY(QDir().mkpath(mine));
        m_saveDialog.answer = [&](const QString& suggested) {
            return QDir(mine).filePath(QFileInfo(suggested).fileName());
        };
        DownloadDialog* first = pressForDialog(u"Office2010"_s);
        QVERIFY(first);
        QTRY_COMPARE_WITH_TIMEOUT(first->outcome(), DownloadDialog::Outcome::Completed, 60000);
        takeTheSuggestion();
        DownloadDialog* second = pressForDialog(u"Office2007"_s);
        QVERIFY(second);
        QCOMPARE(QFileInfo(m_saveDialog.suggested.value(1)).absolutePath(), mine);
    }

    // A signed feed fills exactly the slots it names; a file that matches
    // its SHA-256 is kept as checked, one that does not is removed.
    void signedFeedFillsItsSlotsAndChecksItsFiles()
    {
        const std::string text = DemoFeedText(m_files.baseAddress());
        auto server = feedServer(text, *signFor(SignedRole::CatalogueFeed, text, m_feedSeed));
        QVERIFY(server);
        openWindow(feedSettings(*server));
        showPage(2);
        takeTheSuggestion();
        std::map<std::string, QString> expected = captions();
        QCOMPARE(expected.at("谷歌浏览器79"), u"待添加"_s);
        QTemporaryDir cache;
        CatalogueFeedLoader loader(m_settings, *m_window, m_downloads.get(), cache.path());
        QSignalSpy applied(&loader, &CatalogueFeedLoader::applied);
        loader.start();
        QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 1, 30000);
        QCOMPARE(applied.first().first().toBool(), false); // fetched, not cached
        expected["谷歌浏览器79"] = u"校验示例"_s;
        expected["谷歌浏览器80"] = u"篡改示例"_s;
        expected["谷歌浏览器81"] = u"备用地址示例"_s;
        QCOMPARE(captions(), expected);
        QVERIFY(QFile::exists(loader.cachedFeedPath()));

        DownloadDialog* good = pressForDialog(u"谷歌浏览器79"_s);
        QVERIFY(good);
        QTRY_COMPARE_WITH_TIMEOUT(good->outcome(), DownloadDialog::Outcome::Completed, 60000);
        QVERIFY(good->isVerified());
        QVERIFY2(good->statusText().contains(u"已校验"_s), qPrintable(good->statusText()));
        const QString goodName = QFileInfo(QString::fromUtf8(DEMO_FEED_GOOD_PATH)).fileName();
        QCOMPARE(readAll(QDir(downloadFolder()).filePath(goodName)),
                 QByteArray::fromStdString(DemoPayload(DEMO_FEED_GOOD_PATH)));

        DownloadDialog* altered = pressForDialog(u"谷歌浏览器80"_s);
        QVERIFY(altered);
        QTRY_COMPARE_WITH_TIMEOUT(altered->outcome(), DownloadDialog::Outcome::Failed, 60000);
        QVERIFY2(altered->statusText().contains(u"篡改"_s), qPrintable(altered->statusText()));
        QVERIFY(!altered->findChild<QPushButton*>(u"openFile"_s)->isVisible());
        QVERIFY(good->findChild<QPushButton*>(u"openFile"_s)->isVisible());
        QCOMPARE(folderEntries(), QStringList{goodName}); // the altered file is gone

        // The slot whose host is down comes from its mirror, checked.
        DownloadDialog* mirrored = pressForDialog(u"谷歌浏览器81"_s);
        QVERIFY(mirrored);
        QTRY_COMPARE_WITH_TIMEOUT(mirrored->outcome(), DownloadDialog::Outcome::Completed, 60000);
        QVERIFY(mirrored->isVerified());
        QCOMPARE(mirrored->request()->sourceIndex(), 1);
        const QString mirroredName =
            QFileInfo(QString::fromUtf8(DEMO_FEED_MIRRORED_PATH)).fileName();
        QCOMPARE(readAll(QDir(downloadFolder()).filePath(mirroredName)),
                 QByteArray::fromStdString(DemoPayload(DEMO_FEED_MIRRORED_PATH)));
        QFile::remove(QDir(downloadFolder()).filePath(mirroredName));

        // An entry without a hash is kept as before, unmarked.
        DownloadDialog* plain = pressForDialog(u"Office2019"_s);
        QVERIFY(plain);
        QTRY_COMPARE_WITH_TIMEOUT(plain->outcome(), DownloadDialog::Outcome::Completed, 60000);
        QVERIFY(!plain->isVerified());
    }

    void refusedFeedChangesNothing_data()
    {
        QTest::addColumn<bool>("withSignature");
        QTest::addColumn<bool>("tampered");
        QTest::addColumn<bool>("oversize");
        QTest::newRow("no signature") << false << false << false;
        QTest::newRow("changed after signing") << true << true << false;
        QTest::newRow("signed, but larger than a feed may be") << true << false << true;
    }

    void refusedFeedChangesNothing()
    {
        QFETCH(bool, withSignature);
        QFETCH(bool, tampered);
        QFETCH(bool, oversize);
        std::string text = DemoFeedText(m_files.baseAddress());
        if (oversize)
            text += "#" + std::string(CATALOGUE_FEED_LIMIT, 'x') + "\n";
        const std::string signature = withSignature
            ? *signFor(SignedRole::CatalogueFeed, text, m_feedSeed)
            : std::string();
        std::string served = text;
        if (tampered)
            served.replace(served.find("校验示例"), std::string("校验示例").size(), "可信软件");
        auto server = feedServer(served, signature);
        QVERIFY(server);
        openWindow(feedSettings(*server));
        const auto before = captions();
        QTemporaryDir cache;
        CatalogueFeedLoader loader(m_settings, *m_window, m_downloads.get(), cache.path());
        QSignalSpy refused(&loader, &CatalogueFeedLoader::refused);
        QSignalSpy applied(&loader, &CatalogueFeedLoader::applied);
        loader.start();
        QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, 30000);
        QCOMPARE(applied.count(), 0);
        QCOMPARE(captions(), before);
        QVERIFY(!m_window->feedEntry(u"谷歌浏览器79"_s));
        QVERIFY(!QFile::exists(loader.cachedFeedPath()));
    }

    // With the feed's server down, the last good copy is on the pages.
    void cacheServesTheLastGoodFeedWhenTheServerIsDown()
    {
        const std::string text = DemoFeedText(m_files.baseAddress());
        auto server = feedServer(text, *signFor(SignedRole::CatalogueFeed, text, m_feedSeed));
        QVERIFY(server);
        QTemporaryDir cache;
        openWindow(feedSettings(*server));
        {
            CatalogueFeedLoader first(m_settings, *m_window, m_downloads.get(), cache.path());
            QSignalSpy applied(&first, &CatalogueFeedLoader::applied);
            first.start();
            QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 1, 30000);
        }
        server->stop();
        m_window.reset();
        openWindow(m_settings);
        QCOMPARE(captions().at("谷歌浏览器79"), u"待添加"_s);
        CatalogueFeedLoader second(m_settings, *m_window, m_downloads.get(), cache.path());
        QSignalSpy applied(&second, &CatalogueFeedLoader::applied);
        QSignalSpy refused(&second, &CatalogueFeedLoader::refused);
        second.start();
        QCOMPARE(applied.count(), 1);
        QCOMPARE(applied.first().first().toBool(), true); // from the cache
        QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, 30000); // the fetch failed
        QCOMPARE(captions().at("谷歌浏览器79"), u"校验示例"_s);
        QCOMPARE(captions().at("谷歌浏览器80"), u"篡改示例"_s);
    }

    void hostileNamesLandInTheDownloadFolder_data()
    {
        QTest::addColumn<QString>("served");   // the attachment's name as the server sends it
        QTest::addColumn<QString>("expected"); // the name it is saved under
        QTest::newRow("absolute path") << u"/tmp/kivo-x/evil.conf"_s << u"evil.conf"_s;
        QTest::newRow("../ chain") << u"../../../../tmp/x.txt"_s << u"x.txt"_s;
        QTest::newRow("folders") << u"sub/dir/inner.txt"_s << u"inner.txt"_s;
        QTest::newRow("..") << u".."_s << u"Microsoft Office 2007.zip"_s;
        QTest::newRow("/") << u"/"_s << u"Microsoft Office 2007.zip"_s;
        QTest::newRow("backslashes") << u"..\\\\..\\\\Windows\\\\win.ini"_s << u"win.ini"_s;
        QTest::newRow("255 bytes") << QString(251, u'n') + u".zip"_s
                                   << QString(251, u'n') + u".zip"_s;
        QTest::newRow("reserved on Windows") << u"NUL.zip"_s << u"_NUL.zip"_s;
        QTest::newRow("leading dot") << u".profile"_s << u"profile"_s;
    }

    // Whatever name the server gives, the user who accepts the suggestion
    // gets one complete file in the download folder and nothing else.
    void hostileNamesLandInTheDownloadFolder()
    {
        QFETCH(QString, served);
        QFETCH(QString, expected);
        QVERIFY(QDir().mkpath(u"/tmp/kivo-x"_s)); // the folder the server names exists
        const CatalogueEntry* e = findCatalogueEntry("Office2007");
        const std::string body = DemoPayload(e->path);
        DemoServer hostile;
        hostile.addFile(e->path, body, served.toStdString());
        QVERIFY(hostile.start());
        openWindow(pointedAt(hostile.baseAddress()));
        showPage(2);
        takeTheSuggestion();
        DownloadDialog* dialog = pressForDialog(u"Office2007"_s);
        QVERIFY(dialog);
        QCOMPARE(m_saveDialog.suggested.size(), 1);
        QCOMPARE(QFileInfo(m_saveDialog.suggested[0]).absolutePath(), downloadFolder());
        QTRY_COMPARE_WITH_TIMEOUT(dialog->outcome(), DownloadDialog::Outcome::Completed, 60000);
        QCOMPARE(folderEntries(), QStringList{expected});
        QCOMPARE(readAll(QDir(downloadFolder()).filePath(expected)), QByteArray::fromStdString(body));
        QVERIFY(!QFile::exists(u"/tmp/kivo-x/evil.conf"_s));
        QVERIFY(!QFile::exists(u"/tmp/x.txt"_s));
        QDir(u"/tmp/kivo-x"_s).removeRecursively();
    }

    void aWebPageOpensInTheDefaultBrowser_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("attachment");
        QTest::addColumn<bool>("page");
        QTest::newRow("text/html") << u"text/html; charset=utf-8"_s << false << true;
        QTest::newRow("application/xhtml+xml") << u"application/xhtml+xml"_s << false << true;
        QTest::newRow("text/html, sent as an attachment") << u"text/html"_s << true << false;
        QTest::newRow("text/plain") << u"text/plain"_s << false << false;
    }

    // A hidden page helps nobody: a page opens in the default browser, and
    // any other answer is a file.
    void aWebPageOpensInTheDefaultBrowser()
    {
        SKIP_WITHOUT_SCRIPTED_SERVER();
        QFETCH(QString, type);
        QFETCH(bool, attachment);
        QFETCH(bool, page);
        ScriptedDownloadServer server;
        QStringList options{u"--type"_s, type};
        if (attachment)
            options << u"--name"_s << u"page.html"_s;
        QVERIFY(server.start(m_script, 2000, options));
        openWindow(pointedAt(server.base().toStdString()));
        showPage(2);
        takeTheSuggestion();
        QSignalSpy opened(m_downloads.get(), &Downloads::pageOpened);
        QSignalSpy offered(m_downloads.get(), &Downloads::offered);
        press(u"Office2019"_s);
        QTRY_COMPARE_WITH_TIMEOUT(opened.count() + offered.count(), 1, 30000);
        if (page) {
            const QUrl address(QString::fromStdString(
                                   catalogueAddress(*findCatalogueEntry("Office2019"), m_settings)),
                               QUrl::TolerantMode);
            QCOMPARE(m_shell.opened, QStringList{QString::fromLatin1(address.toEncoded())});
            QCOMPARE(offered.count(), 0);
        } else {
            QCOMPARE(m_shell.opened, QStringList());
            QTRY_COMPARE(m_dialogs.size(), 1);
            QTRY_COMPARE_WITH_TIMEOUT(m_dialogs[0]->outcome(), DownloadDialog::Outcome::Completed,
                                      30000);
        }
        QTest::qWait(200);
        QCOMPARE(folderEntries().size(), page ? 0 : 1);
    }

    void redirectsAreFollowedOnlyToTheWeb_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("followed");
        QTest::newRow("ten hops") << QStringList{u"--redirects"_s, u"10"_s} << true;
        QTest::newRow("eleven hops") << QStringList{u"--redirects"_s, u"11"_s} << false;
        QTest::newRow("to a local file")
            << QStringList{u"--redirect-to"_s, u"file:///etc/hostname"_s} << false;
        QTest::newRow("to another scheme")
            << QStringList{u"--redirect-to"_s, u"ftp://127.0.0.1/x.zip"_s} << false;
    }

    void redirectsAreFollowedOnlyToTheWeb()
    {
        SKIP_WITHOUT_SCRIPTED_SERVER();
        QFETCH(QStringList, options);
        QFETCH(bool, followed);
        ScriptedDownloadServer server;
        QVERIFY(server.start(m_script, 5000, options));
        openWindow(pointedAt(server.base().toStdString()));
        showPage(2);
        takeTheSuggestion();
        QSignalSpy opened(m_downloads.get(), &Downloads::dialogOpened);
        press(u"Office2019"_s);
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 30000);
        QCOMPARE(m_saveDialog.suggested.size(), followed ? 1 : 0);
        if (!followed) {
            QCOMPARE(m_dialogs[0]->outcome(), DownloadDialog::Outcome::Failed);
            QVERIFY2(m_dialogs[0]->statusText().contains(u"不允许的地址"_s)
                         || m_dialogs[0]->statusText().contains(u"次数太多"_s),
                     qPrintable(m_dialogs[0]->statusText()));
        }
        if (followed) {
            QTRY_COMPARE_WITH_TIMEOUT(m_dialogs[0]->outcome(), DownloadDialog::Outcome::Completed,
                                      30000);
            const QString path = QString::fromStdString(findCatalogueEntry("Office2019")->path);
            QCOMPARE(readAll(QDir(downloadFolder()).filePath(u"Microsoft Office 2019.zip"_s)),
                     server.body(path));
        } else {
            QTest::qWait(200);
            QVERIFY(folderEntries().isEmpty());
        }
        QVERIFY(m_shell.opened.isEmpty());
    }

    void theFinalNameIsNeverFollowed_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("a link to nothing yet") << true;
        QTest::newRow("a link to another file") << false;
    }

    // A link at the chosen name is replaced as a link: the file it points
    // to (or would make) is never written.
    void theFinalNameIsNeverFollowed()
    {
        QFETCH(bool, dangling);
        const QString elsewhere = QDir(m_home->path()).filePath(u"elsewhere.txt"_s);
        if (!dangling) {
            QFile other(elsewhere);
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("someone else's file");
        }
        QVERIFY(QDir().mkpath(downloadFolder()));
        const QString target = QDir(downloadFolder()).filePath(u"Microsoft Office 2016.zip"_s);
        QVERIFY(QFile::link(elsewhere, target));
        openWindow(pointedAt(m_files.baseAddress()));
        showPage(2);
        takeTheSuggestion();
        DownloadDialog* dialog = pressForDialog(u"Office2016"_s);
        QVERIFY(dialog);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->outcome(), DownloadDialog::Outcome::Completed, 60000);
        QVERIFY(!QFileInfo(target).isSymLink());
        QCOMPARE(readAll(target), QByteArray::fromStdString(
                                      DemoPayload(findCatalogueEntry("Office2016")->path)));
        if (dangling)
            QVERIFY(!QFile::exists(elsewhere));
        else
            QCOMPARE(readAll(elsewhere), QByteArray("someone else's file"));
    }

    void moreThanTheCatalogueSaysIsStoppedAtOnce_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("length announced") << false;
        QTest::newRow("no length announced") << true;
    }

    // A feed entry's size is a cap while the bytes arrive: passed, the
    // transfer stops there, its partial file goes, and the dialogue says why.
    void moreThanTheCatalogueSaysIsStoppedAtOnce()
    {
        SKIP_WITHOUT_SCRIPTED_SERVER();
        QFETCH(bool, chunked);
        const int served = 4 * 1024 * 1024;
        ScriptedDownloadServer files;
        QStringList options{u"--rate"_s, u"262144"_s};
        if (chunked)
            options << u"--chunked"_s;
        QVERIFY(files.start(m_script, served, options));
        const QString address = files.base() + u"/feed/Big.zip"_s;
        // Its hash is right for its first 64 KiB: only the size can stop it.
        const std::string text = feedSlot("谷歌浏览器79", "大文件", address,
                                          files.body(u"/feed/Big.zip"_s).left(65536), 65536);
        QVERIFY(showFeedPage(text, files.base().toStdString()));
        DownloadDialog* dialog = pressForDialog(u"谷歌浏览器79"_s);
        QVERIFY(dialog);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->outcome(), DownloadDialog::Outcome::Failed, 30000);
        QVERIFY2(dialog->statusText().contains(u"超过"_s), qPrintable(dialog->statusText()));
        QVERIFY(folderEntries().isEmpty());
        // The server was still sending: the transfer stopped at the cap.
        QTRY_COMPARE_WITH_TIMEOUT(files.filesServed(u"/feed/Big.zip"_s).size(), 1, 10000);
        const QJsonObject served1 = files.filesServed(u"/feed/Big.zip"_s).first();
        QVERIFY(!served1.value(u"complete"_s).toBool());
        QVERIFY2(served1.value(u"sent"_s).toInt() < served / 2,
                 qPrintable(QString::number(served1.value(u"sent"_s).toInt())));
    }

    // A checked entry names a file: a web page in its place fails the
    // download, says why, and is never handed to the browser, which would
    // fetch it again with no check at all.
    void aCheckedEntryAnsweredWithAPageFails()
    {
        SKIP_WITHOUT_SCRIPTED_SERVER();
        ScriptedDownloadServer files;
        QVERIFY(files.start(m_script, 4096, {u"--type"_s, u"text/html"_s}));
        const QString address = files.base() + u"/feed/good.zip"_s;
        const std::string text =
            feedSlot("谷歌浏览器79", "校验示例", address, files.body(u"/feed/good.zip"_s), 4096);
        QVERIFY(showFeedPage(text, files.base().toStdString()));
        QSignalSpy offered(m_downloads.get(), &Downloads::offered);
        QSignalSpy opened(m_downloads.get(), &Downloads::pageOpened);
        DownloadDialog* dialog = pressForDialog(u"谷歌浏览器79"_s);
        QVERIFY(dialog);
        QCOMPARE(dialog->outcome(), DownloadDialog::Outcome::Failed);
        QVERIFY2(dialog->statusText().contains(u"不是文件"_s), qPrintable(dialog->statusText()));
        QCOMPARE(m_shell.opened, QStringList());
        QCOMPARE(opened.count(), 0);
        QCOMPARE(offered.count(), 0);
        QVERIFY(folderEntries().isEmpty());
    }

    // Each press is checked against its own entry's hash, through redirects,
    // whatever other boxes or presses do meanwhile; an entry without a hash
    // is never checked against another's.
    void aHashIsBoundToItsOwnPress()
    {
        SKIP_WITHOUT_SCRIPTED_SERVER();
        ScriptedDownloadServer files;
        // Two hops each, slow enough that the presses overlap.
        QVERIFY(files.start(m_script, 512 * 1024, {u"--redirects"_s, u"2"_s, u"--rate"_s,
                                                   u"524288"_s}));
        const QString checked = u"/feed/Checked.zip"_s;
        const std::string text = feedSlot("谷歌浏览器79", "校验示例", files.base() + checked,
                                          files.body(checked), 512 * 1024);
        QVERIFY(showFeedPage(text, files.base().toStdString()));
        DownloadDialog* verified = pressForDialog(u"谷歌浏览器79"_s);
        QVERIFY(verified);
        // Meanwhile another box navigates, and an entry without a hash
        // (another file through the same redirects) is pressed.
        m_window->musicBox()->setAddress(files.base() + u"/song/#hash=1"_s);
        DownloadDialog* plain = pressForDialog(u"Office2019"_s);
        QVERIFY(plain);
        QTRY_COMPARE_WITH_TIMEOUT(verified->outcome(), DownloadDialog::Outcome::Completed, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(plain->outcome(), DownloadDialog::Outcome::Completed, 30000);
        QVERIFY(verified->isVerified());
        QVERIFY(!plain->isVerified());
        QCOMPARE(readAll(QDir(downloadFolder()).filePath(u"Checked.zip"_s)), files.body(checked));
        const QString office = QString::fromStdString(findCatalogueEntry("Office2019")->path);
        QCOMPARE(readAll(QDir(downloadFolder()).filePath(u"Microsoft Office 2019.zip"_s)),
                 files.body(office));
    }

    // Presses of a checked entry while its file comes and is checked bring
    // its dialogue forward: one request, one question, one dialogue.
    void pressesDuringAVerifiedDownloadStartNothing()
    {
        SKIP_WITHOUT_SCRIPTED_SERVER();
        if (!desktop::hasWindowManager())
            QSKIP("presses with real input: needs a window manager on the display");
        ScriptedDownloadServer files;
        QVERIFY(files.start(m_script, 1024 * 1024, {u"--rate"_s, u"1048576"_s}));
        const QString path = u"/feed/Checked.zip"_s;
        const std::string text =
            feedSlot("谷歌浏览器79", "校验示例", files.base() + path, files.body(path), 1024 * 1024);
        QVERIFY(showFeedPage(text, files.base().toStdString()));
        auto* icon = m_window->findChild<SuperButton*>(u"谷歌浏览器79"_s);
        const QPoint at = desktop::at(icon, icon->rect().center());
        QSignalSpy opened(m_downloads.get(), &Downloads::dialogOpened);
        QVERIFY(desktop::click(at));
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 30000);
        auto* dialog = opened.first().first().value<DownloadDialog*>();
        // Out of the icon's way, as a user would put it.
        dialog->move(m_window->frameGeometry().right() + 20, 0);
        int presses = 0;
        while (dialog->outcome() == DownloadDialog::Outcome::Running && presses < 100) {
            QVERIFY(desktop::click(at));
            ++presses;
            QTest::qWait(50);
        }
        QCOMPARE(dialog->outcome(), DownloadDialog::Outcome::Completed);
        QVERIFY(dialog->isVerified());
        QVERIFY2(presses >= 3, "the transfer ended before the presses");
        for (int i = 0; i < 3; ++i)
            QVERIFY(desktop::click(at)); // after the end: a new download
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 2, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(files.filesServed(path).size(), 2, 30000);
        QCOMPARE(m_saveDialog.suggested.size(), 2);
    }

    void aBrokenConnectionResumes_data()
    {
        QTest::addColumn<QString>("validators");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("resumed"); // a ranged answer continued it
        QTest::newRow("ETag") << u"etag"_s << false << true;
        QTest::newRow("Last-Modified") << u"lastmod"_s << false << true;
        QTest::newRow("no validator: from the start") << u"none"_s << false << false;
        QTest::newRow("changed meanwhile: from the start") << u"both"_s << true << false;
    }

    // A transfer broken by the network continues from where it stopped when
    // the server shows it is the same file, and starts again otherwise; the
    // file is whole either way.
    void aBrokenConnectionResumes()
    {
        SKIP_WITHOUT_SCRIPTED_SERVER();
        QFETCH(QString, validators);
        QFETCH(bool, changed);
        QFETCH(bool, resumed);
        const int size = 300000;
        const int cut = 120000;
        ScriptedDownloadServer files;
        QStringList options{u"--cut-at"_s, QString::number(cut), u"--validators"_s, validators};
        if (changed)
            options << u"--changed"_s;
        QVERIFY(files.start(m_script, size, options));
        openWindow(pointedAt(files.base().toStdString()));
        showPage(2);
        takeTheSuggestion();
        DownloadDialog* dialog = pressForDialog(u"Office2019"_s);
        QVERIFY(dialog);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->outcome(), DownloadDialog::Outcome::Completed, 30000);
        const QString path = QString::fromStdString(findCatalogueEntry("Office2019")->path);
        QCOMPARE(readAll(QDir(downloadFolder()).filePath(u"Microsoft Office 2019.zip"_s)),
                 files.body(path, changed ? 1 : 0));
        // The server notes an answer once it is sent, maybe just after the
        // file is complete here.
        QTRY_COMPARE(files.filesServed(path).size(), 2);
        const QList<QJsonObject> gets = files.filesServed(path);
        QCOMPARE(gets[0].value(u"sent"_s).toInt(), cut);
        if (resumed) {
            QCOMPARE(gets[1].value(u"range"_s).toString(), u"bytes=%1-"_s.arg(cut));
            QCOMPARE(gets[1].value(u"status"_s).toInt(), 206);
            QCOMPARE(gets[1].value(u"sent"_s).toInt(), size - cut);
        } else {
            QCOMPARE(gets[1].value(u"status"_s).toInt(), 200);
            QCOMPARE(gets[1].value(u"sent"_s).toInt(), size);
        }
        QCOMPARE(folderEntries(), QStringList{u"Microsoft Office 2019.zip"_s});
    }

    // A second press of an entry whose file is still coming starts nothing:
    // one transfer, one dialogue (brought to the front), and 取消 leaves nothing.
    void aSecondPressDuringATransferStartsNothing()
    {
        DemoServer slow;
        DownloadDialog* dialog = startStalledOffice2019(slow, 4096);
        QVERIFY(dialog);
        QCOMPARE(dialog->outcome(), DownloadDialog::Outcome::Running);
        const std::size_t requestsBefore = slow.requests().size();
        press(u"Office2019"_s);
        QTest::qWait(500);
        QCOMPARE(slow.requests().size(), requestsBefore);
        QCOMPARE(m_saveDialog.suggested.size(), 1);
        QCOMPARE(m_dialogs.size(), 1);
        QCOMPARE(m_downloads->runningCount(), 1);
        QCOMPARE(dialog->outcome(), DownloadDialog::Outcome::Running);
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"cancel"_s), Qt::LeftButton);
        QCOMPARE(m_downloads->runningCount(), 0);
        QVERIFY(folderEntries().isEmpty());
    }

    // Esc or the window's close put a running download's dialogue away, as
    // every browser's does: the transfer goes on, a press of the entry asks
    // for the dialogue back, and only 取消 stops it.
    void puttingARunningDialogueAwayKeepsTheDownload()
    {
        DemoServer slow;
        DownloadDialog* dialog = startStalledOffice2019(slow, 65536);
        QVERIFY(dialog);
        QPointer<DownloadDialog> alive(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->request()->receivedBytes() > 0, 10000);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTest::qWait(200);
        QVERIFY(alive);
        QVERIFY(!dialog->isVisible());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->close(); // what the window manager's close asks
        QTest::qWait(200);
        QVERIFY(alive);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->outcome(), DownloadDialog::Outcome::Running);
        QCOMPARE(m_downloads->runningCount(), 1);
        QVERIFY(dialog->request()); // the transfer and what it wrote are still there

        QSignalSpy recalled(m_downloads.get(), &Downloads::dialogRecalled);
        press(u"Office2019"_s);
        QTRY_COMPARE(recalled.count(), 1);
        QCOMPARE(recalled.first().first().value<DownloadDialog*>(), dialog);

        dialog->cancelTransfer();
        QCOMPARE(dialog->outcome(), DownloadDialog::Outcome::Cancelled);
        QCOMPARE(m_downloads->runningCount(), 0);
        QVERIFY(folderEntries().isEmpty());
    }

    // Our temporary file is never a user's: their own NAME.part stays.
    void aUsersPartFileSurvives()
    {
        openWindow(pointedAt(m_files.baseAddress()));
        showPage(2);
        takeTheSuggestion();
        QVERIFY(QDir().mkpath(downloadFolder()));
        const QString saved = QDir(downloadFolder()).filePath(u"Microsoft Office 2016.zip"_s);
        QFile mine(saved + u".part"_s);
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("the user's own notes");
        mine.close();
        DownloadDialog* dialog = pressForDialog(u"Office2016"_s);
        QVERIFY(dialog);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->outcome(), DownloadDialog::Outcome::Completed, 60000);
        QCOMPARE(readAll(saved + u".part"_s), QByteArray("the user's own notes"));
        QCOMPARE(folderEntries(),
                 (QStringList{u"Microsoft Office 2016.zip"_s, u"Microsoft Office 2016.zip.part"_s}));
    }

    // Ending the program during downloads cancels them and leaves nothing.
    void endingTheProgramLeavesNothingBehind()
    {
        DemoServer slow;
        DownloadDialog* dialog = startStalledOffice2019(slow, 65536);
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->request()->receivedBytes() > 0, 10000); // written
        QCOMPARE(m_downloads->runningCount(), 1);
        m_downloads->cancelAll();
        QCOMPARE(m_downloads->runningCount(), 0);
        QVERIFY2(folderEntries().isEmpty(), qPrintable(folderEntries().join(u", "_s)));
    }

    void twoPressesStartTwoNavigations()
    {
        openWindow(pointedAt(m_files.baseAddress()));
        showPage(2);
        // Refusing the save dialogue: nothing is written.
        QSignalSpy offered(m_downloads.get(), &Downloads::offered);
        press(u"Office2013"_s);
        QTRY_VERIFY_WITH_TIMEOUT(offered.count() == 1, 60000);
        press(u"Office2013"_s);
        QTRY_VERIFY_WITH_TIMEOUT(offered.count() == 2, 60000);
        QCOMPARE(offered[0], offered[1]);
        QTest::qWait(200);
        QVERIFY(folderEntries().isEmpty());
        QVERIFY(m_dialogs.isEmpty());
    }

    // A press whose server does not answer is said, with the host and the
    // reason, never left as a press that did nothing; 重试 tries the same
    // address again, and once the server is back the file comes.
    void aPressThatCannotStartIsSaidAndRetried()
    {
        DemoServer closed;
        QVERIFY(closed.start());
        const std::string gone = closed.baseAddress();
        const int port = QUrl(QString::fromStdString(gone)).port();
        closed.stop();
        openWindow(pointedAt(gone));
        showPage(1);
        takeTheSuggestion();
        QSignalSpy offered(m_downloads.get(), &Downloads::offered);
        QPointer<DownloadDialog> failed = pressForDialog(u"ps"_s);
        QVERIFY(failed);
        // Tried again after 1, 2 and 4 seconds, counting down, then given up.
        QVERIFY2(failed->statusText().contains(u"1 秒后重试"_s), qPrintable(failed->statusText()));
        QTRY_COMPARE_WITH_TIMEOUT(failed->outcome(), DownloadDialog::Outcome::Failed, 30000);
        QCOMPARE(offered.count(), 0);
        QVERIFY2(failed->statusText().contains(u"127.0.0.1:%1"_s.arg(port)),
                 qPrintable(failed->statusText()));
        QVERIFY(folderEntries().isEmpty());

        // The server is back, on the same port.
        DemoServer server;
        server.addCatalogue();
        QVERIFY(server.start(port));
        auto* retry = failed->findChild<QPushButton*>(u"retry"_s);
        QVERIFY(retry && retry->isVisible());
        QCOMPARE(retry->text(), u"重试"_s);
        QSignalSpy opened(m_downloads.get(), &Downloads::dialogOpened);
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 30000);
        auto* again = opened.first().first().value<DownloadDialog*>();
        QTRY_COMPARE_WITH_TIMEOUT(again->outcome(), DownloadDialog::Outcome::Completed, 30000);
        QVERIFY(!failed || !failed->isVisible()); // the failed press's dialogue made way
        QCOMPARE(readAll(QDir(downloadFolder()).filePath(u"PS 2023.zip"_s)),
                 QByteArray::fromStdString(DemoPayload(findCatalogueEntry("ps")->path)));
    }

    void aMirrorTakesOver_data()
    {
        QTest::addColumn<QStringList>("primary"); // the address's server; empty: nothing listens
        QTest::addColumn<int>("primaryAnswers");
        QTest::addColumn<QString>("mirrorRange"); // what the mirror is asked for first
        QTest::newRow("refused") << QStringList() << 0 << QString();
        QTest::newRow("takes the connection, never answers") << QStringList{u"--silent"_s} << 1
                                                            << QString();
        QTest::newRow("404") << QStringList{u"--fail-status"_s, u"404"_s} << 1 << QString();
        QTest::newRow("bytes that fail the hash") << QStringList{u"--corrupt"_s} << 1 << QString();
        QTest::newRow("broken after 100000 bytes: the rest from the mirror")
            << QStringList{u"--cut-at"_s, u"100000"_s} << 1 << u"bytes=100000-"_s;
    }

    // A checked entry's mirrors stand in for a host that is down, silent,
    // wrong or broken: the file comes whole and verified from the next one,
    // and the dialogue says which source it uses.
    void aMirrorTakesOver()
    {
        SKIP_WITHOUT_SCRIPTED_SERVER();
        QFETCH(QStringList, primary);
        QFETCH(int, primaryAnswers);
        QFETCH(QString, mirrorRange);
        const int size = 300000;
        const QString path = u"/feed/Mirrored.zip"_s;
        ScriptedDownloadServer first;
        QVERIFY(first.start(m_script, size, primary));
        if (primary.isEmpty())
            first.stop(); // its port now refuses
        ScriptedDownloadServer mirror;
        QVERIFY(mirror.start(m_script, size, {u"--rate"_s, u"400000"_s}));
        const std::string text =
            feedSlot("谷歌浏览器79", "备用示例", first.base() + path, mirror.body(path), size)
            + "mirror = " + mirror.base().toStdString() + path.toStdString() + "\n";
        QVERIFY(showFeedPage(text, m_files.baseAddress()));
        DownloadDialog* dialog = pressForDialog(u"谷歌浏览器79"_s);
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->statusText() == u"正在从备用地址 1 下载…"_s
                                     || dialog->outcome() != DownloadDialog::Outcome::Running,
                                 20000);
        QCOMPARE(dialog->statusText(), u"正在从备用地址 1 下载…"_s);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->outcome(), DownloadDialog::Outcome::Completed, 30000);
        QVERIFY(dialog->isVerified());
        QCOMPARE(readAll(QDir(downloadFolder()).filePath(u"Mirrored.zip"_s)), mirror.body(path));
        QCOMPARE(folderEntries(), QStringList{u"Mirrored.zip"_s});
        if (!primary.isEmpty())
            QTRY_COMPARE(first.filesServed(path).size(), primaryAnswers);
        QTRY_COMPARE(mirror.filesServed(path).size(), 1);
        QCOMPARE(mirror.filesServed(path).first().value(u"range"_s).toString(), mirrorRange);
        QCOMPARE(mirror.filesServed(path).first().value(u"if_range"_s).toString(), QString());
    }

    // Pieces of two hosts that do not make the file: fetched once more
    // whole, from the first host, before any host is given up.
    void aMixedFileThatFailsIsFetchedWholeOnce()
    {
        SKIP_WITHOUT_SCRIPTED_SERVER();
        const int size = 300000;
        const QString path = u"/feed/Mirrored.zip"_s;
        ScriptedDownloadServer first;
        QVERIFY(first.start(m_script, size, {u"--cut-at"_s, u"100000"_s}));
        ScriptedDownloadServer mirror;
        QVERIFY(mirror.start(m_script, size, {u"--corrupt"_s}));
        const std::string text =
            feedSlot("谷歌浏览器79", "备用示例", first.base() + path, first.body(path), size)
            + "mirror = " + mirror.base().toStdString() + path.toStdString() + "\n";
        QVERIFY(showFeedPage(text, m_files.baseAddress()));
        DownloadDialog* dialog = pressForDialog(u"谷歌浏览器79"_s);
        QVERIFY(dialog);
        // The first host broke, the mirror's rest fails the hash: the whole
        // again from the first host, which this time sends all of it.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->outcome(), DownloadDialog::Outcome::Completed, 30000);
        QVERIFY(dialog->isVerified());
        QCOMPARE(readAll(QDir(downloadFolder()).filePath(u"Mirrored.zip"_s)), first.body(path));
        QCOMPARE(folderEntries(), QStringList{u"Mirrored.zip"_s});
        QTRY_COMPARE(first.filesServed(path).size(), 2);
        QCOMPARE(first.filesServed(path)[1].value(u"range"_s).toString(), QString());
        QCOMPARE(mirror.filesServed(path).size(), 1);
        QCOMPARE(mirror.filesServed(path)[0].value(u"range"_s).toString(), u"bytes=100000-"_s);
    }

    void serverSideFailuresAreTriedAgain_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("answers");     // GETs the server answered
        QTest::addColumn<bool>("completes");
        QTest::addColumn<QString>("firstStatus"); // the dialogue's first words, once shown
        QTest::addColumn<int>("leastMs");     // press to outcome, at least
        QTest::newRow("503 twice")
            << QStringList{u"--fail-status"_s, u"503"_s, u"--fail-times"_s, u"2"_s} << 3 << true
            << u"回答 503，1 秒后重试…"_s << 3000;
        QTest::newRow("429 with Retry-After: 3")
            << QStringList{u"--fail-status"_s, u"429"_s, u"--fail-times"_s, u"1"_s,
                           u"--retry-after"_s, u"3"_s}
            << 2 << true << u"回答 429，3 秒后重试…"_s << 3000;
        QTest::newRow("408 every time: three more tries, then said")
            << QStringList{u"--fail-status"_s, u"408"_s} << 4 << false
            << u"回答 408，1 秒后重试…"_s << 7000;
        QTest::newRow("404: never asked again")
            << QStringList{u"--fail-status"_s, u"404"_s} << 1 << false << u"回答 404"_s << 0;
    }

    // Statuses of the server's side that may pass are asked again after
    // 1, 2 and 4 seconds (or as long as Retry-After says), counting down in
    // the dialogue; other errors are said at once, with 重试.
    void serverSideFailuresAreTriedAgain()
    {
        SKIP_WITHOUT_SCRIPTED_SERVER();
        QFETCH(QStringList, options);
        QFETCH(int, answers);
        QFETCH(bool, completes);
        QFETCH(QString, firstStatus);
        QFETCH(int, leastMs);
        ScriptedDownloadServer files;
        QVERIFY(files.start(m_script, 100000, options));
        openWindow(pointedAt(files.base().toStdString()));
        showPage(2);
        takeTheSuggestion();
        QElapsedTimer clock;
        clock.start();
        DownloadDialog* dialog = pressForDialog(u"Office2019"_s);
        QVERIFY(dialog);
        QVERIFY2(dialog->statusText().contains(firstStatus), qPrintable(dialog->statusText()));
        QVERIFY2(dialog->statusText().contains(u"127.0.0.1:%1"_s.arg(files.port())),
                 qPrintable(dialog->statusText()));
        const auto outcome = completes ? DownloadDialog::Outcome::Completed
                                       : DownloadDialog::Outcome::Failed;
        QTRY_COMPARE_WITH_TIMEOUT(dialog->outcome(), outcome, 30000);
        QVERIFY2(clock.elapsed() >= leastMs, qPrintable(QString::number(clock.elapsed())));
        const QString path = QString::fromStdString(findCatalogueEntry("Office2019")->path);
        QTRY_COMPARE(files.filesServed(path).size(), answers);
        QTest::qWait(completes ? 0 : 1500); // no further try after the end
        QCOMPARE(files.filesServed(path).size(), answers);
        QCOMPARE(dialog->findChild<QPushButton*>(u"retry"_s)->isVisible(), !completes);
        if (completes)
            QCOMPARE(readAll(QDir(downloadFolder()).filePath(u"Microsoft Office 2019.zip"_s)),
                     files.body(path));
        else
            QVERIFY(folderEntries().isEmpty());
    }

    // 取消 while the dialogue counts down ends the press: nothing more is
    // asked, nothing is written.
    void cancellingTheWaitEndsThePress()
    {
        SKIP_WITHOUT_SCRIPTED_SERVER();
        ScriptedDownloadServer files;
        QVERIFY(files.start(m_script, 100000, {u"--fail-status"_s, u"503"_s}));
        openWindow(pointedAt(files.base().toStdString()));
        showPage(2);
        takeTheSuggestion();
        DownloadDialog* dialog = pressForDialog(u"Office2019"_s);
        QVERIFY(dialog);
        QVERIFY(dialog->statusText().contains(u"秒后重试"_s));
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"cancel"_s), Qt::LeftButton);
        QCOMPARE(dialog->outcome(), DownloadDialog::Outcome::Cancelled);
        QTest::qWait(2500);
        const QString path = QString::fromStdString(findCatalogueEntry("Office2019")->path);
        QCOMPARE(files.filesServed(path).size(), 1);
        QCOMPARE(m_saveDialog.suggested.size(), 0);
        QVERIFY(folderEntries().isEmpty());
    }

    // A server that breaks every attempt at the same place: the retries end,
    // the dialogue says why, nothing is left.
    void brokenTransferLeavesNoFileAndSaysWhy()
    {
        openWindow(pointedAt(m_broken.baseAddress()));
        showPage(2);
        takeTheSuggestion();
        DownloadDialog* dialog = pressForDialog(u"Office2019"_s);
        QVERIFY(dialog);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->outcome(), DownloadDialog::Outcome::Failed, 60000);
        QVERIFY2(dialog->statusText().startsWith(u"下载失败"_s), qPrintable(dialog->statusText()));
        // The retries asked no second question.
        QCOMPARE(m_saveDialog.suggested.size(), 1);
        QCOMPARE(m_dialogs.size(), 1);
        QCOMPARE(int(m_broken.requests().size()), 1 + DownloadRequest::MAX_RESUMES);
        QVERIFY(folderEntries().isEmpty());
        // The bar says nothing of a success: none of it is filled in the
        // colour of progress.
        auto* bar = dialog->findChild<QProgressBar*>(u"progress"_s);
        QVERIFY(bar);
        const QImage shot = bar->grab().toImage();
        // The style shades its fill: pixels near the progress colour's hue.
        const QColor progress = bar->palette().color(QPalette::Highlight);
        int filled = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c(shot.pixel(x, y));
                if (c.hsvSaturation() > 80
                    && qAbs(c.hsvHue() - progress.hsvHue()) < 20)
                    ++filled;
            }
        QVERIFY2(filled == 0, qPrintable(u"%1 pixels of progress on a failed bar"_s.arg(filled)));
        // Nor do its figures: no byte count or speed of a file that is gone.
        QVERIFY2(dialog->bytesText().isEmpty(), qPrintable(dialog->bytesText()));
    }

    // Several dialogues do not hide each other; a folder that nothing can
    // open is said so in the dialogue.
    void dialoguesStandApartAndSayWhenTheFolderCannotOpen()
    {
        openWindow(pointedAt(m_files.baseAddress()));
        showPage(2);
        takeTheSuggestion();
        DownloadDialog* first = pressForDialog(u"Office2010"_s);
        QVERIFY(first);
        DownloadDialog* second = pressForDialog(u"Office2013"_s);
        QVERIFY(second);
        QTRY_VERIFY(first->isVisible() && second->isVisible());
        const QPoint apart = second->pos() - first->pos();
        QVERIFY2(qAbs(apart.x()) >= 20 && qAbs(apart.y()) >= 20,
                 qPrintable(u"the second dialogue stands %1,%2 from the first"_s.arg(apart.x())
                                .arg(apart.y())));
        QVERIFY(second->screen()->availableGeometry().contains(second->frameGeometry().topLeft()));

        QTRY_COMPARE_WITH_TIMEOUT(second->outcome(), DownloadDialog::Outcome::Completed, 60000);
        m_shell.folderOpens = false;
        auto* openFolder = second->findChild<QPushButton*>(u"openFolder"_s);
        QTest::mouseClick(openFolder, Qt::LeftButton);
        QVERIFY2(second->statusText().contains(u"无法打开文件夹"_s), qPrintable(second->statusText()));
        verifyStatusShowsWhole(second);
        m_shell.folderOpens = true;
    }

    void folderThatCannotBeWrittenSaysSo()
    {
        openWindow(pointedAt(m_files.baseAddress()));
        showPage(2);
        const QString missing = QDir(m_home->path()).filePath(u"gone/Microsoft Office 2010.zip"_s);
        m_saveDialog.answer = [&](const QString&) { return missing; };
        DownloadDialog* dialog = pressForDialog(u"Office2010"_s);
        QVERIFY(dialog);
        QCOMPARE(dialog->outcome(), DownloadDialog::Outcome::Failed);
        QVERIFY(dialog->statusText().contains(u"无法写入"_s));
        QVERIFY(!QFile::exists(missing));
    }

    void cancellingTheTransferRemovesThePart()
    {
        // A server that stalls after a first block: the transfer is still
        // running when the user cancels.
        DemoServer slow;
        DownloadDialog* dialog = startStalledOffice2019(slow, 4096);
        QVERIFY(dialog);
        QCOMPARE(dialog->outcome(), DownloadDialog::Outcome::Running);
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"cancel"_s), Qt::LeftButton);
        QCOMPARE(dialog->outcome(), DownloadDialog::Outcome::Cancelled);
        QVERIFY(folderEntries().isEmpty());
    }
};

KIVO_TEST_MAIN(TestDownloads)
#include "tst_downloads.moc"
