#pragma once

// Interface between the program and its HTTP client. On Linux the client is
// a module of its own (kivo_http_client), loaded at the first press or feed
// fetch: it is the only binary that links Qt Network, whose libraries
// (Kerberos, libproxy) would otherwise be loaded into every start. The
// Windows program is one file with the client linked in. This header must
// stay free of Qt Network types.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// What the catalogue says a file is: its SHA-256 (hexadecimal; empty: not
// checked), its size in bytes (-1: not said) and other hosts of the same
// bytes, tried in order when the address fails (only beside a hash).
struct ExpectedFile
{
    QByteArray sha256Hex;
    qint64 size = -1;
    QList<QUrl> mirrors;
};

// Connecting → Offered (a file), Page or Failed; Offered → InProgress
// (accept()) or Cancelled; InProgress → Completed, Cancelled or Failed.
// A break while InProgress stays InProgress: the rest is asked for again
// up to MAX_RESUMES times. The last four are final.
enum class DownloadState
{
    Connecting, // no answer yet
    Offered,    // a file: waiting for the user to say where
    InProgress, // bytes go to the temporary file, hashed as they come
    Completed,  // the file has its name (checked, when a hash was expected)
    Cancelled,
    Failed, // failure() says why
    Page,   // the answer is a web page; nothing is saved
};

struct DownloadLimits
{
    static constexpr int MAX_REDIRECTS = 10;
    // Rounds over every source after the first, and the wait before each.
    static constexpr int MAX_RETRIES = 3;
    static constexpr int RETRY_AFTER_LIMIT_S = 60;
    // No answer's headers for this long: the source counts as unreachable.
    static constexpr int ANSWER_MS = 8000;
    // Network breaks a transfer survives before it gives up.
    static constexpr int MAX_RESUMES = 5;
    // No byte for this long counts as a break.
    static constexpr int STALL_MS = 30000;
};

// What a transfer tells its owner, on the user-interface thread.
class DownloadEvents
{
public:
    virtual ~DownloadEvents() = default;
    // A file: where to save it is asked for now.
    virtual void transferOffered() = 0;
    // A web page: nothing is saved.
    virtual void transferFoundPage() = 0;
    // Progress (at most every 100 ms) or a change of state.
    virtual void transferChanged() = 0;
};

// One press's transfer inside the client; DownloadRequest (downloadrequest.h)
// is the program's face of it, where each function is described.
class DownloadTransfer
{
public:
    virtual ~DownloadTransfer() = default;
    virtual void start() = 0;
    virtual QUrl url() const = 0;
    virtual QUrl finalUrl() const = 0;
    virtual QString suggestedFileName() const = 0;
    virtual qint64 totalBytes() const = 0;
    virtual qint64 receivedBytes() const = 0;
    virtual DownloadState state() const = 0;
    virtual bool isFinished() const = 0;
    virtual bool isResuming() const = 0;
    virtual int sourceIndex() const = 0;
    virtual int retryInSeconds() const = 0;
    virtual QString waitReason() const = 0;
    virtual QString failure() const = 0;
    virtual bool isVerified() const = 0;
    virtual const ExpectedFile& expected() const = 0;
    virtual void accept(const QString& targetPath) = 0;
    virtual void cancel() = 0;
};

// A login for a proxy ("host:port") that asked for one, naming its realm;
// nothing when the user has none to give.
struct ProxyLogin
{
    std::string user;
    std::string password;
};
using ProxyLoginSource =
    std::function<std::optional<ProxyLogin>(const std::string& proxy, const QString& realm)>;

// A small text fetched whole: its body when the answer was 200 and complete
// within the limits, else empty, with why.
struct TextAnswer
{
    bool ok = false;
    QByteArray body;
    QString why;
};

// Requests that share connections and the answers to proxies' questions.
// Transfers and fetches must not outlive it; deleting it ends them quietly.
class HttpSession
{
public:
    virtual ~HttpSession() = default;
    virtual std::unique_ptr<DownloadTransfer> download(const QUrl& address,
                                                       const ExpectedFile& expected,
                                                       DownloadEvents& events) = 0;
    // GET without any cache, following no redirect less safe than the
    // address; at most limit bytes (more: refused, without reading on), the
    // whole within deadlineMs. done is called once, unless the session goes
    // first.
    virtual void fetchText(const QUrl& address, std::size_t limit, int deadlineMs,
                           std::function<void(const TextAnswer&)> done) = 0;
};

class HttpClient
{
public:
    virtual ~HttpClient() = default;
    virtual std::unique_ptr<HttpSession> newSession(ProxyLoginSource logins) = 0;
    // The proxy the system names for an address, as systemProxyFor() says
    // it (systemproxy.h); from any thread.
    virtual std::optional<std::string> proxyFor(const std::string& address) = 0;
};

#define KivoHttpClient_iid "org.kivo.launcher.HttpClient/1"
Q_DECLARE_INTERFACE(HttpClient, KivoHttpClient_iid)

// The program's HTTP client, loaded on the first call (from any thread);
// null when it cannot be loaded, with why in *whyNot.
HttpClient* httpClient(QString* whyNot = nullptr);
