#include "updater.h"

#include "system/background.h"

#include "system/codepage.h"
#include "system/folders.h"
#include "system/programexit.h"
#include "transfer/fetchtext.h"
#include "update/transportcipher.h"
#include "update/updatelogic.h"
#include "web/proxylogins.h"
#include "web/systemproxy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QStringDecoder>

#include <sodium.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// The facility's routine is a plain function: it reaches the updater here.
std::atomic<Updater*> g_updater{nullptr};
} // namespace

Updater::Updater(const BuildSettings& settings, UpdateState& state, ProgramExit& exit,
                 ScriptRunner& scripts, ProxyLogins* logins, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_state(state)
    , m_exit(exit)
    , m_scripts(scripts)
    , m_logins(logins)
{
    g_updater = this;
}

Updater::~Updater()
{
    Updater* self = this;
    g_updater.compare_exchange_strong(self, nullptr);
    // A worker still fetching reads this updater: it is told to stop (its
    // fetches end within a moment) and waited for.
    m_state.closing = true;
    std::unique_lock lock(m_workersLock);
    m_workersDone.wait(lock, [this] { return m_workers == 0; });
}

void Updater::startWorker(std::function<void(const QString&)> notes)
{
    {
        std::lock_guard lock(m_workersLock);
        ++m_workers;
    }
    runInBackground([this, notes = std::move(notes)] {
        UpdateWorker(notes);
        // Told while the lock is held: once it is let go, the destructor may
        // go on, and this thread touches the updater no more.
        std::lock_guard lock(m_workersLock);
        --m_workers;
        m_workersDone.notify_all();
    });
}

QString Updater::executableName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

bool Updater::programFolderIsWritable()
{
    return folderAcceptsNewFiles(QCoreApplication::applicationDirPath());
}

QString Updater::programFolder()
{
    return QCoreApplication::applicationDirPath();
}

void Updater::UpdateWorker(std::function<void(const QString&)> notes)
{
    const bool replaceable = canReplaceItself();
    // What the fetch below needs of the settings, read now: after the task is
    // handed over, this thread touches nothing that its starter owns.
    const std::string notesAddress = updateNotesAddress(m_settings);
    const std::string transportKey = m_settings.default_transport_key;

    // An installed copy downloads nothing.
    if (replaceable)
        startVerifiedDownload();

    // Notes are a few kB: a server sending more is not believed.
    FetchTimeouts limits;
    limits.maxBytes = NOTES_FETCH_LIMIT;
    limits.total = std::chrono::milliseconds(30000);
    limits.abort = &m_state.closing;
    const std::string encoded = fetchThroughProxy(notesAddress, limits);
    if (m_state.closing)
        return;
    const std::string decoded = decodeTransportText(encoded, {}, false, transportKey);
    // The system's conversion first: Qt for Windows has no GBK codec of its
    // own (it decodes to nothing there); Qt's, with its replacement
    // characters, only for bytes that are not GBK.
    const auto utf8 = gbkToUtf8(decoded);
    const QString text = utf8 ? QString::fromStdString(*utf8)
                              : QStringDecoder("GBK").decode(QByteArray::fromStdString(decoded));
    QMetaObject::invokeMethod(qApp, [notes = std::move(notes), text] { notes(text); },
                              Qt::QueuedConnection);
}

void Updater::startVerifiedDownload()
{
    // The release first: a few signed lines that say which build may be
    // installed. Short and bounded fetches, stopped when the program closes.
    FetchTimeouts limits;
    limits.connect = std::chrono::milliseconds(5000);
    limits.stall = std::chrono::milliseconds(5000);
    limits.total = std::chrono::milliseconds(10000);
    limits.maxBytes = RELEASE_TEXT_LIMIT;
    limits.abort = &m_state.closing;
    const std::string address = releaseAddress(m_settings);
    const std::string text = fetchThroughProxy(address, limits);
    limits.maxBytes = SIGNATURE_FETCH_LIMIT;
    const std::string signature =
        text.empty() ? std::string() : fetchThroughProxy(address + ".sig", limits);
    if (m_state.closing)
        return;
    std::optional<Release> release;
    if (verifySigned(SignedRole::Release, text, signature, m_settings.UpdatePublicKey))
        release = parseRelease(text);
    const std::optional<int> order =
        release ? compareVersions(release->version, m_settings.ProgramVersion) : std::nullopt;
    if (!order) {
        reportFailure(u"更新无法验证，程序未更新"_s);
        return;
    }
    if (*order < 0) {
        // An older build, however well signed, is never installed.
        reportFailure(u"已是最新版本（%1），无需更新"_s.arg(
            QString::fromStdString(m_settings.ProgramVersion)));
        return;
    }

    // Two windows opened in quick succession start one transfer at a time.
    // The record's lock is held only while the record is written: addTask
    // may wait for a failed transfer's thread, whose last notification takes
    // that lock to read the record.
    std::lock_guard starting(m_state.start_lock);
    TransferTask task;
    std::int64_t earlierSize = -1;
    std::string earlierSha256;
    {
        std::lock_guard lock(m_state.record_lock);
        TransferTask& t = m_state.transfer_task;
        // Everything of the update lives in the program's own folder,
        // whatever the working folder is.
        fillUpdateTransferTask(
            t, m_settings.update_download_address,
            QDir(programFolder()).filePath(QString::fromUtf8(DOWNLOAD_FILE_NAME)).toStdString());
        t.notify = &Updater::OnTransferEvent;
        t.proxy = systemProxyFor(t.address);
        if (t.proxy && t.proxy == limits.proxy) {
            t.proxyUser = limits.proxyUser;
            t.proxyPassword = limits.proxyPassword;
        }
        // The signed release's other hosts: its size and hash check them too.
        t.mirrors = release->mirrors;
        task = t;
        // Named before the transfer starts: a fast one may end at once.
        earlierSize = std::exchange(m_state.release_size, release->size);
        earlierSha256 = std::exchange(m_state.release_sha256, release->sha256);
    }
    // A second add while a transfer runs is refused: that one goes on, held
    // to what it was started for. After a failed transfer the add starts a
    // new attempt, from nothing.
    if (m_state.downloader && m_state.downloader->addTask(task, release->size)) {
        m_state.update_total_size.store(0.0);
    } else {
        std::lock_guard lock(m_state.record_lock);
        m_state.release_size = earlierSize;
        m_state.release_sha256 = earlierSha256;
    }
}

std::string Updater::fetchThroughProxy(const std::string& address, FetchTimeouts& limits)
{
    const std::optional<std::string> proxy = systemProxyFor(address);
    if (proxy != limits.proxy) {
        limits.proxy = proxy;
        limits.proxyUser.clear();
        limits.proxyPassword.clear();
    }
    const std::string hostPort = proxy ? proxyHostPort(*proxy) : std::string();
    if (m_logins && !hostPort.empty() && limits.proxyUser.empty())
        if (const auto login = m_logins->known(hostPort)) {
            limits.proxyUser = login->user;
            limits.proxyPassword = login->password;
        }
    bool refused = false;
    limits.proxyRefused = &refused;
    std::string text = fetchText(address, limits);
    limits.proxyRefused = nullptr;
    if (!refused)
        return text;
    if (!m_logins || hostPort.empty() || m_state.closing)
        return {};
    // The question belongs to the user-interface thread; this one waits
    // for the answer, or for the program's end.
    struct Answer
    {
        std::mutex lock;
        std::condition_variable given;
        bool done = false;
        std::optional<ProxyLogin> login;
    };
    auto answer = std::make_shared<Answer>();
    ProxyLogins* logins = m_logins;
    QMetaObject::invokeMethod(qApp, [answer, logins, hostPort] {
        const std::optional<ProxyLogin> login = logins->obtain(hostPort, QString());
        std::lock_guard lock(answer->lock);
        answer->login = login;
        answer->done = true;
        answer->given.notify_all();
    }, Qt::QueuedConnection);
    std::unique_lock lock(answer->lock);
    while (!answer->done && !m_state.closing)
        answer->given.wait_for(lock, std::chrono::milliseconds(100));
    if (!answer->done || !answer->login)
        return {};
    limits.proxyUser = answer->login->user;
    limits.proxyPassword = answer->login->password;
    lock.unlock();
    return fetchText(address, limits);
}

std::int32_t Updater::OnTransferEvent(std::int32_t kind, std::int32_t, std::int32_t,
                                      std::int32_t value3, std::int32_t)
{
    Updater* updater = g_updater.load();
    if (!updater)
        return 0;
    if (kind == TRANSFER_STARTED)
        updater->m_state.update_total_size.store(double(value3));
    else if (kind == TRANSFER_ENDED)
        updater->InstallUpdateAndExit();
    return 0;
}

void Updater::reportFailure(const QString& why)
{
    QPointer<Updater> self(this);
    QMetaObject::invokeMethod(qApp, [self, why] {
        if (self)
            Q_EMIT self->failed(why);
    }, Qt::QueuedConnection);
}

void Updater::InstallUpdateAndExit()
{
    if (!m_state.downloader || !m_state.downloader->succeeded()) {
        // A broken transfer leaves no half build in the program's folder,
        // but for what the next attempt continues (gone at the exit).
        QString partial;
        {
            std::lock_guard lock(m_state.record_lock);
            partial = QString::fromStdString(m_state.transfer_task.local_file);
        }
        if (!partial.isEmpty() && !m_exit.hasStarted() && m_state.downloader
            && !m_state.downloader->holdsPartial())
            QFile::remove(partial);
        reportFailure(u"更新下载未完成，程序未更新"_s);
        return;
    }
    if (m_exit.hasStarted() || !canReplaceItself())
        return; // the program is ending already, or may not replace itself
    QString download;
    std::int64_t size = -1;
    QByteArray sha256;
    {
        std::lock_guard lock(m_state.record_lock);
        download = QString::fromStdString(m_state.transfer_task.local_file);
        size = m_state.release_size;
        sha256 = QByteArray::fromStdString(m_state.release_sha256);
    }
    // Downloaded code runs only when it is the build the signed release
    // names: its size and SHA-256, read from one open file, block by block.
    if (size < 0 || !matchesRelease(download, size, sha256)) {
        // Not the build the release names: no finished transfer is left, so
        // that the next opening fetches again.
        m_state.downloader->rejectResult();
        QFile::remove(download);
        reportFailure(u"更新无法验证，程序未更新"_s);
        return;
    }

    if (m_exit.hasStarted())
        return; // closed meanwhile: no script is left to run after the program
    const std::string x = executableName().toStdString();
    if (!updatedNameFits(x)) {
        reportFailure(u"程序的文件名太长，无法改为新版本的名字，程序未更新，请从网页下载新版本"_s);
        return;
    }
    if (!scriptCanRunIn(programFolder())) {
        reportFailure(u"程序在网络共享文件夹中，无法自动更新，程序未更新，请从网页下载新版本"_s);
        return;
    }
    const std::optional<Script> text = replacementScriptFor(x, QCoreApplication::applicationPid());
    if (!text) {
        reportFailure(u"程序的文件名无法写入更新脚本，程序未更新，请从网页下载新版本"_s);
        return;
    }
    const QString scriptName = text->fileName;
    const QByteArray& bytes = text->bytes;
    const QString scriptPath = QDir(programFolder()).filePath(scriptName);
    // Written whole under another name first: a half script never runs.
    QFile script(scriptPath + u".part"_s);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || script.write(bytes) != bytes.size() || !script.flush()) {
        script.remove();
        reportFailure(u"无法写入更新脚本，程序未更新"_s);
        return;
    }
    script.close();
    QFile::remove(scriptPath);
    if (!QFile::rename(scriptPath + u".part"_s, scriptPath) || !m_scripts.runHidden(scriptPath)) {
        reportFailure(u"无法启动更新脚本，程序未更新"_s);
        return;
    }
    // Ended from the user-interface thread: the exit clean-up there waits
    // for this (the facility's) thread, so ending from here could deadlock
    // with a user who closes the program at the same moment.
    ProgramExit* exit = &m_exit;
    QMetaObject::invokeMethod(qApp, [exit] { exit->endProgram(); }, Qt::QueuedConnection);
}

bool Updater::matchesRelease(const QString& path, std::int64_t size, const QByteArray& sha256Hex)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != size || sodium_init() < 0)
        return false;
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 read = 0;
    for (qint64 n; (n = file.read(block.data(), block.size())) > 0;) {
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(block.data()),
                                  static_cast<unsigned long long>(n));
        read += n;
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    return read == size
        && QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex() == sha256Hex;
}
