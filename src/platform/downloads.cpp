/*
 * Takes the browser engine's download offers, asks the user where to save each file and shows its
 * progress in a dialogue. An offer goes either to a dialogue already running for the same address
 * or, accepted under a temporary name, to a new one. The dialogue follows its request through an
 * observer that calls refresh(). A complete file is hashed if a digest is expected, and takes the
 * chosen name only after that. Success, failure and cancelling all end in finish(), which settles
 * the outcome and the widgets.
 */
#include "downloads.h"

#include "filename.h"
#include "shell.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <sodium.h>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The engine's reasons, in plain words.
QString plainReason(const QString& engineReason)
{
    const QString r = engineReason.toLower();
    // The first match wins: a reason that holds both "server" and "access" is reported as a
    // network or server error.
    if (r.contains(u"network") || r.contains(u"server") || r.contains(u"connect"))
        return u"网络连接中断或服务器出错"_s;
    if (r.contains(u"access") || r.contains(u"permission") || r.contains(u"denied"))
        return u"没有写入权限"_s;
    if (r.contains(u"space") || r.contains(u"full"))
        return u"磁盘空间不足"_s;
    if (r.contains(u"too long"))
        return u"文件名太长"_s;
    // Anything else, including the engine giving up after its own retries
    // (which it reports as a cancel although nobody cancelled).
    return u"传输中断，文件不完整"_s;
}

} // namespace

QString formatBytes(qint64 bytes)
{
    if (bytes < 1024)
        return u"%1 B"_s.arg(bytes);
    if (bytes < 1024 * 1024)
        return u"%1 KB"_s.arg(double(bytes) / 1024, 0, 'f', 1);
    if (bytes < 1024LL * 1024 * 1024)
        return u"%1 MB"_s.arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
    return u"%1 GB"_s.arg(double(bytes) / (1024.0 * 1024 * 1024), 0, 'f', 2);
}

QString SystemSaveFileDialog::askSavePath(QWidget* parent, const QString& suggestedPath)
{
    return QFileDialog::getSaveFileName(parent, u"保存文件"_s, suggestedPath);
}

DownloadDialog::DownloadDialog(std::shared_ptr<DownloadRequest> request, const QString& targetPath,
                               const QString& partPath, Shell& shell, QWidget* parent)
    : QDialog(parent)
    , m_request(std::move(request))
    , m_target(targetPath)
    , m_part(partPath)
    , m_shell(shell)
{
    build();
    m_clock.start();
    m_request->setObserver([this] { refresh(); });
    // Shows the present state at once instead of waiting for the first change.
    refresh();
}

// For a download that fails before it begins. There is no request and no part file, so the
// dialogue goes straight to its failed state, and callers learn of it from outcome(), since they
// cannot connect to the signal during construction.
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
    if (m_request) {
        // The observer captures this, so it goes first; otherwise cancel() could call back into a
        // dialogue being destroyed.
        m_request->setObserver(nullptr);
        if (m_outcome == Outcome::Running)
            m_request->cancel();
    }
    // After Completed the part file has already been renamed; in every other case it is unwanted.
    if (m_outcome != Outcome::Completed)
        removePartial();
}

// The name holds 48 random bits as 12 padded hexadecimal digits: 0xabc gives
// ".kivo-000000000abc.part". The ".download" name must be free as well, because the engine uses it
// while writing. Placing the part in the target's folder lets the final rename stay on one volume.
QString DownloadDialog::freshPartPath(const QString& folder)
{
    const QDir dir(folder);
    for (;;) {
        const QString name = u".kivo-%1.part"_s.arg(
            QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 12, 16, QChar(u'0'));
        const QString path = dir.filePath(name);
        if (!QFileInfo::exists(path) && !QFileInfo::exists(path + u".download"_s))
            return path;
    }
}

bool DownloadDialog::hasPartial() const
{
    return !m_part.isEmpty()
        && (QFileInfo::exists(m_part) || QFileInfo::exists(m_part + u".download"_s));
}

