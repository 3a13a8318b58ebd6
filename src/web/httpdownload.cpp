#include "web/httpdownload.h"

#include "web/bytesize.h"

#include "config/contentrange.h"
#include "config/siteaddresses.h"
#include "system/files.h"
#include "web/filename.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QTimer>

#include <sodium.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// What the network thread may hold for us while the user is still choosing
// where to save, and between two reads later on.
constexpr qint64 READ_BUFFER_BYTES = 1024 * 1024;
// What one read takes from it.
constexpr qsizetype BLOCK_BYTES = 256 * 1024;

// Errors after which the same transfer is worth asking for again.
bool isNetworkBreak(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError: // ended short of its announced length
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // our stall limit
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

// Statuses of the server's side that may pass: asked again after a wait.
bool isPassingStatus(int status)
{
    return status >= 500 || status == 408 || status == 429;
}

// Retry-After as seconds (a number, or an HTTP date); -1 when absent or unreadable.
int retryAfterSeconds(const QByteArray& value)
{
    const QByteArray v = value.trimmed();
    if (v.isEmpty())
        return -1;
    bool number = false;
    const qint64 seconds = v.toLongLong(&number);
    if (number)
        return seconds < 0 ? -1 : int(std::min<qint64>(seconds, 24 * 3600));
    const QDateTime at = QDateTime::fromString(QString::fromLatin1(v), Qt::RFC2822Date);
    if (!at.isValid())
        return -1;
    return int(std::clamp<qint64>(QDateTime::currentDateTimeUtc().secsTo(at), 0, 24 * 3600));
}

} // namespace

HttpDownload::HttpDownload(QNetworkAccessManager& network, const QUrl& address,
                           ExpectedFile expected, DownloadEvents& events)
    : m_network(network)
    , m_events(events)
    , m_url(address)
    , m_finalUrl(address)
    , m_expected(std::move(expected))
{
    m_expected.sha256Hex = m_expected.sha256Hex.toLower();
    m_sources.append(m_url);
    // Another host's bytes are taken only where a hash checks them.
    if (!m_expected.sha256Hex.isEmpty())
        for (const QUrl& m : std::as_const(m_expected.mirrors))
            if (isWebAddress(m.toEncoded().toStdString()))
                m_sources.append(m);
    m_waitTimer = new QTimer(this);
    m_waitTimer->setInterval(1000);
    connect(m_waitTimer, &QTimer::timeout, this, [this] {
        if (m_waitClock.elapsed() < m_waitMs) {
            m_events.transferChanged(); // the countdown
            return;
        }
        m_waitTimer->stop();
        m_waitMs = 0;
        send(Ask::Whole);
        m_events.transferChanged();
    });
    m_answerTimer = new QTimer(this);
    m_answerTimer->setSingleShot(true);
    connect(m_answerTimer, &QTimer::timeout, this, &HttpDownload::onAnswerTimeout);
}

HttpDownload::~HttpDownload()
{
    dropReply();
    if (m_state != State::Completed)
        removePartial();
}

bool HttpDownload::isFinished() const
{
    return m_state == State::Completed || m_state == State::Cancelled || m_state == State::Failed
        || m_state == State::Page;
}

int HttpDownload::retryInSeconds() const
{
    if (!m_waitTimer->isActive())
        return 0;
    const qint64 left = m_waitMs - m_waitClock.elapsed();
    return int(std::max<qint64>(1, (left + 999) / 1000));
}

void HttpDownload::start()
{
    if (!isWebAddress(m_url.toEncoded().toStdString())) {
        fail(u"下载失败：不是网络地址"_s);
        return;
    }
    send(Ask::Whole);
}

void HttpDownload::send(Ask ask)
{
    // A resume asks the same host (after its redirects) again; anything else
    // starts at the source's own address.
    if (ask != Ask::Resume)
        m_finalUrl = m_sources.value(m_source, m_url);
    m_hops = 0;
    m_ranged = ask != Ask::Whole;
    m_continuing = ask == Ask::Continue;
    request(m_finalUrl);
}

