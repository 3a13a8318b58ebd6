// Whether the catalogue feed on the pages is one the operator stands behind
// now: not a signed text of another kind, not an older feed served again, not
// one past its expiry, fetched or kept. Each row is one start of the program
// (a window, a loader, the feed's own server on 127.0.0.1), after an earlier
// start that fetched and kept the feed it names, if any.

#include "answeringsavedialog.h"
#include "app/cataloguefeedloader.h"
#include "catalogue/catalogue.h"
#include "catalogue/cataloguefeed.h"
#include "demoserver.h"
#include "downloadserver.h"
#include "recordingshell.h"
#include "scriptedservers.h"
#include "testmain.h"
#include "testsettings.h"
#include "ui/controls.h"
#include "update/updatelogic.h"
#include "web/browserbox.h"
#include "web/downloads.h"
#include "windows/mainwindow.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// What the feed's address answers.
struct FeedSpec
{
    enum Kind
    {
        Down,    // nothing listens
        Feed,    // a feed signed for the feed's role
        Release, // a release text signed for its role, as an update publishes it
    } kind = Down;
    quint64 sequence = 0;
    qint64 expiresIn = 0; // seconds from when it is served
    QString caption;      // of 谷歌浏览器79
};

FeedSpec feed(quint64 sequence, qint64 expiresIn, const QString& caption)
{
    return {FeedSpec::Feed, sequence, expiresIn, caption};
}

constexpr qint64 Day = 86400;
// Long enough to be fetched and put on the pages, short enough to wait for.
constexpr qint64 Soon = 4;
const QString BuiltIn = u"待添加"_s; // the placeholder's own caption
const char* const Slot = "谷歌浏览器79";

} // namespace

Q_DECLARE_METATYPE(FeedSpec)

class TestFeedTrust final : public QObject
{
    Q_OBJECT

    RecordingShell m_shell;
    AnsweringSaveDialog m_saveDialog;
    BrowserEngineLoader m_browser;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<Downloads> m_downloads;
    BuildSettings m_settings;
    std::unique_ptr<MainWindow> m_window;
    std::string m_seed = newSigningSeed();

    void openWindow()
    {
        m_window = std::make_unique<MainWindow>(m_settings, m_shell, m_browser, *m_downloads);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // The text under the slot's icon, as the page shows it.
    QString caption() const
    {
        const CatalogueEntry* e = findCatalogueEntry(Slot);
        const CatalogueRect r = catalogueCaptionRect(*e);
        for (auto* l : m_window->categories().pages->page(e->page)->findChildren<Label*>())
            if (l->geometry() == QRect(r.x, r.y, r.w, r.h))
                return l->text();
        return u"(no caption)"_s;
    }

    // Serves spec at a server of its own and points the settings at it;
    // text: the bytes served, and when the served feed expires.
    std::unique_ptr<DemoServer> serve(const FeedSpec& spec, std::string& text, qint64& expires)
    {
        auto server = std::make_unique<DemoServer>();
        expires = QDateTime::currentSecsSinceEpoch() + spec.expiresIn;
        if (spec.kind == FeedSpec::Feed) {
            text = "# feed\n" + catalogueFeedHeader(spec.sequence, expires) + "[" + Slot +
                   "]\ncaption = " + spec.caption.toStdString() +
                   "\naddress = http://127.0.0.1:9/feed/Tool.zip\n";
            server->addFeed("/feed.ini", text, *signFor(SignedRole::CatalogueFeed, text, m_seed));
        } else if (spec.kind == FeedSpec::Release) {
            text = "kivo-release 1\nversion = 1.0.2\nsize = 123\nsha256 = " +
                   sha256HexOf(std::string(123, 'b')) + "\n";
            server->addFeed("/feed.ini", text, *signFor(SignedRole::Release, text, m_seed));
        }
        if (!server->start())
            return nullptr;
        m_settings.CatalogueFeedAddress = server->baseAddress() + "/feed.ini";
        if (spec.kind == FeedSpec::Down)
            server->stop(); // the address now refuses connections
        return server;
    }

    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        qputenv("HOME", QFile::encodeName(m_home->path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->path() + u"/.config"_s));
        m_downloads = std::make_unique<Downloads>(m_saveDialog, m_shell);
        m_settings = testSettings();
        m_settings.UpdatePublicKey = *publicKeyOfSeed(m_seed);
    }

