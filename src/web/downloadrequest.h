#pragma once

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

// What the catalogue says a file is: its SHA-256 (hexadecimal; empty: not
// checked), its size in bytes (-1: not said) and other hosts of the same
// bytes, tried in order when the address fails (only beside a hash).
struct ExpectedFile
{
    QByteArray sha256Hex;
    qint64 size = -1;
    QList<QUrl> mirrors;
};

// One press of a download entry, fetched by our own HTTP client: the request
// and its redirects (http and https only), then, once the answer's headers
// say what it is, either a file offered for saving (offered()) or a web page
// (pageFound()). An accepted file is written under a temporary name of our
// own beside the chosen one, hashed as it arrives, held to its size, resumed
// after a network break, and given the chosen name only once complete and
// matching what the catalogue expects.
//
// Its sources are the address and, for a checked file, the catalogue's
// mirrors. A source that cannot be reached, answers with an error, stalls or
// sends bytes that fail the check gives way to the next; a transfer broken
// on one continues on the next with the rest. Once every source has failed
// for a reason that may pass (no connection, 5xx, 408, 429), all are tried
// again after 1, 2 and 4 seconds (or what Retry-After asks, up to a minute).
class DownloadRequest final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadRequest)
public:
    // Connecting → Offered (a file), Page or Failed; Offered → InProgress
    // (accept()) or Cancelled; InProgress → Completed, Cancelled or Failed.
    // A break while InProgress stays InProgress: the rest is asked for again
    // (m_resuming) up to MAX_RESUMES times. The last four are final.
    enum class State
    {
        Connecting, // no answer yet
        Offered,    // a file: waiting for the user to say where
        InProgress, // bytes go to the temporary file, hashed as they come
        Completed,  // the file has its name (checked, when a hash was expected)
        Cancelled,
        Failed, // failure() says why
        Page,   // the answer is a web page; nothing is saved
    };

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

    DownloadRequest(QNetworkAccessManager& network, const QUrl& address, ExpectedFile expected,
                    QObject* parent = nullptr);
    ~DownloadRequest() override;

    void start();

    // The address pressed, whatever it redirected to.
    QUrl url() const { return m_url; }
    QUrl finalUrl() const { return m_finalUrl; }
    // The server's suggestion (not yet cleaned), or empty.
    QString suggestedFileName() const { return m_suggested; }
    qint64 totalBytes() const { return m_total; } // -1 while unknown
    qint64 receivedBytes() const { return m_received; }
    State state() const { return m_state; }
    bool isFinished() const;
    // Reconnecting after a network break.
    bool isResuming() const { return m_resuming; }
    // Which source the bytes come from: 0 the address, n the nth mirror.
    int sourceIndex() const { return m_source; }
    // Seconds until every source is tried again; 0 when not waiting.
    int retryInSeconds() const;
    // Why the wait: the last source's failure, briefly.
    QString waitReason() const { return m_waitReason; }
    QString failure() const { return m_failure; }
    // Completed, and the catalogue's SHA-256 matched.
    bool isVerified() const { return m_verified; }
    const ExpectedFile& expected() const { return m_expected; }

    // Writes the file, under a temporary name in targetPath's folder until
    // it is complete. A failure to start is reported as any other.
    void accept(const QString& targetPath);
    // Stops a transfer (or refuses an offer); the partial file goes.
    void cancel();

Q_SIGNALS:
    void offered();
    void pageFound();
    // Progress (at most every 100 ms) or a change of state.
    void changed();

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

// Sizes as people read them: "512 KB", "3.4 MB".
QString formatBytes(qint64 bytes);
