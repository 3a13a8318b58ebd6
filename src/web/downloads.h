#pragma once

#include "web/downloadrequest.h"

#include <QByteArray>
#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>

class QLabel;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;
class Shell;

// Asks where to save a file. Tests answer it instead of a person.
class SaveFileDialog
{
public:
    virtual ~SaveFileDialog() = default;
    // Returns the chosen path, or empty when the user cancelled.
    virtual QString askSavePath(QWidget* parent, const QString& suggestedPath) = 0;
};

class SystemSaveFileDialog final : public SaveFileDialog
{
public:
    QString askSavePath(QWidget* parent, const QString& suggestedPath) override;
};

// One download after the user chose where to save it: name, bytes, speed,
// a bar, cancel; on success a way to open its folder; on failure why. It
// owns its request.
class DownloadDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadDialog)
public:
    enum class Outcome
    {
        Running,
        Completed,
        Cancelled,
        Failed,
    };

    // request has been accepted into targetPath (or has failed to start).
    DownloadDialog(DownloadRequest* request, const QString& targetPath, Shell& shell,
                   QWidget* parent = nullptr);
    // A dialog for a download that could not even start.
    DownloadDialog(const QString& targetPath, const QString& failure, Shell& shell,
                   QWidget* parent = nullptr);
    ~DownloadDialog() override;

    Outcome outcome() const { return m_outcome; }
    // The address pressed.
    QUrl url() const;
    QString targetPath() const { return m_target; }
    QString statusText() const;
    QString bytesText() const;
    DownloadRequest* request() const { return m_request; }
    // Stops a running transfer as the user's 取消 does, its partial file removed.
    void cancelTransfer();
    bool isVerified() const { return m_request && m_request->isVerified(); }

Q_SIGNALS:
    void finished(DownloadDialog::Outcome outcome);

private:
    void build();
    void refresh();
    void finish(Outcome outcome, const QString& message);
    void onCancelClicked();
    void showError();
    void onOpenFolderClicked();
    // The status line, the dialogue growing when it takes more lines.
    void setStatus(const QString& text);

    QPointer<DownloadRequest> m_request;
    QString m_target;
    Shell& m_shell;
    Outcome m_outcome = Outcome::Running;
    QElapsedTimer m_clock;
    qint64 m_lastBytes = 0;
    qint64 m_lastMs = 0;
    double m_speed = 0;
    bool m_speedKnown = false; // measured over half a second at least
    QLabel* m_name = nullptr;
    QLabel* m_bytes = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_openFolder = nullptr;
    QPushButton* m_close = nullptr;
};

// The catalogue's downloads: each press of an entry is fetched by our own
// HTTP client; a file is offered in the save dialogue and followed in a
// DownloadDialog, a web page opens in the default browser.
class Downloads final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Downloads)
public:
    Downloads(SaveFileDialog& dialogs, Shell& shell, QObject* parent = nullptr);
    ~Downloads() override;

    // A press: the address written to the download box. A press of an
    // address whose file is still coming brings its dialogue to the front
    // instead; one whose answer is still awaited does nothing more.
    void fetch(const QUrl& address);

    // Files of these addresses (keyed by their encoded form) must have the
    // given SHA-256 and size; replaces the earlier list. Each press takes
    // its own address's entry, kept for that transfer whatever comes after.
    void setExpectedDigests(const QHash<QByteArray, ExpectedFile>& byEncodedUrl)
    {
        m_expected = byEncodedUrl;
    }

    // Where the save dialogue opens: the folder the user chose last in this
    // run, else the user's download folder (made if missing), else home.
    QString saveFolder() const;
    // Transfers still running.
    int runningCount() const;
    // Cancels every running transfer and removes its partial file.
    void cancelAll();

Q_SIGNALS:
    void offered(const QString& suggestedPath);
    void dialogOpened(DownloadDialog* dialog);
    // A press whose answer was a web page, opened in the default browser.
    void pageOpened(const QUrl& address);
    // A press that came to nothing before any answer (no server, an error, a
    // refused redirect).
    void unanswered(const QUrl& address, const QString& why);

private:
    void onOffered(DownloadRequest* request);

    SaveFileDialog& m_dialogs;
    Shell& m_shell;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QList<QPointer<DownloadDialog>> m_running;
    QList<QPointer<DownloadRequest>> m_awaiting; // no answer yet, or being asked about
    QHash<QByteArray, ExpectedFile> m_expected;
    QString m_lastFolder;
};

// 超文本浏览框1: the hidden box catalogue downloads are written to. Writing
// its address hands it to Downloads; it shows nothing.
class DownloadBox final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadBox)
public:
    DownloadBox(Downloads& downloads, QWidget* parent = nullptr);
    // Addresses may hold blanks and Chinese characters as they stand.
    void setAddress(const QString& address);
    void setUrl(const QUrl& url);
    QString address() const { return m_address; }

Q_SIGNALS:
    void navigated(const QUrl& url);

private:
    Downloads& m_downloads;
    QString m_address;
};