    void cleanup()
    {
        m_window.reset();
        m_downloads.reset();
    }

    // A server that trickles its answer never holds the fetch past its
    // deadline: a stall limit alone would wait as long as a byte comes now
    // and then.
    void aTricklingFeedIsGivenUpAtItsDeadline()
    {
        SKIP_WITHOUT_SCRIPTED_SERVER();
        ScriptedDownloadServer slow;
        // 60,000 bytes at 1,000 a second, in blocks 16 s apart: a minute,
        // under the size cap, never a 30 s pause.
        QVERIFY(slow.start(QFINDTESTDATA("../support/download_server.py"), 60000,
                           {u"--rate"_s, u"1000"_s}));
        m_settings.CatalogueFeedAddress = (slow.base() + u"/feed.ini"_s).toStdString();
        openWindow();
        QTemporaryDir cache;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"catalogue feed could not be fetched"_s));
        CatalogueFeedLoader loader(m_settings, *m_window, m_downloads.get(), cache.path());
        QSignalSpy refused(&loader, &CatalogueFeedLoader::refused);
        QSignalSpy applied(&loader, &CatalogueFeedLoader::applied);
        loader.start();
        QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, 40000);
        QCOMPARE(applied.count(), 0);
        QCOMPARE(caption(), BuiltIn);
    }

    void trust_data()
    {
        QTest::addColumn<FeedSpec>("before"); // what an earlier start fetched and kept
        QTest::addColumn<FeedSpec>("served"); // what the address serves at this start
        QTest::addColumn<bool>("fromCache");  // the kept feed goes on the pages at start
        QTest::addColumn<bool>("fetched");    // the served feed goes on the pages
        QTest::addColumn<QString>("shown");   // the slot's caption in the end
        QTest::addColumn<qint64>("kept");     // the kept feed's sequence; -1: none kept
        QTest::addColumn<QString>("logged");  // a warning that must be logged; empty: none asked
        const FeedSpec none;
        const FeedSpec release{FeedSpec::Release, 0, Day, {}};

        QTest::newRow("a release served as the feed")
            << none << release << false << false << BuiltIn << qint64(-1)
            << u"feed is refused: the feed's signature does not verify"_s;
        QTest::newRow("an older feed after a newer one")
            << feed(200, Day, u"新版"_s) << feed(100, Day, u"旧版"_s) << true << false
            << u"新版"_s << qint64(200) << u"sequence 100 is below 200"_s;
        QTest::newRow("the same sequence again, signed anew")
            << feed(200, Day, u"旧版"_s) << feed(200, Day, u"新版"_s) << true << true
            << u"新版"_s << qint64(200) << QString();
        QTest::newRow("an expired feed fetched")
            << none << feed(100, -60, u"过期"_s) << false << false << BuiltIn << qint64(-1)
            << u"feed is refused: it expired at"_s;
        QTest::newRow("an expired kept feed, the server down")
            << feed(100, Soon, u"过期"_s) << none << false << false << BuiltIn << qint64(100)
            << u"feed in the cache is refused: it expired at"_s;
        QTest::newRow("an older feed after an expired kept one")
            << feed(100, Soon, u"过期"_s) << feed(99, Day, u"旧版"_s) << false << false << BuiltIn
            << qint64(100) << u"sequence 99 is below 100"_s;
        QTest::newRow("a newer feed after an expired kept one")
            << feed(100, Soon, u"过期"_s) << feed(101, Day, u"新版"_s) << false << true
            << u"新版"_s << qint64(101) << u"feed in the cache is refused: it expired at"_s;
        QTest::newRow("a fresh feed")
            << none << feed(100, Day, u"新版"_s) << false << true << u"新版"_s << qint64(100)
            << QString();
        QTest::newRow("a fresh feed that expires while shown")
            << none << feed(100, Soon, u"新版"_s) << false << true << BuiltIn << qint64(100)
            << u"catalogue feed on the pages expired at"_s;
    }

    void trust()
    {
        QFETCH(FeedSpec, before);
        QFETCH(FeedSpec, served);
        QFETCH(bool, fromCache);
        QFETCH(bool, fetched);
        QFETCH(QString, shown);
        QFETCH(qint64, kept);
        QFETCH(QString, logged);
        QTemporaryDir cache;
        const QString cachedFeed = cache.filePath(u"catalogue-feed.ini"_s);
        std::string keptText;

        if (before.kind != FeedSpec::Down) {
            // The earlier start: its feed was fresh then, and was kept.
            openWindow();
            qint64 expires = 0;
            auto server = serve(before, keptText, expires);
            QVERIFY(server);
            {
                CatalogueFeedLoader earlier(m_settings, *m_window, m_downloads.get(),
                                            cache.path());
                QSignalSpy applied(&earlier, &CatalogueFeedLoader::applied);
                earlier.start();
                QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 1, 30000);
                QCOMPARE(readAll(cachedFeed), QByteArray::fromStdString(keptText));
            }
            m_window.reset();
            // Time passes until the next start.
            if (before.expiresIn < Day)
                QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentSecsSinceEpoch() > expires,
                                         (Soon + 5) * 1000);
        }

        openWindow();
        QCOMPARE(caption(), BuiltIn);
        std::string servedText;
        qint64 expires = 0;
        auto server = serve(served, servedText, expires);
        QVERIFY(server);
        if (!logged.isEmpty())
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QRegularExpression::escape(logged)));
        CatalogueFeedLoader loader(m_settings, *m_window, m_downloads.get(), cache.path());
        QSignalSpy applied(&loader, &CatalogueFeedLoader::applied);
        QSignalSpy refused(&loader, &CatalogueFeedLoader::refused);
        loader.start();
        // The kept feed is dealt with before start() returns; the fetch after.
        QCOMPARE(applied.count(), fromCache ? 1 : 0);
        if (fromCache)
            QCOMPARE(applied.first().first().toBool(), true);
        const qsizetype refusedAtStart = refused.count();
        const qsizetype appliedAtStart = applied.count();
        QTRY_VERIFY_WITH_TIMEOUT(refused.count() > refusedAtStart
                                     || applied.count() > appliedAtStart,
                                 30000);
        QCOMPARE(applied.count() > appliedAtStart, fetched);
        if (fetched)
            QCOMPARE(applied.last().first().toBool(), false);

        QTRY_COMPARE_WITH_TIMEOUT(caption(), shown, (Soon + 5) * 1000);
        QCOMPARE(m_window->feedEntry(QString::fromUtf8(Slot)) != nullptr, shown != BuiltIn);
        if (kept < 0) {
            QVERIFY(!QFile::exists(cachedFeed));
            QVERIFY(!QFile::exists(cachedFeed + u".sig"_s));
        } else {
            // The kept pair verifies and holds the highest sequence seen.
            const std::string text = readAll(cachedFeed).toStdString();
            const FeedResult r = verifyCatalogueFeed(
                text, readAll(cachedFeed + u".sig"_s).trimmed().toStdString(),
                m_settings.UpdatePublicKey);
            QVERIFY2(r.feed, r.error.c_str());
            QCOMPARE(r.feed->sequence, quint64(kept));
            QVERIFY(text == (fetched ? servedText : keptText));
        }
    }
};

KIVO_TEST_MAIN(TestFeedTrust)
#include "tst_feedtrust.moc"