// Failures are ignored here: the file may not exist, or the engine may still hold it. cancelAll()
// therefore calls this repeatedly.
void DownloadDialog::removePartial() const
{
    if (m_part.isEmpty())
        return;
    // The engine keeps its own in-progress file beside ours.
    QFile::remove(m_part);
    QFile::remove(m_part + u".download"_s);
}

// Asks the request as well as the outcome, because a dialogue stays Running while its complete
// file is being hashed.
bool DownloadDialog::isTransferActive() const
{
    if (m_outcome != Outcome::Running || !m_request)
        return false;
    const DownloadRequest::State state = m_request->state();
    return state == DownloadRequest::State::Requested
        || state == DownloadRequest::State::InProgress;
}

void DownloadDialog::cancelTransfer()
{
    onCancelClicked();
}

// Both constructors call this before refresh() or finish(), which use the widgets. m_target must
// be set already, as the name label shows it.
void DownloadDialog::build()
{
    setObjectName(u"DownloadDialog"_s);
    setWindowTitle(u"下载"_s);
    // Closing deletes the dialogue, which is why Downloads and the hashing thread hold it through
    // QPointer.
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
    // A range of 0 to 0 shows a busy bar until refresh() learns the total.
    m_bar->setRange(0, 0);
    m_status = new QLabel(this);
    m_status->setObjectName(u"status"_s);
    m_status->setWordWrap(true);

    m_cancel = new QPushButton(u"取消"_s, this);
    m_cancel->setObjectName(u"cancel"_s);
    m_openFolder = new QPushButton(u"打开文件夹"_s, this);
    m_openFolder->setObjectName(u"openFolder"_s);
    m_openFolder->hide();
    m_close = new QPushButton(u"关闭"_s, this);
    m_close->setObjectName(u"close"_s);
    m_close->hide();
    connect(m_cancel, &QPushButton::clicked, this, &DownloadDialog::onCancelClicked);
    connect(m_openFolder, &QPushButton::clicked, this, &DownloadDialog::onOpenFolderClicked);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_openFolder);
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
    return m_status->text();
}

QString DownloadDialog::bytesText() const
{
    return m_bytes->text();
}

