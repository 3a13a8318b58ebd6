#pragma once

#include "config/buildsettings.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <string>

class Downloads;
class QNetworkAccessManager;
class QNetworkReply;
class QUrl;
class MainWindow;
struct CatalogueFeed;

// Brings the operator's signed catalogue feed to the pages: the last good
// copy from the cache folder first, then the published one, fetched in the
// background. Only a feed that verifies against the update key is applied
// (and then cached); any other changes nothing and is logged.
class CatalogueFeedLoader final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogueFeedLoader)
public:
    // cacheFolder: where the last good feed is kept (empty: not kept).
    CatalogueFeedLoader(const BuildSettings& settings, MainWindow& window, Downloads* downloads,
                        QString cacheFolder, QObject* parent = nullptr);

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
    void apply(const CatalogueFeed& feed);
    void store(const std::string& text, const std::string& signature) const;
    QNetworkReply* fetch(const QUrl& url, std::size_t limit);

    const BuildSettings& m_settings;
    MainWindow& m_window;
    Downloads* m_downloads;
    QString m_cacheFolder;
    std::string m_current; // the feed text on the pages
    QNetworkAccessManager* m_network = nullptr;
};
