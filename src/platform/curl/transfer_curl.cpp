// The transfer facility on libcurl: one probe, then one stream or several
// ranged segments written into place, each on a thread of its own.

#include "platform/transfer.h"

#include "curlglobal.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// What the probe learned of the remote file.
struct Probe
{
    bool ok = false;
    std::int64_t total = -1; // -1: unknown
    bool ranges = false;
};

} // namespace

// Shared by the Downloader and its runner thread, which holds a shared_ptr of its own, so this
// state outlives a Downloader destroyed from inside its notification. The mutex covers hasTask,
// destroyed and the handing over of runner. task is set before the runner starts and only read
// after that; the atomics carry progress and result between threads.
struct Downloader::Impl
{
    std::mutex mutex;
    bool hasTask = false;
    bool destroyed = false;
    TransferTask task;
    std::atomic<std::int64_t> done{0};
    std::atomic<bool> abort{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> success{false};
    std::thread runner;

    void run();
    Probe probe();
    bool fetch(const std::string& path, std::int64_t from, std::int64_t to, bool ranged);
    void configure(CURL* curl) const;
};

namespace {

// What one fetch() shares with its libcurl callbacks, which get it as their user pointer. It lives
// on fetch()'s stack for the length of the transfer.
struct Segment
{
    Downloader::Impl* impl;
    std::FILE* file;      // this segment's own stream, at offset
    std::int64_t offset;  // where the next byte goes
    std::int64_t end;     // one past the last byte wanted; -1: to the end
    Clock::time_point lastByte = Clock::now();
    std::chrono::milliseconds stall{};
    bool overflow = false;
};

} // namespace

void Downloader::Impl::configure(CURL* curl) const
{
    Curl().easy_setopt(curl, CURLOPT_URL, task.address.c_str());
    // The first address and any redirect are both held to these schemes, so a redirect to a file:
    // address fails.
    Curl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    Curl().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
    Curl().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    // Transfers run on worker threads, where libcurl must not use signals for its time-outs.
    Curl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Zero would select libcurl's own default time-out, hence the floor of 1 ms.
    Curl().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, task.connect_timeout_ms)));
    Curl().easy_setopt(curl, CURLOPT_BUFFERSIZE,
                       long(std::clamp(task.block_size, 1024, CURL_MAX_READ_SIZE)));
    if (task.address.rfind("ftp", 0) == 0) {
        Curl().easy_setopt(curl, CURLOPT_USERNAME, task.user.c_str());
        Curl().easy_setopt(curl, CURLOPT_PASSWORD, task.password.c_str());
    }
}

// Asks for the headers alone. Any failure leaves ok false, and run() then fetches nothing. fetch()
// relies on loadCurl() having succeeded here, as it does not call it again.
Probe Downloader::Impl::probe()
{
    Probe result;
    if (!loadCurl())
        return result;
    CURL* curl = Curl().easy_init();
    if (!curl)
        return result;
    configure(curl);
    Curl().easy_setopt(curl, CURLOPT_NOBODY, 1L);
    // A limit on the whole probe: 10000 ms to connect and 30000 ms to receive allow 40 s.
    Curl().easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                       long(std::max(1, task.connect_timeout_ms + task.receive_timeout_ms)));
    std::string acceptRanges;
    // Header lines arrive one at a time without a terminating zero, so the length bounds the
    // string. Header names ignore case, hence the lower-casing. Returning less than was given
    // would end the transfer.
    Curl().easy_setopt(curl, CURLOPT_HEADERFUNCTION,
                       +[](char* data, size_t size, size_t count, void* user) -> size_t {
                           std::string line(data, size * count);
                           std::string lower = line;
                           std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
                           if (lower.rfind("accept-ranges:", 0) == 0)
                               *static_cast<std::string*>(user) = lower;
                           return size * count;
                       });
    Curl().easy_setopt(curl, CURLOPT_HEADERDATA, &acceptRanges);
    if (Curl().easy_perform(curl) == CURLE_OK) {
        long status = 0;
        Curl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_off_t length = -1;
        Curl().easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        result.ok = status >= 200 && status < 300;
        // Stays -1 when no length is announced; run() then uses one stream and skips the length
        // check.
        result.total = length;
        // "accept-ranges: none" or no such header leaves this false.
        result.ranges = acceptRanges.find("bytes") != std::string::npos;
    }
    Curl().easy_cleanup(curl);
    return result;
}

