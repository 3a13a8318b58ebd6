#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The transfer facility's notification routine: kind, three values, task.
using TransferNotify = std::int32_t (*)(std::int32_t kind, std::int32_t value1,
                                        std::int32_t value2, std::int32_t value3,
                                        std::int32_t task);

// The facility's task-parameter record, 20 members in their fixed order.
// Texts are owned copies. The start-up values are the facility's defaults.
struct TransferTask
{
    std::int32_t options = 1;                  // 1: 0x1000 download, 0x2000 upload
    std::string address;                       // 2: remote file
    std::string local_file;                    // 3: where the download is written
    std::string user = "anonymous";            // 4: FTP login
    std::string password;                      // 5: FTP password (a build setting)
    std::int32_t worker_count = 1;             // 6
    std::int32_t reserved7 = 0;                // 7
    std::int32_t connect_timeout_ms = 20000;   // 8
    std::int32_t send_timeout_ms = 20000;      // 9
    std::int32_t receive_timeout_ms = 20000;   // 10
    std::int32_t interval_ms = 1000;           // 11
    std::int32_t block_size = 20480;           // 12
    std::int32_t min_block_size = 1024;        // 13
    std::int32_t reserved14 = 0;               // 14
    TransferNotify notify = nullptr;           // 15
    std::string reserved16;                    // 16
    std::int32_t reserved17 = 1;               // 17
    std::string file_endings = ".exe|.rar|.zip|.gif|.jpg|.mp3|.rm"; // 18
    std::optional<std::string> reserved19;     // 19: not set
    std::optional<std::string> reserved20;     // 20: not set
    // Not one of the record's: the proxy the system names for the address,
    // as libcurl writes it ("" for none); nullopt leaves it to libcurl's own
    // reading of the environment.
    std::optional<std::string> proxy = std::nullopt;
    // The login that proxy asked for, if it did (never logged or written).
    std::string proxyUser = {};
    std::string proxyPassword = {};
    // Not one of the record's either: other hosts of the same file, tried in
    // this order when the address fails (the caller checks what arrives).
    std::vector<std::string> mirrors;

    // Releases every text member.
    void releaseTexts();
};

// Notification kinds the facility sends through the task's routine.
inline constexpr std::int32_t TRANSFER_STARTED = 3; // value3: the total size in bytes
inline constexpr std::int32_t TRANSFER_ENDED = 4;

inline constexpr std::int32_t TRANSFER_DOWNLOAD = 0x1000;

// The facility's download object. It starts empty: no task, nothing
// running. A task runs on the facility's own threads: with a known size and
// a server that answers ranges, worker_count segments in parallel; else one
// stream. It succeeds only when every byte of the announced length arrived.
//
// A segment that breaks or stalls asks again for the rest of its own range
// (its bytes so far kept), after 1, 2 and 4 s for tries that brought
// nothing; when the address fails, each mirror in turn continues what the
// segments hold. What a failed task held is continued by the next task of
// the same address, file and size, unless the caller rejected the result.
class Downloader final
{
public:
    // Tries of a segment that brought no byte, after the first.
    static constexpr int SEGMENT_RETRIES = 3;

    Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;
    ~Downloader();

    // Copies the task and starts it. Refused (false) while a task is held: one
    // running, or one that succeeded. After a failure a new task starts afresh.
    // With exactSize (>= 0) the file must have that many bytes: a server that
    // announces another length fails at once, and one that announces none is
    // stopped at the first byte beyond it.
    bool addTask(const TransferTask& task, std::int64_t exactSize = -1);
    bool hasTask() const;
    // Bytes written so far; safe from any thread.
    std::int64_t bytesDone() const;
    // Known once the ended notification was sent.
    bool finished() const;
    bool succeeded() const;
    bool isDestroyed() const;
    // The caller found the finished file unusable (it failed its check): the
    // task counts as failed, so that the next addTask starts afresh.
    void rejectResult();
    // A failed task left bytes in its file that the next task of the same
    // file continues.
    bool holdsPartial() const;
    // Stops whatever runs and releases the task; safe to call more than
    // once, also from the facility's own notification routine.
    void destroy();

    struct Impl; // the running transfer, shared with the facility's threads

private:
    std::shared_ptr<Impl> m_impl;
};
