#pragma once

#include "browserengine.h"

#include <QByteArray>
#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QUrl>
#include <QPointer>

#include <memory>

class QLabel;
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
// a bar, cancel; on success a way to open its folder; on failure why.
// The file is written under a temporary name of our own and renamed only when
// complete, so a broken transfer never leaves a half file under the chosen name.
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

    // The engine writes into partPath, a temporary name of our own beside
    // the target; it takes the target's name only once complete.
    DownloadDialog(std::shared_ptr<DownloadRequest> request, const QString& targetPath,
                   const QString& partPath, Shell& shell, QWidget* parent = nullptr);
    // A dialog for a download that could not even start.
    DownloadDialog(const QString& targetPath, const QString& failure, Shell& shell,
                   QWidget* parent = nullptr);
    ~DownloadDialog() override;

    Outcome outcome() const { return m_outcome; }
    QUrl url() const;
    // Continues with the engine's fresh start of the same download.
    void adopt(std::shared_ptr<DownloadRequest> request);
    QString targetPath() const { return m_target; }
    QString statusText() const;
    QString bytesText() const;
    QString partPath() const { return m_part; }
    // Whether the engine is still transferring (not stopped, done or gone):
    // a new offer of the same address is then a second press, not a restart.
    bool isTransferActive() const;
    // Stops a running transfer as the user's 取消 does, partial files removed.
    void cancelTransfer();
    // Whether our temporary file, or the engine's beside it, is still there;
    // and their removal.
    bool hasPartial() const;
    void removePartial() const;
    // A temporary name in folder that is no one's file: hidden, random, short.
    static QString freshPartPath(const QString& folder);

    // The file must have this SHA-256 (hexadecimal) and, when size >= 0,
    // this size: checked once complete, kept only when both match.
    void setExpectedDigest(const QByteArray& sha256Hex, qint64 size);
    bool isVerified() const { return m_verified; }

Q_SIGNALS:
    void finished(DownloadDialog::Outcome outcome);

private:
    void build();
    void refresh();
    void finish(Outcome outcome, const QString& message);
    void keepCompleteFile(bool verified);
    void onDigest(const QByteArray& sha256Hex, qint64 size);
    void onCancelClicked();
    void onOpenFolderClicked();

    std::shared_ptr<DownloadRequest> m_request;
    QString m_target;
    QString m_part;
    Shell& m_shell;
    Outcome m_outcome = Outcome::Running;
    QElapsedTimer m_clock;
    qint64 m_lastBytes = 0;
    qint64 m_lastMs = 0;
    double m_speed = 0;
    bool m_speedKnown = false; // measured over half a second at least
    QByteArray m_expectedDigest;
    qint64 m_expectedSize = -1;
    bool m_checking = false;
    bool m_verified = false;
    QLabel* m_name = nullptr;
    QLabel* m_bytes = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_openFolder = nullptr;
    QPushButton* m_close = nullptr;
};

// Receives the engine's download offers: asks where to save, then shows
// the transfer in a DownloadDialog.
class Downloads final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Downloads)
public:
    Downloads(SaveFileDialog& dialogs, Shell& shell, QObject* parent = nullptr);
    void onDownloadRequested(std::shared_ptr<DownloadRequest> request);
    DownloadHandler handler();

    // A browser box was sent to url (a press): the next offer of that address
    // is the user's, not the engine's restart of a broken transfer.
    void notePress(const QUrl& url);

    // Files of these addresses must have the given SHA-256 and size (-1:
    // any); replaces the earlier list. An offer is checked against its own
    // address, or else against the address last pressed (a redirect).
    struct Expected
    {
        QByteArray sha256Hex;
        qint64 size = -1;
    };
    void setExpectedDigests(const QHash<QByteArray, Expected>& byEncodedUrl)
    {
        m_expected = byEncodedUrl;
    }

    // The folder offered in the save dialogue; by default the engine's.
    void setDownloadFolder(const QString& folder) { m_folder = folder; }
    // Transfers still running.
    int runningCount() const;
    // Cancels every running transfer and removes its partial files, waiting
    // (at most a few seconds) for the engine to let go of them.
    void cancelAll();

Q_SIGNALS:
    void offered(const QString& suggestedPath);
    void dialogOpened(DownloadDialog* dialog);

private:
    SaveFileDialog& m_dialogs;
    Shell& m_shell;
    QList<QPointer<DownloadDialog>> m_running;
    QString m_folder;
    // Addresses pressed and not yet offered, with when (ms of m_clock).
    // Keyed by the encoded form, the same however the address was written.
    QHash<QByteArray, qint64> m_pressed;
    QHash<QByteArray, Expected> m_expected;
    QByteArray m_lastPressed;
    QElapsedTimer m_clock;
};

// Sizes as people read them: "512 KB", "3.4 MB".
QString formatBytes(qint64 bytes);