// Brings the figures up to date first, then acts on the state, so the last byte count is on show
// when an end state leads to finish().
void DownloadDialog::refresh()
{
    // While the complete file is being checked, the engine's word is in.
    if (m_outcome != Outcome::Running || !m_request || m_checking)
        return;
    const qint64 received = m_request->receivedBytes();
    const qint64 total = m_request->totalBytes();
    const qint64 now = m_clock.elapsed();
    // The speed is measured over at least 500 ms and kept in between, so the text does not
    // flicker. 1048576 bytes in 500 ms make 2097152 a second, shown as "2.0 MB/s".
    if (now - m_lastMs >= 500) {
        m_speed = double(received - m_lastBytes) * 1000.0 / double(qMax<qint64>(1, now - m_lastMs));
        m_lastBytes = received;
        m_lastMs = now;
        m_speedKnown = true;
    }
    // A speed is shown only once it has been measured: a transfer shorter
    // than that would read "0 B/s".
    const QString speed =
        m_speedKnown ? u"，速度 %1/s"_s.arg(formatBytes(qint64(m_speed))) : QString();
    // An unknown total is -1. The bar then stays busy, and the test also keeps 0 out of the
    // division.
    if (total > 0) {
        m_bar->setRange(0, 100);
        m_bar->setValue(int(received * 100 / total));
        m_bytes->setText(u"已下载 %1 / %2%3"_s.arg(formatBytes(received), formatBytes(total), speed));
    } else {
        m_bytes->setText(u"已下载 %1%2"_s.arg(formatBytes(received), speed));
    }

    switch (m_request->state()) {
    case DownloadRequest::State::Requested:
    case DownloadRequest::State::InProgress:
        m_status->setText(u"正在下载…"_s);
        break;
    case DownloadRequest::State::Completed: {
        // With no digest to compare against, the file is kept and reported as complete, but not as
        // verified.
        if (m_expectedDigest.isEmpty()) {
            keepCompleteFile(false);
            break;
        }
        if (m_checking)
            break;
        // Hashed off the user-interface thread: installers run to gigabytes.
        m_checking = true;
        m_status->setText(u"正在校验…"_s);
        // The user may close the dialogue during the hashing, so the thread takes only a guarded
        // pointer and a copy of the path. It passes self on without looking at it; self is tested
        // on the user-interface thread, where the dialogue is also deleted.
        QPointer<DownloadDialog> self(this);
        const QString part = m_part;
        std::thread([self, part] {
            // Stays empty if libsodium cannot start or the file cannot be opened; onDigest() takes
            // that as unreadable.
            QByteArray hex;
            qint64 size = -1;
            QFile file(part);
            // sodium_init() returns 1 when it has run before, so only a negative result is a
            // failure.
            if (sodium_init() >= 0 && file.open(QIODevice::ReadOnly)) {
                crypto_hash_sha256_state state;
                crypto_hash_sha256_init(&state);
                QByteArray block(1 << 20, Qt::Uninitialized);
                size = 0;
                // Reads 1 MiB at a time, so memory use does not grow with the file. size counts
                // the bytes actually hashed.
                for (qint64 n; (n = file.read(block.data(), block.size())) > 0;) {
                    crypto_hash_sha256_update(&state,
                                              reinterpret_cast<const unsigned char*>(block.data()),
                                              static_cast<unsigned long long>(n));
                    size += n;
                }
                unsigned char digest[crypto_hash_sha256_BYTES];
                crypto_hash_sha256_final(&state, digest);
                hex = QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex();
            }
            QCoreApplication* app = QCoreApplication::instance();
            if (!app)
                return; // the program ended meanwhile
            // Called from another thread, this is queued and runs on the thread of the application
            // object.
            QMetaObject::invokeMethod(app, [self, hex, size, part] {
                if (self)
                    self->onDigest(hex, size);
                else
                    QFile::remove(part); // the dialogue went: the file was never kept
            });
        }).detach();
        break;
    }
    case DownloadRequest::State::Cancelled:
        finish(Outcome::Cancelled, u"已取消下载"_s);
        break;
    case DownloadRequest::State::Interrupted:
        finish(Outcome::Failed, u"下载失败：%1"_s.arg(plainReason(m_request->interruptReason())));
        break;
    }
}

// Must be called before the request completes, or refresh() finds no digest and keeps the file
// unverified. The digest is lower-cased because onDigest() compares it with the output of toHex().
// A negative size means that the size is not compared.
void DownloadDialog::setExpectedDigest(const QByteArray& sha256Hex, qint64 size)
{
    m_expectedDigest = sha256Hex.toLower();
    m_expectedSize = size;
}

void DownloadDialog::onDigest(const QByteArray& sha256Hex, qint64 size)
{
    m_checking = false;
    // The user may have cancelled during the hashing; the late result is then dropped.
    if (m_outcome != Outcome::Running)
        return;
    if (sha256Hex.isEmpty()) {
        finish(Outcome::Failed, u"下载失败：无法读取下载的文件以校验"_s);
        return;
    }
    if (sha256Hex != m_expectedDigest || (m_expectedSize >= 0 && size != m_expectedSize)) {
        qWarning("kivo: %s does not match the catalogue's SHA-256; removed",
                 qPrintable(url().toString()));
        finish(Outcome::Failed, u"下载失败：文件与目录的校验值不符，可能已被篡改，已删除"_s);
        return;
    }
    keepCompleteFile(true);
}

void DownloadDialog::keepCompleteFile(bool verified)
{
    // Only a complete file takes the chosen name (the user agreed to
    // replace one of that name in the save dialogue).
    QFile part(m_part);
    // QFile::rename() does not overwrite, so an existing target has to go first.
    if (QFileInfo::exists(m_target) && !QFile::remove(m_target)) {
        finish(Outcome::Failed, u"下载失败：无法替换已有的文件 %1"_s.arg(m_target));
    } else if (!part.rename(m_target)) {
        const QString why = part.errorString();
        finish(Outcome::Failed, u"下载失败：无法保存为 %1（%2）"_s.arg(m_target, why));
    } else {
        m_verified = verified;
        finish(Outcome::Completed, verified ? u"下载完成（已校验）：%1"_s.arg(m_target)
                                            : u"下载完成：%1"_s.arg(m_target));
    }
}

