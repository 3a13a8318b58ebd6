#include "downloaddialog.h"

#include "system/shell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A zero-width space: where a long saved path may go on to the next line.
constexpr QChar WrapHere(0x200B);

// A saved path as shown: it may wrap after each folder's separator (with
// none, "C:" stood alone at the end of a line and the rest ran off the
// window), and it reads the same.
QString wrappablePath(const QString& path)
{
    QString shown = QDir::toNativeSeparators(path);
    const QChar separator = QDir::separator();
    shown.replace(separator, QString(separator) + WrapHere);
    return shown;
}

} // namespace

QString SystemSaveFileDialog::askSavePath(QWidget* parent, const QString& suggestedPath)
{
    return QFileDialog::getSaveFileName(parent, u"保存文件"_s, suggestedPath);
}

DownloadDialog::DownloadDialog(DownloadRequest* request, const QString& targetPath, Shell& shell,
                               QWidget* parent)
    : QDialog(parent)
    , m_request(request)
    , m_target(targetPath)
    , m_shell(shell)
{
    build();
    m_clock.start();
    request->setParent(this);
    connect(request, &DownloadRequest::changed, this, &DownloadDialog::refresh);
    refresh();
}

DownloadDialog::DownloadDialog(const QString& targetPath, const QString& failure, Shell& shell,
                               QWidget* parent)
    : QDialog(parent)
    , m_target(targetPath)
    , m_shell(shell)
{
    build();
    finish(Outcome::Failed, failure);
}

DownloadDialog::~DownloadDialog()
{
    // The request goes with the dialogue; a running one takes its partial
    // file along.
    if (m_request)
        m_request->disconnect(this);
}

void DownloadDialog::reject()
{
    if (m_outcome == Outcome::Running) {
        hide();
        return;
    }
    QDialog::reject();
}

void DownloadDialog::closeEvent(QCloseEvent* event)
{
    if (m_outcome == Outcome::Running) {
        event->ignore();
        hide();
        return;
    }
    QDialog::closeEvent(event);
}

void DownloadDialog::cancelTransfer()
{
    onCancelClicked();
}

void DownloadDialog::build()
{
    setObjectName(u"DownloadDialog"_s);
    setWindowTitle(u"下载"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(420);

    m_name = new QLabel(QFileInfo(m_target).fileName(), this);
    m_name->setObjectName(u"fileName"_s);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_bytes = new QLabel(this);
    m_bytes->setObjectName(u"bytes"_s);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(u"progress"_s);
    m_bar->setRange(0, 0);
    m_status = new QLabel(this);
    m_status->setObjectName(u"status"_s);
    m_status->setWordWrap(true);

    m_cancel = new QPushButton(u"取消"_s, this);
    m_cancel->setObjectName(u"cancel"_s);
    m_openFolder = new QPushButton(u"打开文件夹"_s, this);
    m_openFolder->setObjectName(u"openFolder"_s);
    m_openFolder->hide();
    m_openFile = new QPushButton(u"打开"_s, this);
    m_openFile->setObjectName(u"openFile"_s);
    m_openFile->hide();
    m_retry = new QPushButton(u"重试"_s, this);
    m_retry->setObjectName(u"retry"_s);
    m_retry->hide();
    m_close = new QPushButton(u"关闭"_s, this);
    m_close->setObjectName(u"close"_s);
    m_close->hide();
    connect(m_cancel, &QPushButton::clicked, this, &DownloadDialog::onCancelClicked);
    connect(m_openFolder, &QPushButton::clicked, this, &DownloadDialog::onOpenFolderClicked);
    connect(m_openFile, &QPushButton::clicked, this, &DownloadDialog::onOpenFileClicked);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        const std::function<void()> again = m_again;
        close();
        if (again)
            again();
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_openFile);
    buttons->addWidget(m_openFolder);
    buttons->addWidget(m_retry);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_name);
    layout->addWidget(m_bar);
    layout->addWidget(m_bytes);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
}

QString DownloadDialog::statusText() const
{
    return m_status->text().remove(WrapHere);
}

QString DownloadDialog::bytesText() const
{
    return m_bytes->text();
}

