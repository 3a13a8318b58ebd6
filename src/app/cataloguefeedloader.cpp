#include "cataloguefeedloader.h"

#include "catalogue/cataloguefeed.h"
#include "net/background.h"
#include "net/fetchtext.h"
#include "platform/downloads.h"
#include "windows/mainwindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// A signature is one line of base64.
constexpr std::size_t SIGNATURE_LIMIT = 1024;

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
}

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
    const std::string address = m_settings.CatalogueFeedAddress;
    QPointer<CatalogueFeedLoader> self(this);
    RunInBackground([self, address] {
        FetchTimeouts feedLimits;
        feedLimits.maxBytes = CATALOGUE_FEED_LIMIT;
        FetchTimeouts signatureLimits;
        signatureLimits.maxBytes = SIGNATURE_LIMIT;
        std::string text = FetchText(address, feedLimits);
        std::string signature = text.empty() ? std::string()
                                             : FetchText(address + ".sig", signatureLimits);
        QMetaObject::invokeMethod(qApp, [self, text = std::move(text),
                                         signature = std::move(signature)] {
            if (!self)
                return;
            if (text.empty()) {
                qWarning("kivo: the catalogue feed could not be fetched");
                Q_EMIT self->refused(u"the feed could not be fetched"_s);
                return;
            }
            if (text == self->m_current)
                return; // what the pages show already
            if (self->take(text, signature, false))
                self->store(text, signature);
        });
    });
}

bool CatalogueFeedLoader::take(const std::string& text, const std::string& signature,
                               bool fromCache)
{
    const FeedResult result =
        VerifyCatalogueFeed(text, trimmed(signature), m_settings.UpdatePublicKey);
    if (!result.feed) {
        qWarning("kivo: the catalogue feed%s is refused: %s", fromCache ? " in the cache" : "",
                 result.error.c_str());
        Q_EMIT refused(QString::fromStdString(result.error));
        return false;
    }
    apply(*result.feed);
    m_current = text;
    Q_EMIT applied(fromCache);
    return true;
}

void CatalogueFeedLoader::apply(const CatalogueFeed& feed)
{
    m_window.applyCatalogueFeed(feed);
    if (!m_downloads)
        return;
    QHash<QByteArray, Downloads::Expected> expected;
    for (const FeedEntry& e : feed.entries) {
        if (e.sha256.empty())
            continue;
        // Keyed as the box and the engine write the address.
        const QUrl url(QString::fromStdString(e.address), QUrl::TolerantMode);
        expected.insert(url.toEncoded(), {QByteArray::fromStdString(e.sha256), e.size});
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
