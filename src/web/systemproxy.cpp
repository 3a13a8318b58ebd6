#include "web/systemproxy.h"

#include <QNetworkProxyFactory>
#include <QUrl>

std::optional<std::string> systemProxyFor(const std::string& address)
{
    const QUrl url(QString::fromStdString(address));
    if (!url.isValid())
        return std::nullopt;
    // The application's reading, which Qt's own requests use: the system's
    // settings, with loopback addresses left direct.
    const QList<QNetworkProxy> proxies
        = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    for (const QNetworkProxy& p : proxies) {
        const std::string hostAndPort = p.hostName().toStdString() + ":" + std::to_string(p.port());
        switch (p.type()) {
        case QNetworkProxy::NoProxy:
            return std::string();
        case QNetworkProxy::HttpProxy:
        case QNetworkProxy::HttpCachingProxy:
            return "http://" + hostAndPort;
        case QNetworkProxy::Socks5Proxy:
            return "socks5h://" + hostAndPort;
        default:
            break; // not one libcurl takes: the next in the system's list
        }
    }
    return std::string();
}