// Fetches bytes from to to, both inclusive, or the whole file when ranged is false; to is then
// ignored. run() must have created the file: "r+b" neither creates nor truncates, which lets
// several segments write into it side by side.
bool Downloader::Impl::fetch(const std::string& path, std::int64_t from, std::int64_t to,
                             bool ranged)
{
    // Each segment writes through a stream of its own, placed once at its
    // offset and buffered: no lock, no seek and no system call per block.
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (!file)
        return false;
    // Lent to the stream, so it must stay alive until fclose().
    std::vector<char> buffer(std::size_t(1) << 20);
    std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
    CURL* curl = Curl().easy_init();
    if (!curl || std::fseek(file, long(from), SEEK_SET) != 0) {
        if (curl)
            Curl().easy_cleanup(curl);
        std::fclose(file);
        return false;
    }
    configure(curl);
    // to is inclusive, end is exclusive: the range 0-249 gives end 250.
    Segment seg{this, file, from, ranged ? to + 1 : -1};
    seg.stall = std::chrono::milliseconds(std::max(1, task.receive_timeout_ms));
    std::string range;
    if (ranged) {
        range = std::to_string(from) + "-" + std::to_string(to);
        Curl().easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    }
    Curl().easy_setopt(curl, CURLOPT_WRITEFUNCTION,
                       +[](char* data, size_t size, size_t count, void* user) -> size_t {
                           auto* s = static_cast<Segment*>(user);
                           const auto n = std::int64_t(size * count);
                           if (s->impl->abort)
                               return 0;
                           // Checked before writing, so a server that sends more than the range
                           // cannot spill into the next segment's bytes. At offset 200 with end
                           // 250, a block of 51 is refused.
                           if (s->end >= 0 && s->offset + n > s->end) {
                               s->overflow = true; // more than the range asked for
                               return 0;
                           }
                           if (std::fwrite(data, 1, size_t(n), s->file) != size_t(n))
                               return 0;
                           s->offset += n;
                           s->impl->done += n;
                           s->lastByte = Clock::now();
                           return size_t(n);
                       });
    Curl().easy_setopt(curl, CURLOPT_WRITEDATA, &seg);
    // Switches the progress callback on. It also runs while no data arrives, so it notices an
    // abort or a stall that the write callback would miss.
    Curl().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION,
                       +[](void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
                           auto* s = static_cast<Segment*>(user);
                           // The receive time-out: no byte for that long ends the transfer.
                           return s->impl->abort || Clock::now() - s->lastByte > s->stall ? 1 : 0;
                       });
    Curl().easy_setopt(curl, CURLOPT_XFERINFODATA, &seg);
    // The stall clock starts here; until the first byte arrives, connecting counts against it too.
    seg.lastByte = Clock::now();
    const CURLcode rc = Curl().easy_perform(curl);
    long status = 0;
    Curl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    Curl().easy_cleanup(curl);
    // Closing flushes the last of the buffer, so a full disk may show only here.
    const bool written = std::fclose(file) == 0;
    if (rc != CURLE_OK || seg.overflow || !written)
        return false;
    if (ranged)
        return status == 206 && seg.offset == to + 1; // exactly the asked range
    return status >= 200 && status < 300;
}