void DownloadDialog::refresh()
{
    if (m_outcome != Outcome::Running || !m_request)
        return;
    const qint64 received = m_request->receivedBytes();
    const qint64 total = m_request->totalBytes();
    const qint64 now = m_clock.elapsed();
    if (now - m_lastMs >= 500) {
        m_speed = double(received - m_lastBytes) * 1000.0 / double(qMax<qint64>(1, now - m_lastMs));
        m_lastBytes = received;
        m_lastMs = now;
        m_speedKnown = true;
    }
    // A speed is shown only once it has been measured: a transfer shorter
    // than that would read "0 B/s".
    const QString speed =
        m_speedKnown ? u"，速度 %1/s"_s.arg(formatBytes(qint64(qMax(0.0, m_speed)))) : QString();
    if (m_request->state() == DownloadRequest::State::Connecting) {
        m_bytes->clear(); // nothing received, nothing to measure yet
    } else if (total > 0) {
        m_bar->setRange(0, 100);
        m_bar->setValue(int(received * 100 / total));
        m_bytes->setText(u"已下载 %1 / %2%3"_s.arg(formatBytes(received), formatBytes(total), speed));
    } else {
        m_bytes->setText(u"已下载 %1%2"_s.arg(formatBytes(received), speed));
    }

    switch (m_request->state()) {
    case DownloadRequest::State::Connecting:
    case DownloadRequest::State::Offered:
    case DownloadRequest::State::InProgress:
        if (const int wait = m_request->retryInSeconds(); wait > 0)
            setStatus(u"%1，%2 秒后重试…"_s.arg(m_request->waitReason()).arg(wait));
        else if (m_request->sourceIndex() > 0)
            setStatus(u"正在从备用地址 %1 下载…"_s.arg(m_request->sourceIndex()));
        else if (m_request->isResuming())
            setStatus(u"网络中断，正在继续下载…"_s);
        else
            setStatus(u"正在下载…"_s);
        break;
    case DownloadRequest::State::Completed:
        finish(Outcome::Completed, m_request->isVerified()
                                       ? u"下载完成（已校验）：%1"_s.arg(wrappablePath(m_target))
                                       : u"下载完成：%1"_s.arg(wrappablePath(m_target)));
        break;
    case DownloadRequest::State::Cancelled:
    case DownloadRequest::State::Page:
        finish(Outcome::Cancelled, u"已取消下载"_s);
        break;
    case DownloadRequest::State::Failed:
        finish(Outcome::Failed, m_request->failure());
        break;
    }
}

void DownloadDialog::finish(Outcome outcome, const QString& message)
{
    m_outcome = outcome;
    setStatus(message);
    m_bar->setRange(0, 100);
    // Only a finished file shows a full bar; a failed or cancelled one does
    // not stand beside its message looking done.
    m_bar->setValue(outcome == Outcome::Completed ? 100 : 0);
    // Nor its figures: the bytes of a failed or cancelled file are gone, and
    // its last speed is no speed any more.
    if (outcome != Outcome::Completed)
        m_bytes->clear();
    if (outcome == Outcome::Failed)
        showError();
    m_cancel->hide();
    m_close->show();
    m_openFolder->setVisible(outcome == Outcome::Completed);
    // Only a file that has its name, and its check where it has one (a
    // file that fails it never completes).
    m_openFile->setVisible(outcome == Outcome::Completed);
    m_retry->setVisible(outcome == Outcome::Failed && m_again);
    Q_EMIT finished(outcome);
}

void DownloadDialog::setTargetPath(const QString& targetPath)
{
    m_target = targetPath;
    m_name->setText(QFileInfo(m_target).fileName());
    m_clock.restart();
    m_lastBytes = 0;
    m_lastMs = 0;
    m_speedKnown = false;
}

QUrl DownloadDialog::url() const
{
    return m_request ? m_request->url() : QUrl();
}

void DownloadDialog::onCancelClicked()
{
    if (m_request && m_outcome == Outcome::Running)
        m_request->cancel(); // its change finishes the dialogue
}

void DownloadDialog::setStatus(const QString& text)
{
    if (text == m_status->text())
        return;
    m_status->setText(text);
    // A shown window does not grow by itself for a wrapped label's height:
    // a saved path of two lines was cut at the top and bottom. (Before it is
    // shown, its first size is made for its content anyway.)
    if (QLayout* l = layout(); isVisible() && l && l->hasHeightForWidth()) {
        l->activate();
        const int needed = l->totalHeightForWidth(width());
        if (height() < needed)
            resize(width(), needed);
    }
}

void DownloadDialog::showError()
{
    QPalette pal = m_status->palette();
    pal.setColor(QPalette::WindowText, QColor(200, 30, 30));
    m_status->setPalette(pal);
}

void DownloadDialog::onOpenFolderClicked()
{
    const QString folder = QFileInfo(m_target).absolutePath();
    if (!m_shell.openFolder(folder)) {
        setStatus(u"无法打开文件夹：%1"_s.arg(QDir::toNativeSeparators(folder)));
        showError();
    }
}

void DownloadDialog::offerRetry(std::function<void()> again)
{
    m_again = std::move(again);
    m_retry->setVisible(m_outcome == Outcome::Failed && m_again);
}

void DownloadDialog::onOpenFileClicked()
{
    if (m_outcome == Outcome::Completed && !m_shell.openFile(m_target))
        setStatus(u"无法打开 %1：系统没有打开此类文件的程序"_s.arg(
            QDir::toNativeSeparators(m_target)));
}
