#pragma once

#include "web/downloadrequest.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QUrl>

#include <functional>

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
    // Called once when the program is idle after its window is up: whatever
    // only the first dialogue would pay for may be done here instead.
    virtual void prepare() {}
};

class SystemSaveFileDialog final : public SaveFileDialog
{
public:
    QString askSavePath(QWidget* parent, const QString& suggestedPath) override;
    void prepare() override; // per system: web/linux/, web/win/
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
    // A request still asking its sources (it waits to try them again)
    // shows in a dialogue too, under its suggested path until the user
    // chooses where the file goes.
    void setTargetPath(const QString& targetPath);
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
    // A failed press offers 重试, which closes this dialogue and runs again.
    void offerRetry(std::function<void()> again);

Q_SIGNALS:
    void finished(DownloadDialog::Outcome outcome);

protected:
    // A running download's dialogue is put away, not closed: the transfer
    // goes on (only 取消 stops it), and a press of its entry brings it back.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void refresh();
    void finish(Outcome outcome, const QString& message);
    void onCancelClicked();
    void showError();
    void onOpenFolderClicked();
    void onOpenFileClicked();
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
    QPushButton* m_openFile = nullptr;
    QPushButton* m_retry = nullptr;
    QPushButton* m_close = nullptr;
    std::function<void()> m_again;
};
