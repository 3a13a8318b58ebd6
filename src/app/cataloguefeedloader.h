#pragma once

#include "config/buildsettings.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class Downloads;
class HttpSession;
class QUrl;
class MainWindow;
struct CatalogueFeed;

// Brings the operator's signed catalogue feed to the pages: the last good
// copy from the cache folder first, then the published one, fetched in the
// background. Only a feed that verifies against the update key, is not
// older than the kept one (its sequence) and has not expired is applied
// (and then kept); any other changes nothing and is logged. The kept pair is
// the memory of the highest sequence seen, so it stays even once expired;
// a feed on the pages gives way to the built-in table when it expires.
class CatalogueFeedLoader final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogueFeedLoader)
public:
    // cacheFolder: where the last good feed is kept (empty: not kept).
    CatalogueFeedLoader(const BuildSettings& settings, MainWindow& window, Downloads* downloads,
                        QString cacheFolder, QObject* parent = nullptr);
    ~CatalogueFeedLoader() override;

    // Applies the cached feed, then starts the fetch; returns at once.
    void start();

    QString cachedFeedPath() const;

Q_SIGNALS:
    // A verified feed is on the pages.
    void applied(bool fromCache);
    // A fetched or cached feed was refused (or could not be fetched): why.
    void refused(const QString& why);

private:
    bool take(const std::string& text, const std::string& signature, bool fromCache);
    bool refuse(bool fromCache, const std::string& why);
    void apply(const CatalogueFeed& feed);
    void watchExpiry();
    void store(const std::string& text, const std::string& signature) const;

    const BuildSettings& m_settings;
    MainWindow& m_window;
    Downloads* m_downloads;
    QString m_cacheFolder;
    std::string m_current; // the feed text on the pages
    std::int64_t m_currentExpires = 0;
    std::optional<std::uint64_t> m_highest; // the highest sequence seen (the kept feed's)
    QTimer m_expiry;
    std::unique_ptr<HttpSession> m_session; // while the feed is fetched
};
