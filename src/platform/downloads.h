#pragma once

#include "browserengine.h"

#include <QDialog>
#include <QElapsedTimer>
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
// The file is written under a ".part" name and renamed only when complete,
// so a broken transfer never leaves a half file under the chosen name.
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

    DownloadDialog(std::shared_ptr<DownloadRequest> request, const QString& targetPath,
                   Shell& shell, QWidget* parent = nullptr);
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
    static QString partPath(const QString& target) { return target + QStringLiteral(".part"); }

Q_SIGNALS:
    void finished(DownloadDialog::Outcome outcome);

private:
    void build();
    void refresh();
    void finish(Outcome outcome, const QString& message);
    void onCancelClicked();
    void onOpenFolderClicked();

    std::shared_ptr<DownloadRequest> m_request;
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

Q_SIGNALS:
    void offered(const QString& suggestedPath);
    void dialogOpened(DownloadDialog* dialog);

private:
    SaveFileDialog& m_dialogs;
    Shell& m_shell;
    QList<QPointer<DownloadDialog>> m_running;
};

// Sizes as people read them: "512 KB", "3.4 MB".
QString formatBytes(qint64 bytes);
