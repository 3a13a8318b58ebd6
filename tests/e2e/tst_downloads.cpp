// Catalogue downloads end to end: the real browser engine in the hidden box,
// the loopback file server, the save dialogue answered through its seam.

#include "answeringsavedialog.h"
#include "app/cataloguefeedloader.h"
#include "catalogue/catalogue.h"
#include "catalogue/cataloguefeed.h"
#include "demoserver.h"
#include "desktop.h"
#include "platform/browserbox.h"
#include "platform/controls.h"
#include "recordingshell.h"
#include "testmain.h"
#include "testsettings.h"
#include "update/updatelogic.h"
#include "windows/mainwindow.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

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

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestDownloads final : public QObject
{
    Q_OBJECT

    DemoServer m_files;
    DemoServer m_broken;
    RecordingShell m_shell;
    AnsweringSaveDialog m_saveDialog;
    Downloads m_downloads{m_saveDialog, m_shell};
    BrowserEngineLoader m_browser;
    BuildSettings m_settings;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<QTemporaryDir> m_folder;
    QList<QPointer<DownloadDialog>> m_dialogs;
    std::string m_feedSeed = NewSigningSeed();

    void openWindow(const BuildSettings& settings)
    {
        m_settings = settings;
        m_window = std::make_unique<MainWindow>(m_settings, m_shell, m_browser);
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
        QSignalSpy opened(&m_downloads, &Downloads::dialogOpened);
        press(button);
        if (!QTest::qWaitFor([&] { return opened.count() >= 1; }, 60000))
            return nullptr;
        return opened.first().first().value<DownloadDialog*>();
    }

    // Everything in the download folder, hidden files included.
    QStringList folderEntries() const
    {
        return QDir(m_folder->path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // Office2019 from a server that sends its first bytes and then stalls:
    // the transfer is still running when the test acts. Its dialogue.
    DownloadDialog* startStalledOffice2019(DemoServer& slow, std::size_t first)
    {
        const CatalogueEntry* office = FindCatalogueEntry("Office2019");
        slow.addStallingPage(office->path.c_str(), std::string(first, 'x'),
                             std::chrono::seconds(20), "application/octet-stream");
        if (!slow.start())
            return nullptr;
        openWindow(pointedAt(slow.baseAddress()));
        showPage(2);
        saveIntoFolder();
        return pressForDialog(u"Office2019"_s);
    }

    // The text under every icon, by button.
    std::map<std::string, QString> captions() const
    {
        std::map<std::string, QString> out;
        for (const CatalogueEntry& e : Catalogue()) {
            const CatalogueRect r = CatalogueCaptionRect(e);
            if (r.w == 0)
                continue;
            for (auto* l : m_window->categories().pages->page(e.page)->findChildren<Label*>())
                if (l->geometry() == QRect(r.x, r.y, r.w, r.h))
                    out[e.button] = l->text();
        }
        return out;
    }

    // A server of the feed alone (the files are on m_files), signed with
    // m_feedSeed; settings that trust that key and fetch that feed.
    std::unique_ptr<DemoServer> feedServer(const std::string& text, const std::string& signature)
    {
        auto server = std::make_unique<DemoServer>();
        server->addFeed("/catalogue/feed.ini", text, signature);
        if (!server->start())
            return nullptr;
        return server;
    }
    BuildSettings feedSettings(const DemoServer& server) const
    {
        BuildSettings s = pointedAt(m_files.baseAddress());
        s.CatalogueFeedAddress = server.baseAddress() + "/catalogue/feed.ini";
        s.UpdatePublicKey = *PublicKeyOfSeed(m_feedSeed);
        return s;
    }

    // Saves every offer into the test folder under its suggested name.
    void saveIntoFolder()
    {
        m_saveDialog.answer = [this](const QString& suggested) {
            return QDir(m_folder->path()).filePath(QFileInfo(suggested).fileName());
        };
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_files.addCatalogue();
        m_files.addFeedFiles();
        QVERIFY(m_files.start());
        const CatalogueEntry* office = FindCatalogueEntry("Office2019");
        const std::string body = DemoPayload(office->path);
        m_broken.addTruncatedFile(office->path, body, body.size() / 3);
        QVERIFY(m_broken.start());
        m_browser.setDownloadHandler(m_downloads.handler());
        m_browser.setNavigationObserver([this](const QUrl& url) { m_downloads.notePress(url); });
        connect(&m_downloads, &Downloads::dialogOpened, this,
                [this](DownloadDialog* d) { m_dialogs.append(d); });
    }

    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        // The folder offered in the save dialogue, as the engine's own would be.
        m_downloads.setDownloadFolder(m_folder->path());
        m_saveDialog.suggested.clear();
        m_saveDialog.answer = nullptr;
        m_files.clearRequests();
    }

    void cleanup()
    {
        for (const auto& d : std::as_const(m_dialogs))
            if (d)
                d->close();
        m_dialogs.clear();
        m_window.reset();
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

    void downloadsTheRightFile()
    {
        QFETCH(int, page);
        QFETCH(QString, button);
        openWindow(pointedAt(m_files.baseAddress()));
        showPage(page);
        saveIntoFolder();
        DownloadDialog* dialog = pressForDialog(button);
        QVERIFY(dialog);
        const CatalogueEntry* e = FindCatalogueEntry(button.toStdString());
        const QString name = QString::fromStdString(CatalogueFileName(*e));
        QCOMPARE(m_saveDialog.suggested.size(), 1);
        QCOMPARE(QFileInfo(m_saveDialog.suggested[0]).fileName(), name);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->outcome(), DownloadDialog::Outcome::Completed, 60000);
        const QString saved = QDir(m_folder->path()).filePath(name);
        const std::string served = DemoPayload(e->path.substr(0, e->path.find('?')));
        QCOMPARE(readAll(saved), QByteArray::fromStdString(served));
        QCOMPARE(folderEntries(), QStringList{name}); // nothing else, no temporary left
        QVERIFY(dialog->statusText().contains(u"下载完成"_s));
        // Loopback transfers end within half a second: no speed was measured.
        QVERIFY2(!dialog->bytesText().contains(u"速度"_s), qPrintable(dialog->bytesText()));
        QVERIFY(dialog->bytesText().startsWith(u"已下载 "_s));
        // The finished dialogue offers the folder.
        auto* openFolder = dialog->findChild<QPushButton*>(u"openFolder"_s);
        QVERIFY(openFolder && openFolder->isVisible());
        QTest::mouseClick(openFolder, Qt::LeftButton);
        QCOMPARE(m_shell.folders.last(), QFileInfo(saved).absolutePath());
        QCOMPARE(m_window->categories().pages->currentIndex(), page);
    }

    // The engine starts while the pointer rests in the catalogue, sends no
    // address of its own, and the press that follows downloads as usual.
    // A pointer that only crosses the catalogue, or one that the window
    // opens under, starts nothing.
    void restingInTheCatalogueStartsTheEngineAhead()
    {
        if (!desktop::hasWindowManager())
            QSKIP("needs a window manager on the display");
        // The window opens under a pointer that does not move: nothing starts.
        const QPoint still(500, 450);
        QVERIFY(desktop::moveTo(still));
        m_settings = pointedAt(m_files.baseAddress());
        m_window = std::make_unique<MainWindow>(m_settings, m_shell, m_browser);
        QWidget* pages = m_window->categories().pages;
        m_window->move(still - pages->mapTo(m_window.get(), pages->rect().center()));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        showPage(1);
        saveIntoFolder();
        QTRY_VERIFY(pages->rect().contains(pages->mapFromGlobal(QCursor::pos())));
        BrowserBox* box = m_window->downloadBox();
        QTest::qWait(MainWindow::ENGINE_WARM_UP_DWELL_MS * 3);
        QVERIFY(!box->view());

        QSignalSpy navigations(box, &BrowserBox::navigated);
        const QPoint outside = m_window->mapToGlobal(QPoint(-20, -20));
        const QPoint inside = desktop::at(pages, pages->rect().center() + QPoint(7, 5));
        QVERIFY(desktop::moveTo(outside));

        // Across the catalogue and out again, 30 ms inside.
        QVERIFY(desktop::xdotool({u"mousemove"_s, desktop::num(inside.x()),
                                  desktop::num(inside.y()), u"sleep"_s, u"0.03"_s,
                                  u"mousemove"_s, desktop::num(outside.x()),
                                  desktop::num(outside.y())}));
        QTest::qWait(MainWindow::ENGINE_WARM_UP_DWELL_MS * 3);
        QVERIFY(!box->view());

        QVERIFY(desktop::moveTo(inside));
        QTRY_VERIFY_WITH_TIMEOUT(box->view() != nullptr, 30000);
        QCOMPARE(navigations.count(), 0);
        QTest::qWait(300);
        QCOMPARE(m_saveDialog.suggested.size(), 0); // the blank page offers nothing

        auto* ps = m_window->findChild<SuperButton*>(u"ps"_s);
        QSignalSpy opened(&m_downloads, &Downloads::dialogOpened);
        QVERIFY(desktop::click(desktop::at(ps, ps->rect().center())));
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 60000);
        auto* dialog = opened.first().first().value<DownloadDialog*>();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->outcome(), DownloadDialog::Outcome::Completed, 60000);
        QCOMPARE(navigations.count(), 1);
        const QString name = QString::fromStdString(CatalogueFileName(*FindCatalogueEntry("ps")));
        QCOMPARE(folderEntries(), QStringList{name});
    }

    // A signed feed fills exactly the slots it names; a file that matches
    // its SHA-256 is kept as checked, one that does not is removed.
    void signedFeedFillsItsSlotsAndChecksItsFiles()
    {
        const std::string text = DemoFeedText(m_files.baseAddress());
        auto server = feedServer(text, *SignUpdate(text, m_feedSeed));
        QVERIFY(server);
        openWindow(feedSettings(*server));
        showPage(2);
        saveIntoFolder();
        std::map<std::string, QString> expected = captions();
        QCOMPARE(expected.at("谷歌浏览器79"), u"待添加"_s);
        QTemporaryDir cache;
        CatalogueFeedLoader loader(m_settings, *m_window, &m_downloads, cache.path());
        QSignalSpy applied(&loader, &CatalogueFeedLoader::applied);
        loader.start();
        QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 1, 30000);
        QCOMPARE(applied.first().first().toBool(), false); // fetched, not cached
        expected["谷歌浏览器79"] = u"校验示例"_s;
        expected["谷歌浏览器80"] = u"篡改示例"_s;
        QCOMPARE(captions(), expected);
        QVERIFY(QFile::exists(loader.cachedFeedPath()));

        DownloadDialog* good = pressForDialog(u"谷歌浏览器79"_s);
        QVERIFY(good);
        QTRY_COMPARE_WITH_TIMEOUT(good->outcome(), DownloadDialog::Outcome::Completed, 60000);
        QVERIFY(good->isVerified());
        QVERIFY2(good->statusText().contains(u"已校验"_s), qPrintable(good->statusText()));
        const QString goodName = QFileInfo(QString::fromUtf8(DEMO_FEED_GOOD_PATH)).fileName();
        QCOMPARE(readAll(QDir(m_folder->path()).filePath(goodName)),
                 QByteArray::fromStdString(DemoPayload(DEMO_FEED_GOOD_PATH)));

        DownloadDialog* altered = pressForDialog(u"谷歌浏览器80"_s);
        QVERIFY(altered);
        QTRY_COMPARE_WITH_TIMEOUT(altered->outcome(), DownloadDialog::Outcome::Failed, 60000);
        QVERIFY2(altered->statusText().contains(u"篡改"_s), qPrintable(altered->statusText()));
        QTRY_COMPARE(folderEntries(), QStringList{goodName}); // the altered file is gone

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
        const std::string signature = withSignature ? *SignUpdate(text, m_feedSeed) : std::string();
        std::string served = text;
        if (tampered)
            served.replace(served.find("校验示例"), std::string("校验示例").size(), "可信软件");
        auto server = feedServer(served, signature);
        QVERIFY(server);
        openWindow(feedSettings(*server));
        const auto before = captions();
        QTemporaryDir cache;
        CatalogueFeedLoader loader(m_settings, *m_window, &m_downloads, cache.path());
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
        auto server = feedServer(text, *SignUpdate(text, m_feedSeed));
        QVERIFY(server);
        QTemporaryDir cache;
        openWindow(feedSettings(*server));
        {
            CatalogueFeedLoader first(m_settings, *m_window, &m_downloads, cache.path());
            QSignalSpy applied(&first, &CatalogueFeedLoader::applied);
            first.start();
            QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 1, 30000);
        }
        server->stop();
        m_window.reset();
        openWindow(m_settings);
        QCOMPARE(captions().at("谷歌浏览器79"), u"待添加"_s);
        CatalogueFeedLoader second(m_settings, *m_window, &m_downloads, cache.path());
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
        const CatalogueEntry* e = FindCatalogueEntry("Office2007");
        const std::string body = DemoPayload(e->path);
        DemoServer hostile;
        hostile.addFile(e->path, body, served.toStdString());
        QVERIFY(hostile.start());
        openWindow(pointedAt(hostile.baseAddress()));
        showPage(2);
        m_saveDialog.answer = [](const QString& suggested) { return suggested; };
        DownloadDialog* dialog = pressForDialog(u"Office2007"_s);
        QVERIFY(dialog);
        QCOMPARE(m_saveDialog.suggested.size(), 1);
        QCOMPARE(QFileInfo(m_saveDialog.suggested[0]).absolutePath(),
                 QFileInfo(m_folder->path()).absoluteFilePath());
        QTRY_COMPARE_WITH_TIMEOUT(dialog->outcome(), DownloadDialog::Outcome::Completed, 60000);
        QCOMPARE(folderEntries(), QStringList{expected});
        QCOMPARE(readAll(QDir(m_folder->path()).filePath(expected)), QByteArray::fromStdString(body));
        QVERIFY(!QFile::exists(u"/tmp/kivo-x/evil.conf"_s));
        QVERIFY(!QFile::exists(u"/tmp/x.txt"_s));
    }

    // A second press of an entry whose file is still coming starts nothing:
    // one transfer, one dialogue (brought to the front), and 取消 leaves nothing.
    void aSecondPressDuringATransferStartsNothing()
    {
        DemoServer slow;
        DownloadDialog* dialog = startStalledOffice2019(slow, 4096);
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isTransferActive(), 10000);
        const int requestsBefore = int(slow.requests().size());
        press(u"Office2019"_s);
        QTRY_VERIFY_WITH_TIMEOUT(int(slow.requests().size()) > requestsBefore, 20000);
        QTest::qWait(1000); // the engine's offer of the second press has come and gone
        QCOMPARE(m_saveDialog.suggested.size(), 1);
        QCOMPARE(m_dialogs.size(), 1);
        QCOMPARE(m_downloads.runningCount(), 1);
        QCOMPARE(dialog->outcome(), DownloadDialog::Outcome::Running);
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"cancel"_s), Qt::LeftButton);
        QCOMPARE(m_downloads.runningCount(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(folderEntries().isEmpty(), 10000);
    }

    // Our temporary file is never a user's: their own NAME.part stays.
    void aUsersPartFileSurvives()
    {
        openWindow(pointedAt(m_files.baseAddress()));
        showPage(2);
        saveIntoFolder();
        const QString saved = QDir(m_folder->path()).filePath(u"Microsoft Office 2016.zip"_s);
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
        QTRY_VERIFY_WITH_TIMEOUT(!folderEntries().isEmpty(), 10000); // the engine writes
        QCOMPARE(m_downloads.runningCount(), 1);
        m_downloads.cancelAll();
        QCOMPARE(m_downloads.runningCount(), 0);
        QVERIFY2(folderEntries().isEmpty(), qPrintable(folderEntries().join(u", "_s)));
    }

    void twoPressesStartTwoNavigations()
    {
        openWindow(pointedAt(m_files.baseAddress()));
        showPage(2);
        // Refusing the save dialogue: nothing is written.
        QSignalSpy offered(&m_downloads, &Downloads::offered);
        press(u"Office2013"_s);
        QTRY_VERIFY_WITH_TIMEOUT(offered.count() == 1, 60000);
        press(u"Office2013"_s);
        QTRY_VERIFY_WITH_TIMEOUT(offered.count() == 2, 60000);
        QCOMPARE(offered[0], offered[1]);
        QVERIFY(QDir(m_folder->path()).isEmpty());
        QVERIFY(m_dialogs.isEmpty());
    }

    void unreachableServerOpensNoDialogue()
    {
        DemoServer closed;
        QVERIFY(closed.start());
        const std::string gone = closed.baseAddress();
        closed.stop();
        openWindow(pointedAt(gone));
        showPage(1);
        QSignalSpy offered(&m_downloads, &Downloads::offered);
        QSignalSpy loaded(m_window->downloadBox(), &BrowserBox::loadFinished);
        press(u"ps"_s);
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1, 60000);
        QTest::qWait(300);
        QCOMPARE(offered.count(), 0);
        QVERIFY(m_window->isVisible());
    }

    void brokenTransferLeavesNoFileAndSaysWhy()
    {
        openWindow(pointedAt(m_broken.baseAddress()));
        showPage(2);
        saveIntoFolder();
        DownloadDialog* dialog = pressForDialog(u"Office2019"_s);
        QVERIFY(dialog);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->outcome(), DownloadDialog::Outcome::Failed, 60000);
        QVERIFY2(dialog->statusText().startsWith(u"下载失败"_s), qPrintable(dialog->statusText()));
        // The engine's retries of the broken transfer asked no second question.
        QCOMPARE(m_saveDialog.suggested.size(), 1);
        QCOMPARE(m_dialogs.size(), 1);
        const QString saved = QDir(m_folder->path()).filePath(u"Microsoft Office 2019.zip"_s);
        QVERIFY(!QFile::exists(saved));
        QTRY_VERIFY(folderEntries().isEmpty());
    }

    void folderThatCannotBeWrittenSaysSo()
    {
        openWindow(pointedAt(m_files.baseAddress()));
        showPage(2);
        const QString missing = QDir(m_folder->path()).filePath(u"gone/Microsoft Office 2010.zip"_s);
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
        const QString saved = QDir(m_folder->path()).filePath(u"Microsoft Office 2019.zip"_s);
        QTRY_VERIFY(folderEntries().isEmpty());
        QVERIFY(!QFile::exists(saved));
    }
};

KIVO_TEST_MAIN(TestDownloads)
#include "tst_downloads.moc"