void HttpDownload::request(const QUrl& url)
{
    QNetworkRequest request(url);
    // Every hop is ours to follow and check: http and https only, never a
    // local file, at most MAX_REDIRECTS of them.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(STALL_MS);
    // The bytes as stored: lengths, ranges and the hash are about them.
    request.setRawHeader("Accept-Encoding", "identity");
    if (m_ranged) {
        request.setRawHeader("Range", "bytes=" + QByteArray::number(m_received) + '-');
        // Another host's validators say nothing of this one's file: there
        // the hash at the end decides.
        if (!m_continuing)
            request.setRawHeader("If-Range", !m_etag.isEmpty() ? m_etag : m_lastModified);
    }
    m_headersTaken = false;
    m_finishedEarly = false;
    m_reply = m_network.get(request);
    m_reply->setReadBufferSize(READ_BUFFER_BYTES);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpDownload::onHeaders);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &HttpDownload::onFinished);
    // A host that takes the connection and never answers gives way to the
    // next source long before the stall limit.
    m_answerTimer->start(ANSWER_MS);
}

void HttpDownload::onAnswerTimeout()
{
    if (!m_reply || m_headersTaken)
        return;
    const QString host = m_finalUrl.authority();
    qWarning("kivo: %s: no answer from %s", qPrintable(m_url.toString()), qPrintable(host));
    if (m_state == State::Connecting) {
        sourceFailed(u"下载失败：%1 没有回答"_s.arg(host), true);
        return;
    }
    // A resume or continuation that hears nothing: a break like any other.
    m_reply->abort(); // finished() follows, as for a stall
}

bool HttpDownload::isRedirect() const
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return (status == 301 || status == 302 || status == 303 || status == 307 || status == 308)
        && m_reply->hasRawHeader("Location");
}

void HttpDownload::follow()
{
    const QUrl next =
        m_finalUrl.resolved(QUrl::fromEncoded(m_reply->rawHeader("Location").trimmed()));
    dropReply();
    if (!isWebAddress(next.toEncoded().toStdString())) {
        qWarning("kivo: refused the redirect of %s to %s", qPrintable(m_url.toString()),
                 qPrintable(next.toString()));
        fail(u"下载失败：服务器把下载转到了不允许的地址"_s);
        return;
    }
    if (++m_hops > MAX_REDIRECTS) {
        qWarning("kivo: %s redirects more than %d times", qPrintable(m_url.toString()),
                 MAX_REDIRECTS);
        fail(u"下载失败：服务器转向的次数太多"_s);
        return;
    }
    m_finalUrl = next;
    request(next);
}

void HttpDownload::onHeaders()
{
    if (!m_reply || m_headersTaken)
        return;
    const QVariant code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!code.isValid())
        return;
    const int status = code.toInt();
    if (isRedirect())
        return; // a hop: followed once it has ended
    m_headersTaken = true;
    m_answerTimer->stop();
    if (m_state == State::Connecting)
        takeFirstAnswer(status);
    else if (m_resuming && m_continuing)
        takeContinueAnswer(status);
    else if (m_resuming)
        takeResumeAnswer(status);
}

bool HttpDownload::takeFirstAnswer(int status)
{
    const ContentDisposition disposition =
        parseContentDisposition(m_reply->rawHeader("Content-Disposition").toStdString());
    const QByteArray type =
        m_reply->rawHeader("Content-Type").split(';').first().trimmed().toLower();
    if (status >= 200 && status < 300 && !disposition.attachment
        && (type == "text/html" || type == "application/xhtml+xml")) {
        if (!m_expected.sha256Hex.isEmpty()) {
            // A checked entry names a file. Handing its address to the
            // browser would fetch it again with no check at all.
            sourceFailed(u"下载失败：服务器给出的是网页，不是文件"_s, false);
            return false;
        }
        // A page, not a file: a hidden page helps nobody, the browser shows it.
        dropReply();
        finish(State::Page);
        m_events.transferFoundPage();
        return false;
    }
    if (status < 200 || status >= 300) {
        qWarning("kivo: %s answered %d", qPrintable(m_finalUrl.toString()), status);
        sourceFailed(u"下载失败：%1 回答 %2"_s.arg(m_finalUrl.authority()).arg(status),
                     isPassingStatus(status),
                     status == 429 || status == 503
                         ? retryAfterSeconds(m_reply->rawHeader("Retry-After"))
                         : -1);
        return false;
    }
    takeFileFacts();
    m_suggested = QString::fromStdString(disposition.fileName);
    m_state = State::Offered;
    m_events.transferOffered();
    return true;
}

void HttpDownload::takeFileFacts()
{
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    m_total = length.isValid() ? length.toLongLong() : -1;
    const QByteArray etag = m_reply->rawHeader("ETag").trimmed();
    m_etag = etag.startsWith("W/") ? QByteArray() : etag;
    m_lastModified = m_reply->rawHeader("Last-Modified").trimmed();
}

