#pragma once

#include "config/buildsettings.h"
#include "system/scriptrunner.h"
#include "update/updatestate.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

class ProgramExit;
class ProxyLogins;
struct FetchTimeouts;

// The most bytes the update takes from the notes and the signature addresses.
inline constexpr std::size_t NOTES_FETCH_LIMIT = 256 * 1024;
inline constexpr std::size_t SIGNATURE_FETCH_LIMIT = 1024;

// The update's program-wide side: fills the transfer task and starts it,
// hears the facility's notifications, and installs a complete, authentic
// download by handing over to the replacement script and ending the program.
class Updater final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Updater)
public:
    // logins: what proxies that ask for one were given in this run (shared
    // with the program's other requests), or nullptr.
    Updater(const BuildSettings& settings, UpdateState& state, ProgramExit& exit,
            ScriptRunner& scripts, ProxyLogins* logins = nullptr, QObject* parent = nullptr);
    ~Updater() override;

    // Runs on its own thread (runInBackground): fills transfer_task, adds
    // the task, fetches and decodes the notes and hands them to notes, on
    // the user-interface thread.
    void UpdateWorker(std::function<void(const QString&)> notes);
    // Starts UpdateWorker on a thread of its own. The updater outlives it:
    // its destructor stops the fetches and waits for the thread to end.
    void startWorker(std::function<void(const QString&)> notes);

    // The facility's notification routine.
    static std::int32_t OnTransferEvent(std::int32_t kind, std::int32_t value1,
                                        std::int32_t value2, std::int32_t value3,
                                        std::int32_t task);

    // Verifies the download; when it is complete and authentic writes and
    // starts the replacement script and ends the program. Otherwise reports
    // why through failed() and the program keeps running.
    void InstallUpdateAndExit();

    // The executable's own file name, as the script names it.
    static QString executableName();
    // Where the update works: the download, the script and the new build.
    static QString programFolder();
    // Whether the file at path, read once, has exactly size bytes and this
    // SHA-256 (lower-case hexadecimal).
    static bool matchesRelease(const QString& path, std::int64_t size, const QByteArray& sha256Hex);

    // Whether this copy may replace itself: its folder is the user's to
    // write (a portable copy). An installed copy, whose folder a package
    // manager owns, is never replaced: the update only offers the download
    // page. Tests may set another answer.
    bool canReplaceItself() const { return replaceCheck(); }
    std::function<bool()> replaceCheck = &Updater::programFolderIsWritable;
    static bool programFolderIsWritable();

Q_SIGNALS:
    void failed(const QString& why); // emitted on the user-interface thread

private:
    // The replacement script for this system: its file name and bytes, or
    // nullopt when the program's name cannot be written into it.
    struct Script
    {
        QString fileName;
        QByteArray bytes;
    };
    static std::optional<Script> replacementScriptFor(const std::string& programName,
                                                      qint64 oldProcess);
    // Whether the script can run in the program's folder at all.
    static bool scriptCanRunIn(const QString& folder);
    // Fetches and verifies the signed release and, for a build not older
    // than this one, starts the transfer held to its size.
    void startVerifiedDownload();
    void reportFailure(const QString& why);
    // Fetches address with limits through the system's proxy for it, with
    // the login that proxy was given in this run; a proxy that asks for one
    // it was not given has the user asked (on the user-interface thread,
    // once per run) and the fetch is tried again. The login found stays in
    // limits for the fetches after it.
    std::string fetchThroughProxy(const std::string& address, FetchTimeouts& limits);

    const BuildSettings& m_settings;
    UpdateState& m_state;
    ProgramExit& m_exit;
    ScriptRunner& m_scripts;
    ProxyLogins* m_logins = nullptr;
    // Workers running (startWorker), counted so the destructor can wait.
    std::mutex m_workersLock;
    std::condition_variable m_workersDone;
    int m_workers = 0;
};
