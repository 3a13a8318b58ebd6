#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;
struct crypto_hash_sha256_state;

// What the catalogue says a file is: its SHA-256 (hexadecimal; empty: not
// checked) and its size in bytes (-1: not said).
struct ExpectedFile
{
    QByteArray sha256Hex;
    qint64 size = -1;
};

// One press of a download entry, fetched by our own HTTP client: the request
// and its redirects (http and https only), then, once the answer's headers
// say what it is, either a file offered for saving (offered()) or a web page
// (pageFound()). An accepted file is written under a temporary name of our
// own beside the chosen one, hashed as it arrives, held to its size, resumed
// after a network break, and given the chosen name only once complete and
// matching what the catalogue expects.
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
    void send(bool resume);
    void request(const QUrl& url);
    bool isRedirect() const;
    void follow();
    void onHeaders();
    void onReadyRead();
    void onFinished();
    bool takeFirstAnswer(int status);
    bool takeResumeAnswer(int status);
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
    bool m_verified = false;
    QString m_failure;
    QElapsedTimer m_sinceNotice;
    QByteArray m_block; // the bytes of one read, on their way to the file
};

// Sizes as people read them: "512 KB", "3.4 MB".
QString formatBytes(qint64 bytes);