bool HttpDownload::takeResumeAnswer(int status)
{
    if (status == 206) {
        // Only exactly the rest of the same file continues it.
        const std::optional<ContentRange> r =
            parseContentRange(m_reply->rawHeader("Content-Range").trimmed().toStdString());
        const QByteArray etag = m_reply->rawHeader("ETag").trimmed();
        if (r && r->first == m_received && r->total >= 0 && r->last == r->total - 1
            && (m_total < 0 || r->total == m_total)
            && (etag.isEmpty() || m_etag.isEmpty() || etag == m_etag)) {
            m_total = r->total;
            m_resuming = false;
            m_mixed = true;
            m_events.transferChanged();
            return true;
        }
    } else if (status == 200) {
        // The file changed (or ranges are not served): the whole of it again.
        if (!restartFile())
            return false;
        takeFileFacts();
        m_resuming = false;
        m_mixed = false;
        m_events.transferChanged();
        return true;
    }
    // Anything else: from the start, as a break of its own.
    dropReply();
    if (m_resumes >= MAX_RESUMES) {
        fail(u"下载失败：网络连接中断或服务器出错"_s);
        return false;
    }
    ++m_resumes;
    if (restartFile())
        send(Ask::Whole);
    return false;
}

bool HttpDownload::takeContinueAnswer(int status)
{
    const qint64 size = m_expected.size >= 0 ? m_expected.size : m_total;
    if (status == 206) {
        // The rest of a file of the same length; the hash decides whether
        // it is the same file.
        const std::optional<ContentRange> r =
            parseContentRange(m_reply->rawHeader("Content-Range").trimmed().toStdString());
        if (r && r->first == m_received && r->total >= 0 && r->last == r->total - 1
            && (size < 0 || r->total == size)) {
            m_total = r->total;
            m_resuming = false;
            m_continuing = false;
            m_mixed = true;
            m_events.transferChanged();
            return true;
        }
    } else if (status == 200) {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (size < 0 || !length.isValid() || length.toLongLong() == size) {
            // The whole file from this source instead.
            if (!restartFile())
                return false;
            takeFileFacts();
            m_resuming = false;
            m_continuing = false;
            m_mixed = false;
            m_events.transferChanged();
            return true;
        }
    }
    // Not the rest of this file: the next source, as after a break.
    dropReply();
    if (m_resumes >= MAX_RESUMES * int(m_sources.size()) || !continueElsewhere())
        fail(u"下载失败：网络连接中断或服务器出错"_s);
    return false;
}

bool HttpDownload::continueElsewhere()
{
    if (m_sources.size() < 2)
        return false;
    ++m_resumes;
    m_source = (m_source + 1) % int(m_sources.size());
    m_resuming = true;
    m_events.transferChanged();
    send(m_received > 0 ? Ask::Continue : Ask::Whole);
    return true;
}

void HttpDownload::sourceFailed(const QString& why, bool retryable, int retryAfterS)
{
    dropReply();
    m_answerTimer->stop();
    m_failure = why;
    m_waitReason = why.section(u'：', 1);
    m_roundRetryable = m_roundRetryable || retryable;
    m_roundRetryAfterS = std::max(m_roundRetryAfterS, retryAfterS);
    if (m_source + 1 < m_sources.size()) {
        ++m_source;
        send(Ask::Whole);
        m_events.transferChanged();
        return;
    }
    if (!m_roundRetryable || m_round >= MAX_RETRIES) {
        fail(m_failure);
        return;
    }
    // Every source failed, for a reason that may pass: all of them again
    // after a wait that doubles, or as long as a server asked.
    const int backoff = 1 << m_round;
    const int seconds = std::clamp(m_roundRetryAfterS, backoff, RETRY_AFTER_LIMIT_S);
    ++m_round;
    m_source = 0;
    m_roundRetryable = false;
    m_roundRetryAfterS = -1;
    m_waitMs = seconds * 1000;
    m_waitClock.start();
    m_waitTimer->start();
    m_events.transferChanged();
}

bool HttpDownload::restartFile()
{
    m_received = 0;
    if (m_hash)
        crypto_hash_sha256_init(m_hash.get());
    // Bytes of the earlier attempt left behind would be named with the file
    // while the hash covers only the new ones.
    if (m_file && (!m_file->resize(0) || !m_file->seek(0))) {
        fail(u"下载失败：无法重写临时文件（%1）"_s.arg(m_file->errorString()));
        return false;
    }
    return true;
}

