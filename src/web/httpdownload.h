#pragma once

// The HTTP client's side of a press (DownloadRequest is the program's): the
// request and its redirects (http and https only), then, once the answer's
// headers say what it is, either a file offered for saving or a web page. An
// accepted file is written under a temporary name of our own beside the
// chosen one, hashed as it arrives, held to its size, resumed after a network
// break, and given the chosen name only once complete and matching what the
// catalogue expects.
//
// Its sources are the address and, for a checked file, the catalogue's
// mirrors. A source that cannot be reached, answers with an error, stalls or
// sends bytes that fail the check gives way to the next; a transfer broken
// on one continues on the next with the rest. Once every source has failed
// for a reason that may pass (no connection, 5xx, 408, 429), all are tried
// again after 1, 2 and 4 seconds (or what Retry-After asks, up to a minute).

#include "web/httpclient.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;
class QTimer;
struct crypto_hash_sha256_state;

class HttpDownload final : public QObject, public DownloadTransfer, private DownloadLimits
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpDownload)
public:
    using State = DownloadState;

    HttpDownload(QNetworkAccessManager& network, const QUrl& address, ExpectedFile expected,
                 DownloadEvents& events);
    ~HttpDownload() override;

    void start() override;
    QUrl url() const override { return m_url; }
    QUrl finalUrl() const override { return m_finalUrl; }
    QString suggestedFileName() const override { return m_suggested; }
    qint64 totalBytes() const override { return m_total; }
    qint64 receivedBytes() const override { return m_received; }
    State state() const override { return m_state; }
    bool isFinished() const override;
    bool isResuming() const override { return m_resuming; }
    int sourceIndex() const override { return m_source; }
    int retryInSeconds() const override;
    QString waitReason() const override { return m_waitReason; }
    QString failure() const override { return m_failure; }
    bool isVerified() const override { return m_verified; }
    const ExpectedFile& expected() const override { return m_expected; }
    void accept(const QString& targetPath) override;
    void cancel() override;

private:
    enum class Ask
    {
        Whole,    // the whole file from the current source
        Resume,   // the rest from the same host, if it is still the same file
        Continue, // the rest from another source: the hash decides
    };
    void send(Ask ask);
    // The current source failed before its file was taken. Retryable: the
    // same may work later. retryAfterS: what the server asked (-1: nothing).
    void sourceFailed(const QString& why, bool retryable, int retryAfterS = -1);
    // A transfer broken on one source goes on at the next one; false when
    // there is no other source.
    bool continueElsewhere();
    // Whether another source may still send the whole file after a bad one.
    bool wholeFromNextSource();
    void onAnswerTimeout();
    void request(const QUrl& url);
    bool isRedirect() const;
    void follow();
    void onHeaders();
    void onReadyRead();
    void onFinished();
    bool takeFirstAnswer(int status);
    bool takeResumeAnswer(int status);
    bool takeContinueAnswer(int status);
    // Back to no bytes: false (and failed) when the file cannot be emptied.
    bool restartFile();
    void complete();
    void fail(const QString& why);
    void finish(State state);
    void dropReply();
    void removePartial();
    void notifyProgress();
    // Length and validators of the file the current answer carries.
    void takeFileFacts();

    QNetworkAccessManager& m_network;
    DownloadEvents& m_events;
    QUrl m_url;
    QUrl m_finalUrl;
    ExpectedFile m_expected;
    QPointer<QNetworkReply> m_reply;
    State m_state = State::Connecting;
    QString m_suggested;
    QString m_target;
    std::unique_ptr<QTemporaryFile> m_file;
    std::unique_ptr<crypto_hash_sha256_state> m_hash;
    qint64 m_total = -1;
    qint64 m_received = 0;
    QByteArray m_etag;         // strong validators only: what If-Range may name
    QByteArray m_lastModified;
    bool m_headersTaken = false;    // of the current reply
    bool m_finishedEarly = false;   // the reply ended while the user was still choosing
    bool m_resuming = false;
    bool m_ranged = false;          // the current request asks for the rest
    int m_hops = 0;
    int m_resumes = 0;
    qint64 m_mostAtBreak = 0; // the most bytes held at any break so far
    bool m_verified = false;
    QString m_failure;
    QElapsedTimer m_sinceNotice;
    QList<QUrl> m_sources;
    int m_source = 0;
    int m_round = 0;                // retry rounds over all sources so far
    bool m_roundRetryable = false;  // a failure of this round may pass
    int m_roundRetryAfterS = -1;
    QString m_waitReason;
    QTimer* m_waitTimer = nullptr;  // the wait before the next round
    QTimer* m_answerTimer = nullptr;
    QElapsedTimer m_waitClock;
    int m_waitMs = 0;
    bool m_continuing = false;      // asking another source for the rest
    bool m_mixed = false;           // the file's bytes came in more than one answer
    bool m_wholeAgain = false;      // fetched whole once more after a mixed file failed
    QByteArray m_block; // the bytes of one read, on their way to the file
};
