#pragma once

#include "web/bytesize.h"
#include "web/httpclient.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

// One press of a download entry, fetched by our own HTTP client (its module,
// httpclient.h): the request and its redirects (http and https only), then,
// once the answer's headers say what it is, either a file offered for saving
// (offered()) or a web page (pageFound()). An accepted file is written under
// a temporary name of our own beside the chosen one, hashed as it arrives,
// held to its size, resumed after a network break, and given the chosen name
// only once complete and matching what the catalogue expects.
//
// Its sources are the address and, for a checked file, the catalogue's
// mirrors. A source that cannot be reached, answers with an error, stalls or
// sends bytes that fail the check gives way to the next; a transfer broken
// on one continues on the next with the rest. Once every source has failed
// for a reason that may pass (no connection, 5xx, 408, 429), all are tried
// again after 1, 2 and 4 seconds (or what Retry-After asks, up to a minute).
class DownloadRequest final : public QObject, public DownloadLimits, private DownloadEvents
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadRequest)
public:
    using State = DownloadState;

    DownloadRequest(HttpSession& session, const QUrl& address, const ExpectedFile& expected,
                    QObject* parent = nullptr);
    ~DownloadRequest() override;

    void start() { m_transfer->start(); }

    // The address pressed, whatever it redirected to.
    QUrl url() const { return m_transfer->url(); }
    QUrl finalUrl() const { return m_transfer->finalUrl(); }
    // The server's suggestion (not yet cleaned), or empty.
    QString suggestedFileName() const { return m_transfer->suggestedFileName(); }
    qint64 totalBytes() const { return m_transfer->totalBytes(); } // -1 while unknown
    qint64 receivedBytes() const { return m_transfer->receivedBytes(); }
    State state() const { return m_transfer->state(); }
    bool isFinished() const { return m_transfer->isFinished(); }
    // Reconnecting after a network break.
    bool isResuming() const { return m_transfer->isResuming(); }
    // Which source the bytes come from: 0 the address, n the nth mirror.
    int sourceIndex() const { return m_transfer->sourceIndex(); }
    // Seconds until every source is tried again; 0 when not waiting.
    int retryInSeconds() const { return m_transfer->retryInSeconds(); }
    // Why the wait: the last source's failure, briefly.
    QString waitReason() const { return m_transfer->waitReason(); }
    QString failure() const { return m_transfer->failure(); }
    // Completed, and the catalogue's SHA-256 matched.
    bool isVerified() const { return m_transfer->isVerified(); }
    const ExpectedFile& expected() const { return m_transfer->expected(); }

    // Writes the file, under a temporary name in targetPath's folder until
    // it is complete. A failure to start is reported as any other.
    void accept(const QString& targetPath) { m_transfer->accept(targetPath); }
    // Stops a transfer (or refuses an offer); the partial file goes.
    void cancel() { m_transfer->cancel(); }

Q_SIGNALS:
    void offered();
    void pageFound();
    // Progress (at most every 100 ms) or a change of state.
    void changed();

private:
    // The transfer's news, passed on as signals.
    void transferOffered() override { Q_EMIT offered(); }
    void transferFoundPage() override { Q_EMIT pageFound(); }
    void transferChanged() override { Q_EMIT changed(); }

    std::unique_ptr<DownloadTransfer> m_transfer;
};
