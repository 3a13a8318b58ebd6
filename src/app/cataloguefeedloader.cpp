#include "cataloguefeedloader.h"

#include "catalogue/cataloguefeed.h"
#include "web/downloads.h"
#include "web/httpclient.h"
#include "windows/mainwindow.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A signature is one line of base64.
constexpr std::size_t SIGNATURE_LIMIT = 1024;
// The whole fetch of the feed and its signature, however the bytes come.
constexpr int FEED_FETCH_DEADLINE_MS = 20000;

std::string readSmallFile(const QString& path, std::size_t limit)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > qint64(limit))
        return {};
    return f.readAll().toStdString();
}

std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

} // namespace

CatalogueFeedLoader::CatalogueFeedLoader(const BuildSettings& settings, MainWindow& window,
                                         Downloads* downloads, QString cacheFolder,
                                         QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_window(window)
    , m_downloads(downloads)
    , m_cacheFolder(std::move(cacheFolder))
{
    m_expiry.setSingleShot(true);
    m_expiry.setTimerType(Qt::PreciseTimer);
    connect(&m_expiry, &QTimer::timeout, this, &CatalogueFeedLoader::watchExpiry);
}

CatalogueFeedLoader::~CatalogueFeedLoader() = default;

QString CatalogueFeedLoader::cachedFeedPath() const
{
    return m_cacheFolder.isEmpty() ? QString()
                                   : QDir(m_cacheFolder).filePath(u"catalogue-feed.ini"_s);
}

void CatalogueFeedLoader::start()
{
    if (m_settings.CatalogueFeedAddress.empty())
        return;
    if (const QString cached = cachedFeedPath(); !cached.isEmpty() && QFile::exists(cached)) {
        take(readSmallFile(cached, CATALOGUE_FEED_LIMIT),
             readSmallFile(cached + u".sig"_s, SIGNATURE_LIMIT), true);
    }
    // The program's HTTP client, its module loaded now, after the first
    // paint; libcurl would add its libraries (several MB) besides.
    QString unavailable;
    HttpClient* client = httpClient(&unavailable);
    if (!client) {
        qWarning("kivo: the catalogue feed could not be fetched: %s", qPrintable(unavailable));
        Q_EMIT refused(u"the feed could not be fetched"_s);
        return;
    }
    QPointer<Downloads> downloads(m_downloads);
    m_session = client->newSession([downloads](const std::string& proxy, const QString& realm) {
        return downloads ? downloads->proxyLogins().obtain(proxy, realm)
                         : std::optional<ProxyLogin>();
    });
    const QUrl address(QString::fromStdString(m_settings.CatalogueFeedAddress));
    struct Pair
    {
        int pending = 2;
        TextAnswer feed;
        TextAnswer signature;
    };
    auto pair = std::make_shared<Pair>();
    const auto done = [this, pair] {
        if (--pair->pending > 0)
            return;
        // Its connection and thread are not needed again this run; it goes
        // once the call that brought the answer has returned.
        QTimer::singleShot(0, this, [this] { m_session.reset(); });
        const std::string text = pair->feed.ok ? pair->feed.body.toStdString() : std::string();
        const std::string sig =
            pair->signature.ok ? pair->signature.body.toStdString() : std::string();
        if (text.empty()) {
            qWarning("kivo: the catalogue feed could not be fetched: %s",
                     qPrintable(pair->feed.ok ? u"status 200, empty"_s : pair->feed.why));
            Q_EMIT refused(u"the feed could not be fetched"_s);
            return;
        }
        if (text == m_current)
            return; // what the pages show already
        if (take(text, sig, false))
            store(text, sig);
    };
    m_session->fetchText(address, CATALOGUE_FEED_LIMIT, FEED_FETCH_DEADLINE_MS,
                         [pair, done](const TextAnswer& a) {
                             pair->feed = a;
                             done();
                         });
    m_session->fetchText(QUrl(address.toString() + u".sig"_s), SIGNATURE_LIMIT,
                         FEED_FETCH_DEADLINE_MS, [pair, done](const TextAnswer& a) {
                             pair->signature = a;
                             done();
                         });
}

bool CatalogueFeedLoader::take(const std::string& text, const std::string& signature,
                               bool fromCache)
{
    const FeedResult result =
        verifyCatalogueFeed(text, trimmed(signature), m_settings.UpdatePublicKey);
    if (!result.feed)
        return refuse(fromCache, result.error);
    const CatalogueFeed& feed = *result.feed;
    // The kept feed was the highest seen when it was kept; it stays the
    // measure after its expiry, so that waiting out a feed never lets an
    // older one back.
    if (fromCache)
        m_highest = feed.sequence;
    else if (m_highest && feed.sequence < *m_highest)
        return refuse(fromCache, "its sequence " + std::to_string(feed.sequence) + " is below " +
                                     std::to_string(*m_highest) +
                                     ", the highest seen (an older feed served again)");
    // An expired feed is one its operator no longer stands behind, however
    // it reaches us: from a server that has not been updated, from someone
    // who keeps the address blocked so that the kept copy stays, or from the
    // cache of a program that was off for long.
    if (catalogueFeedExpired(feed, QDateTime::currentSecsSinceEpoch()))
        return refuse(fromCache, "it expired at " + formatFeedTime(feed.expiresUnix));
    apply(feed);
    m_current = text;
    m_currentExpires = feed.expiresUnix;
    m_highest = feed.sequence;
    watchExpiry();
    Q_EMIT applied(fromCache);
    return true;
}

bool CatalogueFeedLoader::refuse(bool fromCache, const std::string& why)
{
    qWarning("kivo: the catalogue feed%s is refused: %s", fromCache ? " in the cache" : "",
             why.c_str());
    Q_EMIT refused(QString::fromStdString(why));
    return false;
}

// Puts the built-in table back once the feed on the pages expires; until
// then waits, a day at most at a time (a timer holds about 24 days).
void CatalogueFeedLoader::watchExpiry()
{
    if (m_current.empty())
        return;
    const qint64 left = m_currentExpires * 1000 - QDateTime::currentMSecsSinceEpoch();
    if (left > 0) {
        m_expiry.start(int(std::min<qint64>(left, 24 * 3600 * 1000)));
        return;
    }
    qWarning("kivo: the catalogue feed on the pages expired at %s; the built-in table is back",
             formatFeedTime(m_currentExpires).c_str());
    apply(CatalogueFeed{});
    m_current.clear();
}

void CatalogueFeedLoader::apply(const CatalogueFeed& feed)
{
    m_window.applyCatalogueFeed(feed);
    if (!m_downloads)
        return;
    QHash<QByteArray, ExpectedFile> expected;
    for (const FeedEntry& e : feed.entries) {
        if (e.sha256.empty() && e.size < 0)
            continue;
        // Keyed as the download box writes the address.
        const QUrl url(QString::fromStdString(e.address), QUrl::TolerantMode);
        ExpectedFile file{QByteArray::fromStdString(e.sha256), e.size, {}};
        for (const std::string& m : e.mirrors)
            file.mirrors.append(QUrl(QString::fromStdString(m), QUrl::TolerantMode));
        expected.insert(url.toEncoded(), file);
    }
    m_downloads->setExpectedDigests(expected);
}

void CatalogueFeedLoader::store(const std::string& text, const std::string& signature) const
{
    const QString path = cachedFeedPath();
    if (path.isEmpty() || !QDir().mkpath(m_cacheFolder))
        return;
    // Signature first: a feed is only ever read beside its own signature,
    // and a half-written pair fails to verify rather than misleads.
    for (const auto& [file, bytes] : {std::pair{path + u".sig"_s, signature}, {path, text}}) {
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes.data(), qint64(bytes.size())) < 0
            || !out.commit()) {
            qWarning("kivo: cannot keep the catalogue feed in %s", qPrintable(file));
            return;
        }
    }
}
