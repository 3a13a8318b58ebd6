// The real program as a user meets it: started with a home of its own, the
// first icon of page 1 pressed with real input, the save dialogue's
// suggestion taken with a hurried Enter. Where the file lands is the
// program's own finding: its download folder, whatever the server says.

#include "catalogue/catalogue.h"
#include "catalogue/categorynavigation.h"
#include "config/buildsettings.h"
#include "desktop.h"
#include "downloadserver.h"
#include "testmain.h"
#include "userfolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                  | QDir::NoDotAndDotDot);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestProgramDownloads final : public QObject
{
    Q_OBJECT

    const QString m_script = QFINDTESTDATA("../support/download_server.py");
    const BuildSettings m_settings = BuildSettings::fromBuild();

    // The first window of the program that the manager shows.
    static QString findWindow(qint64 pid)
    {
        bool ok = false;
        const QString out = desktop::run(u"xdotool"_s, {u"search"_s, u"--sync"_s, u"--onlyvisible"_s,
                                                       u"--pid"_s, QString::number(pid)},
                                         &ok);
        return ok ? out.split(u'\n', Qt::SkipEmptyParts).value(0) : QString();
    }

    static QPoint windowOrigin(const QString& window)
    {
        const QString out =
            desktop::run(u"xdotool"_s, {u"getwindowgeometry"_s, u"--shell"_s, window});
        int x = -1, y = -1;
        for (const QString& line : out.split(u'\n')) {
            if (line.startsWith(u"X="_s))
                x = line.mid(2).toInt();
            if (line.startsWith(u"Y="_s))
                y = line.mid(2).toInt();
        }
        return {x, y};
    }

    // Starts the real program with home as its user's home (and bin, if
    // given, first on its PATH); the origin of its window once it is shown.
    static QPoint launch(QProcess& program, const QString& home, const QString& bin = {},
                         const QString& workdir = {})
    {
        QProcessEnvironment env = userEnvironment(home);
        if (!bin.isEmpty())
            env.insert(u"PATH"_s, bin + u":"_s + env.value(u"PATH"_s));
        program.setProcessEnvironment(env);
        if (!workdir.isEmpty())
            program.setWorkingDirectory(workdir);
        program.start(QCoreApplication::applicationDirPath() + u"/kivo-launcher"_s);
        if (!program.waitForStarted())
            return {-1, -1};
        const QString window = findWindow(program.processId());
        if (window.isEmpty())
            return {-1, -1};
        QTest::qWait(500); // painted
        return windowOrigin(window);
    }

    // Page 1's link, then its first icon (ps): the pointer moved and pressed
    // at once, as a hurried user does.
    static bool pressFirstIconOfPage1(QPoint origin)
    {
        const CatalogueRect icon = catalogueIconRect(*findCatalogueEntry("ps"));
        return desktop::click(origin + QPoint(1 + CATEGORY_LINK_PITCH + CATEGORY_LINK_WIDTH / 2,
                                              1 + CATEGORY_LINK_TOP + CATEGORY_LINK_HEIGHT / 2))
            && desktop::click(origin + QPoint(1 + 4 + icon.x + icon.w / 2,
                                              1 + 75 + icon.y + icon.h / 2));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!desktop::hasWindowManager())
            QSKIP("drives the real program with real input: needs a window manager");
        QVERIFY(!m_script.isEmpty());
    }

    void theHurriedEnterLandsInTheDownloadFolder_data()
    {
        QTest::addColumn<QString>("served");   // the server's name for the file
        QTest::addColumn<QString>("userDirs"); // user-dirs.dirs; empty: none
        QTest::addColumn<bool>("downloadsExists");
        QTest::addColumn<QString>("folder");   // where it must land, under home
        QTest::addColumn<QString>("expected"); // under which name
        QTest::newRow("absolute path") << u"ABS/evil_abs.txt"_s << QString() << true
                                       << u"Downloads"_s << u"evil_abs.txt"_s;
        QTest::newRow("../ chain") << u"../../escape_rel.txt"_s << QString() << true
                                   << u"Downloads"_s << u"escape_rel.txt"_s;
        QTest::newRow("folders") << u"sub/dir/inner.txt"_s << QString() << true << u"Downloads"_s
                                 << u"inner.txt"_s;
        QTest::newRow("plain, ~/Downloads there") << u"plain.bin"_s << QString() << true
                                                  << u"Downloads"_s << u"plain.bin"_s;
        QTest::newRow("plain, no ~/Downloads yet") << u"plain.bin"_s << QString() << false
                                                   << u"Downloads"_s << u"plain.bin"_s;
        QTest::newRow("a Windows device name") << u"COM1.txt"_s << QString() << true
                                               << u"Downloads"_s << u"_COM1.txt"_s;
        QTest::newRow("the desktop's own folder")
            << u"plain.bin"_s << u"XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n"_s << false << u"下载"_s
            << u"plain.bin"_s;
    }

    void theHurriedEnterLandsInTheDownloadFolder()
    {
        QFETCH(QString, served);
        QFETCH(QString, userDirs);
        QFETCH(bool, downloadsExists);
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        QTemporaryDir home;
        QTemporaryDir work; // the program's working folder
        QTemporaryDir named; // the folder an absolute name points at
        const QDir h(home.path());
        if (downloadsExists)
            QVERIFY(h.mkpath(u"Downloads"_s));
        if (!userDirs.isEmpty()) {
            QVERIFY(h.mkpath(u".config"_s));
            QFile dirs(h.filePath(u".config/user-dirs.dirs"_s));
            QVERIFY(dirs.open(QIODevice::WriteOnly));
            dirs.write(userDirs.toUtf8());
        }
        served.replace(u"ABS"_s, named.path());

        const CatalogueEntry* ps = findCatalogueEntry("ps");
        const QUrl files(QString::fromStdString(m_settings.SoftwareFileServer));
        ScriptedDownloadServer server;
        QVERIFY2(server.start(m_script, 70000,
                              {u"--port"_s, QString::number(files.port()), u"--name"_s, served}),
                 "the demo port is taken");

        QProcess program;
        const QPoint origin = launch(program, home.path(), {}, work.path());
        QVERIFY2(origin.x() >= 0, "the program showed no window");
        QVERIFY(pressFirstIconOfPage1(origin));
        bool found = false;
        desktop::run(u"xdotool"_s, {u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s,
                                    u"保存文件"_s},
                     &found);
        QVERIFY2(found, "no save dialogue");
        QTest::qWait(300);
        QVERIFY(desktop::key(u"Return"_s));

        const QString target = QDir(h.filePath(folder)).filePath(expected);
        const QByteArray body = server.body(QString::fromStdString(ps->path));
        QTRY_COMPARE_WITH_TIMEOUT(readAll(target), body, 20000);
        QTRY_COMPARE(entries(h.filePath(folder)), QStringList{expected});
        QCOMPARE(entries(work.path()), QStringList());
        QCOMPARE(entries(named.path()), QStringList());
        program.kill();
        QVERIFY(program.waitForFinished(10000));
    }

    // An answer that is a web page opens in the user's browser (a recording
    // stand-in for xdg-open on the PATH); nothing is saved.
    void aWebPageOpensInTheBrowser()
    {
        QTemporaryDir home;
        QTemporaryDir bin;
        QFile opener(QDir(bin.path()).filePath(u"xdg-open"_s));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$HOME/opened.txt\"\n");
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        const CatalogueEntry* ps = findCatalogueEntry("ps");
        const QUrl files(QString::fromStdString(m_settings.SoftwareFileServer));
        ScriptedDownloadServer server;
        QVERIFY2(server.start(m_script, 2000, {u"--port"_s, QString::number(files.port()),
                                               u"--type"_s, u"text/html"_s}),
                 "the demo port is taken");

        QProcess program;
        const QPoint origin = launch(program, home.path(), bin.path());
        QVERIFY2(origin.x() >= 0, "the program showed no window");
        QVERIFY(pressFirstIconOfPage1(origin));
        const QString address = QString::fromLatin1(
            QUrl(QString::fromStdString(catalogueAddress(*ps, m_settings)), QUrl::TolerantMode)
                .toEncoded());
        QTRY_COMPARE_WITH_TIMEOUT(readAll(home.path() + u"/opened.txt"_s).trimmed(),
                                  address.toUtf8(), 20000);
        QVERIFY(!QDir(home.path() + u"/Downloads"_s).exists()); // nothing asked, nothing saved
        program.kill();
        QVERIFY(program.waitForFinished(10000));
    }

    // The catalogue's host is down (nothing listens on its port): the press
    // opens the download dialogue that says so, instead of doing nothing.
    void aPressWhoseHostIsDownIsSaid()
    {
        QTemporaryDir home;
        const QUrl files(QString::fromStdString(m_settings.SoftwareFileServer));
        QTcpServer taken;
        // Free, and kept free: bound here, then let go just before the press.
        QVERIFY2(QTest::qWaitFor([&] { return taken.listen(QHostAddress::LocalHost,
                                                           quint16(files.port())); },
                                 10000),
                 "the demo port is taken");
        taken.close();
        QProcess program;
        const QPoint origin = launch(program, home.path());
        QVERIFY2(origin.x() >= 0, "the program showed no window");
        QVERIFY(pressFirstIconOfPage1(origin));
        bool found = false;
        desktop::run(u"xdotool"_s, {u"search"_s, u"--sync"_s, u"--all"_s, u"--onlyvisible"_s,
                                    u"--pid"_s, QString::number(program.processId()),
                                    u"--name"_s, u"^下载$"_s},
                     &found);
        QVERIFY2(found, "no dialogue for a press whose host is down");
        program.kill();
        QVERIFY(program.waitForFinished(10000));
    }
};

KIVO_TEST_MAIN(TestProgramDownloads)
#include "tst_programdownloads.moc"