// Body of the runner thread. TRANSFER_STARTED follows only a good probe, TRANSFER_ENDED comes on
// every path.
void Downloader::Impl::run()
{
    const auto notify = [this](std::int32_t kind, std::int32_t value3) {
        if (task.notify)
            task.notify(kind, 0, 0, value3, 0);
    };

    // A leftover from an earlier attempt would otherwise be installed.
    std::error_code ec;
    std::filesystem::remove(task.local_file, ec);

    bool ok = false;
    const Probe p = probe();
    if (p.ok && !abort) {
        // The notification holds 32 bits: an unknown length goes out as 0, a larger one as
        // INT32_MAX.
        notify(TRANSFER_STARTED, std::int32_t(std::clamp<std::int64_t>(p.total, 0, INT32_MAX)));
        // Made empty here; the segments write into it through their own streams.
        if (std::FILE* file = std::fopen(task.local_file.c_str(), "wb");
            file && std::fclose(file) == 0) {
            const int workers = std::max(1, task.worker_count);
            if (workers > 1 && p.ranges && p.total > 0) {
                // Rounded up so the parts cover the whole: 1000 bytes for 3 workers make parts of
                // 334, that is 0-333, 334-667 and 668-999.
                const std::int64_t part = (p.total + workers - 1) / workers;
                std::vector<std::thread> threads;
                // One char per worker; the packed bits of a vector<bool> could not be written from
                // several threads at once.
                std::vector<char> results(std::size_t(workers), 0);
                for (int w = 0; w < workers; ++w) {
                    const std::int64_t from = w * part;
                    const std::int64_t to = std::min(p.total, from + part) - 1;
                    // More workers than parts: 3 bytes for 5 workers make parts of 1, and worker 3
                    // gets from 3, to 2. Having nothing to fetch counts as success.
                    if (from > to) {
                        results[std::size_t(w)] = 1;
                        continue;
                    }
                    threads.emplace_back([this, from, to, w, &results] {
                        results[std::size_t(w)] = fetch(task.local_file, from, to, true) ? 1 : 0;
                    });
                }
                for (auto& t : threads)
                    t.join();
                ok = std::all_of(results.begin(), results.end(), [](char r) { return r == 1; });
            } else {
                ok = fetch(task.local_file, 0, p.total - 1, false);
            }
            // Every byte of the announced length, or no success.
            if (p.total >= 0)
                ok = ok && done.load() == p.total
                     && std::filesystem::file_size(task.local_file, ec) == std::uintmax_t(p.total);
        }
    }
    // Stored before finished, so a caller that sees finished() true reads the final result.
    success = ok && !abort;
    finished = true;
    notify(TRANSFER_ENDED, 0);
}

Downloader::Downloader()
    : m_impl(std::make_shared<Impl>())
{
}

Downloader::~Downloader()
{
    destroy();
}

// Takes one task in the object's lifetime: destroy() clears hasTask, but destroyed goes on
// refusing. Starting the thread under the lock means destroy() finds either no task or a runner to
// wait for.
bool Downloader::addTask(const TransferTask& task)
{
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->hasTask || m_impl->destroyed)
        return false;
    m_impl->hasTask = true;
    m_impl->task = task;
    m_impl->runner = std::thread([impl = m_impl] { impl->run(); });
    return true;
}

bool Downloader::hasTask() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->hasTask;
}

std::int64_t Downloader::bytesDone() const
{
    return m_impl->done.load();
}

bool Downloader::finished() const
{
    return m_impl->finished.load();
}

bool Downloader::succeeded() const
{
    return m_impl->success.load();
}

bool Downloader::isDestroyed() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->destroyed;
}

// Raises abort, which the callbacks notice, then waits for the runner. The thread is moved out
// under the lock but joined outside it, because a notification may call hasTask() or
// isDestroyed(), which take the same mutex. A second call returns at once.
void Downloader::destroy()
{
    std::thread runner;
    {
        std::lock_guard lock(m_impl->mutex);
        if (m_impl->destroyed)
            return;
        m_impl->destroyed = true;
        m_impl->hasTask = false;
        m_impl->abort = true;
        runner = std::move(m_impl->runner);
    }
    if (!runner.joinable())
        return;
    // Called from the facility's own notification (the install ends the
    // program from there): that thread cannot wait for itself.
    if (runner.get_id() == std::this_thread::get_id())
        runner.detach();
    else
        runner.join();
}