// Sets the outcome before anything else, so that a later refresh() or onDigest() returns without
// effect. Removes the part file unless the download completed.
void DownloadDialog::finish(Outcome outcome, const QString& message)
{
    m_outcome = outcome;
    if (m_request)
        m_request->setObserver(nullptr);
    if (outcome != Outcome::Completed)
        removePartial();
    m_status->setText(message);
    // Leaving the 0 to 0 range stops the busy animation. Only success fills the bar.
    m_bar->setRange(0, 100);
    m_bar->setValue(outcome == Outcome::Completed ? 100 : m_bar->value());
    if (outcome == Outcome::Failed) {
        QPalette pal = m_status->palette();
        pal.setColor(QPalette::WindowText, QColor(200, 30, 30));
        m_status->setPalette(pal);
    }
    m_cancel->hide();
    m_close->show();
    m_openFolder->setVisible(outcome == Outcome::Completed);
    // Emitted last, when the widgets and the files are already in their final state.
    Q_EMIT finished(outcome);
}

QUrl DownloadDialog::url() const
{
    // A dialogue made only to report a failure has no request, hence the empty address.
    return m_request ? m_request->url() : QUrl();
}

// Continues in this dialogue with a new offer, keeping the part name, the target and the expected
// digest. It must run inside the download handler, where accepting is still possible. The old
// request's observer goes first, so a late report from it cannot end the dialogue.
void DownloadDialog::adopt(std::shared_ptr<DownloadRequest> request)
{
    if (m_request)
        m_request->setObserver(nullptr);
    m_request = std::move(request);
    removePartial(); // what the interrupted attempt left
    // Accepted only after the old leftovers are gone, so the new attempt finds its name free.
    m_request->accept(QFileInfo(m_part).absolutePath(), QFileInfo(m_part).fileName());
    m_request->setObserver([this] { refresh(); });
    refresh();
}

void DownloadDialog::onCancelClicked()
{
    if (m_request && m_outcome == Outcome::Running) {
        m_request->cancel();
        // Ends the dialogue at once, without waiting for the engine to confirm.
        finish(Outcome::Cancelled, u"已取消下载"_s);
    }
}

void DownloadDialog::onOpenFolderClicked()
{
    m_shell.openFolder(QFileInfo(m_target).absolutePath());
}