void HttpDownload::accept(const QString& targetPath)
{
    if (m_state != State::Offered)
        return;
    m_target = QFileInfo(targetPath).absoluteFilePath();
    const QString folder = QFileInfo(m_target).absolutePath();
    // Created anew for its owner only (unnamed where the system allows,
    // else with O_EXCL): no one else's file, and no one else can write
    // into it or put another in its place.
    m_file = std::make_unique<QTemporaryFile>(QDir(folder).filePath(u".kivo-XXXXXXXXXXXX.part"_s));
    m_file->setAutoRemove(false);
    if (!m_file->open()) {
        m_file.reset();
        fail(u"下载失败：无法写入文件夹 %1"_s.arg(QDir::toNativeSeparators(folder)));
        return;
    }
    if (!m_expected.sha256Hex.isEmpty() && sodium_init() >= 0) {
        m_hash = std::make_unique<crypto_hash_sha256_state>();
        crypto_hash_sha256_init(m_hash.get());
    }
    m_state = State::InProgress;
    m_sinceNotice.start();
    m_events.transferChanged();
    onReadyRead(); // what arrived while the user chose
    if (m_finishedEarly && m_state == State::InProgress)
        onFinished();
}

void HttpDownload::onReadyRead()
{
    if (!m_reply)
        return;
    if (!m_headersTaken) {
        onHeaders();
        if (!m_reply || !m_headersTaken)
            return;
    }
    if (m_state != State::InProgress || m_resuming)
        return;
    // Through one block of our own, reused: a fresh buffer per read of
    // megabytes costs more than the copy.
    if (m_block.isEmpty())
        m_block.resize(BLOCK_BYTES);
    const qint64 cap = m_expected.size >= 0 ? m_expected.size : m_total;
    for (qint64 n; (n = m_reply->read(m_block.data(), m_block.size())) > 0;) {
        if (cap >= 0 && m_received + n > cap) {
            qWarning("kivo: %s sent more than its %lld bytes; stopped",
                     qPrintable(m_url.toString()), cap);
            fail(u"下载失败：收到的数据超过了应有的大小（%1），已停止并删除"_s.arg(formatBytes(cap)));
            return;
        }
        if (m_file->write(m_block.constData(), n) != n) {
            const QStorageInfo disk(QFileInfo(m_target).absolutePath());
            fail(disk.bytesAvailable() >= 0 && disk.bytesAvailable() < n
                     ? u"下载失败：磁盘空间不足"_s
                     : u"下载失败：无法写入文件（%1）"_s.arg(m_file->errorString()));
            return;
        }
        if (m_hash)
            crypto_hash_sha256_update(m_hash.get(),
                                      reinterpret_cast<const unsigned char*>(m_block.constData()),
                                      static_cast<unsigned long long>(n));
        m_received += n;
    }
    notifyProgress();
}

void HttpDownload::notifyProgress()
{
    if (m_sinceNotice.elapsed() < 100)
        return;
    m_sinceNotice.restart();
    m_events.transferChanged();
}

void HttpDownload::onFinished()
{
    if (!m_reply)
        return;
    if (isRedirect() && (m_state == State::Connecting || m_resuming)) {
        follow();
        return;
    }
    if (m_state == State::Offered) {
        m_finishedEarly = true; // its bytes stay readable until the user decides
        return;
    }
    onReadyRead(); // the last bytes
    if (!m_reply)
        return; // failed on them
    const QNetworkReply::NetworkError error = m_reply->error();
    const QString why = m_reply->errorString();
    if (m_state == State::Connecting) {
        // No answer to offer: no server, a refused or endless redirect.
        qWarning("kivo: %s: %s", qPrintable(m_finalUrl.toString()), qPrintable(why));
        sourceFailed(u"下载失败：无法从 %1 取得文件（%2）"_s.arg(m_finalUrl.authority(), why),
                     isNetworkBreak(error));
        return;
    }
    if (m_state != State::InProgress)
        return;
    if (error == QNetworkReply::NoError && !m_resuming && (m_total < 0 || m_received == m_total)) {
        dropReply();
        complete();
        return;
    }
    dropReply();
    // Breaks that brought more bytes than any before do not use up the
    // budget: a connection that keeps delivering is worth continuing.
    if (m_received > m_mostAtBreak) {
        m_mostAtBreak = m_received;
        m_resumes = 0;
    }
    if (isNetworkBreak(error) && m_sources.size() > 1
        && m_resumes < MAX_RESUMES * int(m_sources.size())) {
        continueElsewhere(); // the rest from the next source
        return;
    }
    if (!isNetworkBreak(error) || m_resumes >= MAX_RESUMES) {
        fail(u"下载失败：网络连接中断或服务器出错"_s);
        return;
    }
    // Broken by the network: ask again for the rest, where the server can
    // show it is still the same file; otherwise for the whole.
    ++m_resumes;
    m_resuming = true;
    m_events.transferChanged();
    QTimer::singleShot(300 * m_resumes, this, [this] {
        if (m_state != State::InProgress || !m_resuming)
            return;
        // Without a validator the rest could be of another file: the whole
        // again (its answer is taken as a restart).
        const bool sameFile = !m_etag.isEmpty() || !m_lastModified.isEmpty();
        send(m_received > 0 && sameFile ? Ask::Resume : Ask::Whole);
    });
}

