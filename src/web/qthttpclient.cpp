#include "web/qthttpclient.h"

#include "web/httpdownload.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

class QtHttpSession final : public HttpSession
{
public:
    explicit QtHttpSession(ProxyLoginSource logins)
        : m_logins(std::move(logins))
    {
        QObject::connect(&m_network, &QNetworkAccessManager::proxyAuthenticationRequired,
                         &m_context, [this](const QNetworkProxy& proxy, QAuthenticator* a) {
                             answer(proxy, a);
                         });
    }

    std::unique_ptr<DownloadTransfer> download(const QUrl& address, const ExpectedFile& expected,
                                               DownloadEvents& events) override
    {
        return std::make_unique<HttpDownload>(m_network, address, expected, events);
    }

    void fetchText(const QUrl& address, std::size_t limit, int deadlineMs,
                   std::function<void(const TextAnswer&)> done) override;

private:
    // Qt asks again with what it tried when the proxy refused it: nothing
    // more is offered, and the request fails with the proxy's answer.
    void answer(const QNetworkProxy& proxy, QAuthenticator* authenticator)
    {
        if (!authenticator->user().isEmpty() || !m_logins)
            return;
        const std::string hostPort =
            proxy.hostName().toStdString() + ":" + std::to_string(proxy.port());
        if (const auto login = m_logins(hostPort, authenticator->realm())) {
            authenticator->setUser(QString::fromStdString(login->user));
            authenticator->setPassword(QString::fromStdString(login->password));
        }
    }

    ProxyLoginSource m_logins;
    QNetworkAccessManager m_network;
    // Receives the replies' news; goes before the manager, so that the
    // replies it aborts on its way out call nobody back.
    QObject m_context;
};

void QtHttpSession::fetchText(const QUrl& address, std::size_t limit, int deadlineMs,
                              std::function<void(const TextAnswer&)> done)
{
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(30000);
    QNetworkReply* reply = m_network.get(request);
    // Qt buffers no more than the limit and one byte between reads, so the
    // cap holds before the size is ever checked.
    reply->setReadBufferSize(qint64(limit) + 1);
    struct Fetch
    {
        QByteArray body;
        bool tooLong = false;
        bool tooSlow = false;
    };
    auto fetch = std::make_shared<Fetch>();
    // Read as it comes, so that a hostile server cannot fill the memory.
    QObject::connect(reply, &QNetworkReply::readyRead, &m_context, [reply, limit, fetch] {
        fetch->body += reply->readAll();
        if (std::size_t(fetch->body.size()) > limit) {
            fetch->tooLong = true;
            reply->abort();
        }
    });
    // A deadline for the whole fetch: the transfer time-out alone waits as
    // long as a byte comes now and then.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, fetch] {
        if (reply->isRunning()) {
            fetch->tooSlow = true;
            reply->abort();
        }
    });
    deadline->start(deadlineMs);
    QObject::connect(reply, &QNetworkReply::finished, &m_context,
                     [reply, limit, deadlineMs, fetch, done = std::move(done)] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        TextAnswer answer;
        answer.ok = reply->error() == QNetworkReply::NoError && status == 200 && !fetch->tooLong;
        if (answer.ok)
            answer.body = fetch->body;
        answer.why = fetch->tooLong              ? u"larger than %1 bytes"_s.arg(limit)
            : fetch->tooSlow                     ? u"not complete within %1 s"_s.arg(deadlineMs / 1000)
            : reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                       : u"status %1"_s.arg(status);
        reply->deleteLater();
        done(answer);
    });
}

} // namespace

std::unique_ptr<HttpSession> QtHttpClient::newSession(ProxyLoginSource logins)
{
    return std::make_unique<QtHttpSession>(std::move(logins));
}

std::optional<std::string> QtHttpClient::proxyFor(const std::string& address)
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