Downloads::Downloads(SaveFileDialog& dialogs, Shell& shell, QObject* parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_shell(shell)
{
}

// Must run before the engine's offer arrives for that offer to count as pressed. The last address
// is also kept by itself, to find the expected digest when the offer comes from a different one.
void Downloads::notePress(const QUrl& url)
{
    if (!m_clock.isValid())
        m_clock.start();
    m_pressed.insert(url.toEncoded(), m_clock.elapsed());
    m_lastPressed = url.toEncoded();
}

// The returned function captures this, so the Downloads object must outlive the engine's use of
// it.
DownloadHandler Downloads::handler()
{
    return [this](std::shared_ptr<DownloadRequest> request) {
        onDownloadRequested(std::move(request));
    };
}

void Downloads::onDownloadRequested(std::shared_ptr<DownloadRequest> request)
{
    // An offer that follows a press is the user's; one without is the engine
    // starting a broken transfer afresh. A press the engine never answered
    // with an offer is forgotten after a while.
    const QByteArray key = request->url().toEncoded();
    const auto mark = m_pressed.constFind(key);
    // The mark is read before it is removed, and one press answers one offer. A press 31000 ms old
    // no longer counts. The result matters only if a dialogue for this address is running; any
    // other offer leads to the save question.
    const bool pressed = mark != m_pressed.cend() && m_clock.elapsed() - *mark < 30000;
    m_pressed.remove(key);

    for (const QPointer<DownloadDialog>& running : std::as_const(m_running)) {
        if (!running || running->outcome() != DownloadDialog::Outcome::Running
            || running->url() != request->url())
            continue;
        if (pressed && running->isTransferActive()) {
            // A second press of an entry whose file is still coming: its
            // dialogue comes to the front, and the new offer, left
            // unaccepted, is dropped by the engine.
            running->raise();
            running->activateWindow();
            return;
        }
        // After a broken transfer the engine starts the same download afresh,
        // as a new offer. That is its retry, not a new question for the user:
        // it continues in the dialogue already showing it.
        running->adopt(std::move(request));
        return;
    }

    // The engine drops an offer that is not accepted before this returns,
    // so the question is asked here, in a modal dialogue. The server only
    // suggests a name, never a folder.
    QString directory = !m_folder.isEmpty() ? m_folder : request->defaultDirectory();
    // A folder set in m_folder comes first, then the engine's default; the home directory is the
    // last resort.
    if (directory.isEmpty())
        directory = QDir::homePath();
    const std::string name =
        SafeDownloadName(request->suggestedFileName().toStdString(),
                         request->url().path(QUrl::FullyDecoded).toStdString());
    const QString suggested = QDir(directory).filePath(QString::fromStdString(name));
    Q_EMIT offered(suggested);
    const QString chosen = m_dialogs.askSavePath(QApplication::activeWindow(), suggested);
    if (chosen.isEmpty())
        return; // the user cancelled: nothing is written

    const QFileInfo target(chosen);
    const QString folder = target.absolutePath();
    DownloadDialog* dialog = nullptr;
    // Tested before accept(): the offer stays unaccepted, and the dialogue only tells the user
    // why.
    if (!QFileInfo(folder).isDir() || !QFileInfo(folder).isWritable()) {
        dialog = new DownloadDialog(chosen, u"下载失败：无法写入文件夹 %1"_s.arg(folder), m_shell);
    } else {
        const QString part = DownloadDialog::freshPartPath(folder);
        // What the catalogue says the file is: by its own address, or by
        // the address pressed when a redirect led elsewhere.
        auto expected = m_expected.constFind(key);
        if (expected == m_expected.cend())
            expected = m_expected.constFind(m_lastPressed);
        // The engine writes to the part name, so an existing file at the chosen path stays
        // untouched while the transfer runs.
        request->accept(folder, QFileInfo(part).fileName());
        dialog = new DownloadDialog(request, target.absoluteFilePath(), part, m_shell);
        if (expected != m_expected.cend())
            dialog->setExpectedDigest(expected->sha256Hex, expected->size);
    }
    // Dialogues that were closed have become null pointers; sweeping them here keeps the list from
    // growing with every past download.
    m_running.removeAll(nullptr);
    m_running.append(dialog);
    dialog->show();
    Q_EMIT dialogOpened(dialog);
}

// Counts a dialogue that is still hashing its file as running, and skips those already closed.
int Downloads::runningCount() const
{
    int n = 0;
    for (const QPointer<DownloadDialog>& d : m_running)
        if (d && d->outcome() == DownloadDialog::Outcome::Running)
            ++n;
    return n;
}

// Cancels every running download, then waits up to 3 seconds for the part files to go. The
// cancelled dialogues are listed separately because their outcome is no longer Running after
// cancelTransfer().
void Downloads::cancelAll()
{
    QList<QPointer<DownloadDialog>> cancelled;
    for (const QPointer<DownloadDialog>& d : std::as_const(m_running)) {
        if (d && d->outcome() == DownloadDialog::Outcome::Running) {
            d->cancelTransfer();
            cancelled.append(d);
        }
    }
    if (cancelled.isEmpty())
        return;
    // The engine stops on its own thread and may still close or rename its
    // file for a moment; its leftovers are removed once it has.
    QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired()) {
        // Lets queued events run for up to 50 ms a round. A dialogue may be deleted meanwhile, so
        // each pointer is tested again below.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        bool settled = true;
        for (const QPointer<DownloadDialog>& d : std::as_const(cancelled)) {
            if (d && d->hasPartial()) {
                // A leftover found now may be followed by another, so the loop ends early only
                // after a round that finds none.
                settled = false;
                d->removePartial();
            }
        }
        if (settled)
            break;
    }
}