void HttpDownload::complete()
{
    if (!m_file->flush()) {
        fail(u"下载失败：无法写入文件（%1）"_s.arg(m_file->errorString()));
        return;
    }
    // The file that gets the name holds exactly the bytes received (and
    // hashed): no tail of an earlier attempt.
    if (m_file->size() != m_received) {
        fail(u"下载失败：临时文件与收到的数据不符"_s);
        return;
    }
    if (!m_expected.sha256Hex.isEmpty()) {
        unsigned char digest[crypto_hash_sha256_BYTES] = {};
        if (m_hash)
            crypto_hash_sha256_final(m_hash.get(), digest);
        const QByteArray hex = QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex();
        if (!m_hash || hex != m_expected.sha256Hex
            || (m_expected.size >= 0 && m_received != m_expected.size)) {
            qWarning("kivo: %s from %s does not match the catalogue's SHA-256",
                     qPrintable(m_url.toString()), qPrintable(m_finalUrl.authority()));
            if (m_hash && wholeFromNextSource())
                return;
            fail(u"下载失败：文件与目录的校验值不符，可能已被篡改，已删除"_s);
            return;
        }
    }
    // Named only now (under its random name, never replacing anything),
    // then moved over the chosen name.
    const QString part = m_file->fileName();
    // A temporary file's close() keeps its handle open; only its end lets
    // go of it, and Windows moves no open file.
    m_file.reset();
    std::string why;
    if (!replaceFile(part.toStdString(), m_target.toStdString(), &why)) {
        QFile::remove(part);
        fail(u"下载失败：无法保存为 %1（%2）"_s.arg(QDir::toNativeSeparators(m_target),
                                                 QString::fromStdString(why)));
        return;
    }
    // Marked under its own name: the system's checks go by the file's type.
    markFileOrigin(m_target.toStdString(), m_finalUrl.toEncoded().toStdString());
    m_verified = !m_expected.sha256Hex.isEmpty();
    finish(State::Completed);
}

bool HttpDownload::wholeFromNextSource()
{
    if (m_mixed && !m_wholeAgain) {
        // Pieces of several answers: once more whole, from one host (the
        // sources in their order again), before any host is blamed.
        m_wholeAgain = true;
        m_source = 0;
    } else if (m_source + 1 < m_sources.size()) {
        ++m_source; // this host's bytes are not the file
    } else {
        return false;
    }
    if (!restartFile())
        return true; // failed, and said why
    m_mixed = false;
    m_resuming = true;
    m_events.transferChanged();
    send(Ask::Whole);
    return true;
}

void HttpDownload::cancel()
{
    if (isFinished())
        return;
    dropReply();
    removePartial();
    finish(State::Cancelled);
}

void HttpDownload::fail(const QString& why)
{
    qWarning("kivo: %s: %s", qPrintable(m_url.toString()), qPrintable(why));
    dropReply();
    removePartial();
    m_failure = why;
    finish(State::Failed);
}

void HttpDownload::finish(State state)
{
    m_state = state;
    m_resuming = false;
    m_waitTimer->stop();
    m_answerTimer->stop();
    m_events.transferChanged();
}

void HttpDownload::dropReply()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void HttpDownload::removePartial()
{
    // Where the system has unnamed files (Linux) the partial file has no
    // name until complete() gives it one; elsewhere it is removed by name.
    if (m_file)
        m_file->setAutoRemove(true);
    m_file.reset();
}
