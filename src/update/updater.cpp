#include "updater.h"

#include "net/fetchtext.h"
#include "net/transportcipher.h"
#include "platform/codepage.h"
#include "platform/programexit.h"
#include "update/updatelogic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QProcess>
#include <QStringDecoder>

#include <atomic>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {
// The facility's routine is a plain function: it reaches the updater here.
std::atomic<Updater*> g_updater{nullptr};
} // namespace

Updater::Updater(const BuildSettings& settings, UpdateState& state, ProgramExit& exit,
                 ScriptRunner& scripts, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_state(state)
    , m_exit(exit)
    , m_scripts(scripts)
{
    g_updater = this;
}

Updater::~Updater()
{
    Updater* self = this;
    g_updater.compare_exchange_strong(self, nullptr);
}

QString Updater::executableName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

bool Updater::programFolderIsWritable()
{
    return QFileInfo(QCoreApplication::applicationDirPath()).isWritable();
}

void Updater::UpdateWorker(std::function<void(const QString&)> notes)
{
    const bool replaceable = canReplaceItself();
    // What the fetch below needs of the settings, read now: after the task is
    // handed over, this thread touches nothing that its starter owns.
    const std::string notesAddress = UpdateNotesAddress(m_settings);
    const std::string transportKey = m_settings.default_transport_key;

    // An installed copy downloads nothing into the working folder.
    if (replaceable) {
        // Two windows opened in quick succession must not fill the record at once.
        std::lock_guard lock(m_state.record_lock);
        TransferTask& t = m_state.transfer_task;
        FillUpdateTransferTask(
            t, m_settings.update_download_address,
            QDir::current().filePath(QString::fromUtf8(DOWNLOAD_FILE_NAME)).toStdString());
        t.notify = &Updater::OnTransferEvent;
        // A second add while a transfer runs is refused: that one goes on.
        // After a failed transfer the add starts a new attempt, from nothing.
        if (m_state.downloader && m_state.downloader->addTask(t))
            m_state.update_total_size.store(0.0);
    }

    // Notes are a few kB: a server sending more is not believed.
    FetchTimeouts limits;
    limits.maxBytes = NOTES_FETCH_LIMIT;
    const std::string encoded = FetchText(notesAddress, limits);
    const std::string decoded = DecodeTransportText(encoded, {}, false, transportKey);
    const QString text = QStringDecoder("GBK").decode(QByteArray::fromStdString(decoded));
    QMetaObject::invokeMethod(qApp, [notes = std::move(notes), text] { notes(text); },
                              Qt::QueuedConnection);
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
        reportFailure(u"更新下载未完成，程序未更新"_s);
        return;
    }
    if (m_exit.hasStarted() || !canReplaceItself())
        return; // the program is ending already, or may not replace itself
    QString download;
    {
        std::lock_guard lock(m_state.record_lock);
        download = QString::fromStdString(m_state.transfer_task.local_file);
    }
    QFile file(download);
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    // Downloaded code runs only when it is what the publisher signed.
    // A signature is under a hundred bytes; its fetch is short and bounded,
    // so that a program being closed meanwhile is not held up for long.
    FetchTimeouts limits;
    limits.connect = std::chrono::milliseconds(5000);
    limits.stall = std::chrono::milliseconds(5000);
    limits.maxBytes = SIGNATURE_FETCH_LIMIT;
    const std::string signature = FetchText(m_settings.update_download_address + ".sig", limits);
    if (data.isEmpty()
        || !VerifyUpdateSignature(std::string_view(data.constData(), std::size_t(data.size())),
                                  signature, m_settings.UpdatePublicKey)) {
        QFile::remove(download);
        reportFailure(u"更新无法验证，程序未更新"_s);
        return;
    }

    if (m_exit.hasStarted())
        return; // closed meanwhile: no script is left to run after the program
    const std::string x = executableName().toStdString();
#if defined(Q_OS_WIN)
    const QString scriptName = QString::fromUtf8(SCRIPT_FILE_NAME);
    const std::string text = ReplacementScript(x);
    // A name the script's code page cannot hold would come out as "?" and
    // name other files: no script then.
    const std::optional<std::string> gbk = Utf8ToGbk(text);
    if (!gbk) {
        reportFailure(u"程序的文件名无法写入更新脚本，程序未更新，请从网页下载新版本"_s);
        return;
    }
    const QByteArray bytes = QByteArray::fromStdString(*gbk);
#else
    const QString scriptName = QString::fromUtf8(SHELL_SCRIPT_FILE_NAME);
    const QByteArray bytes = QByteArray::fromStdString(
        ReplacementShellScript(x, QCoreApplication::applicationPid()));
#endif
    const QString scriptPath = QDir::current().filePath(scriptName);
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

bool SystemScriptRunner::runHidden(const QString& scriptPath)
{
#if defined(Q_OS_WIN)
    return QProcess::startDetached(u"cmd.exe"_s, {u"/c"_s, scriptPath}, QDir::currentPath());
#else
    return QProcess::startDetached(u"/bin/sh"_s, {scriptPath}, QDir::currentPath());
#endif
}
