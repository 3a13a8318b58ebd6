// The transfer facility on libcurl: one probe, then one stream or several
// ranged segments written into place, each on a thread of its own.

#include "transfer/transfer.h"

#include "config/contentrange.h"
#include "system/files.h"
#include "transfer/curlglobal.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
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

// How one request ended.
enum class Fetched
{
    Ok,
    Failed,
    RangeRefused, // the server did not answer the range it was asked: try one stream
};

} // namespace

// One segment's range and how far it got: the next byte it needs.
struct Part
{
    std::int64_t from = 0;
    std::int64_t to = 0; // the last byte
    std::int64_t reached = 0;
};

struct Downloader::Impl
{
    std::mutex mutex;
    bool hasTask = false;
    bool destroyed = false;
    TransferTask task;
    std::int64_t exactSize = -1; // the file must be this long; -1: as announced
    std::atomic<std::int64_t> done{0};
    std::atomic<bool> abort{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> success{false};
    std::thread runner;
    // What a failed task's segments held, for the next task of the same
    // address, file and size (keptFor); empty once a task succeeded or its
    // result was rejected.
    std::vector<Part> kept;
    std::string keptFor;

    void run();
    Probe probe(const std::string& address);
    // A ranged request for bytes from..to, or (ranged false) the whole file,
    // whose length must be total when total is known. onLength hears the
    // length a whole-file answer announces, before its first byte is kept.
    // reached, if given, receives the offset up to which bytes are in the
    // file (from, when none are sure to be).
    Fetched fetch(const std::string& address, const std::string& path, std::int64_t from,
                  std::int64_t to, bool ranged, std::int64_t total,
                  const std::function<void(std::int64_t)>& onLength = {},
                  std::int64_t* reached = nullptr);
    // The parts from where they are, each on a thread of its own.
    Fetched segmented(const std::string& address, std::int64_t total, std::vector<Part>& parts);
    // Waits seconds, or less when the task is aborted.
    void pause(int seconds) const;
    void configure(CURL* curl, const std::string& address) const;
};

namespace {

struct Segment
{
    Downloader::Impl* impl = nullptr;
    std::FILE* file = nullptr; // this segment's own stream, at offset
    std::int64_t offset = 0;   // where the next byte goes
    std::int64_t end = -1;     // one past the last byte wanted; -1: to the end
    std::int64_t from = 0;
    std::int64_t total = -1; // the whole file's length, when known
    bool ranged = false;
    Clock::time_point lastByte = Clock::now();
    std::chrono::milliseconds stall{};
    bool overflow = false;
    bool refused = false; // the answer is not the range asked for
    bool checked = false; // the answer's head was checked at the first byte
    // What the answer's head said (the last answer's, after redirects).
    long status = 0;
    std::string contentRange;
    std::int64_t contentLength = -1;
    const std::function<void(std::int64_t)>* onLength = nullptr;
};

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string headerValue(const std::string& line)
{
    std::string v = line.substr(line.find(':') + 1);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
        v.erase(v.begin());
    while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' '))
        v.pop_back();
    return v;
}

// Whether the Content-Range names exactly the range asked for (a total of
// "*" is accepted only where the total is not known).
bool rangeMatches(const std::string& value, std::int64_t from, std::int64_t to, std::int64_t total)
{
    const std::optional<ContentRange> r = parseContentRange(value);
    return r && r->first == from && r->last == to && (total < 0 || r->total == total);
}

// Checks the head of an answer at its first byte: a ranged request wants a
// 206 for exactly its range; a whole-file request any success.
bool headAcceptable(Segment& s)
{
    s.checked = true;
    if (s.ranged) {
        if (s.status != 206 || !rangeMatches(s.contentRange, s.from, s.end - 1, s.total)) {
            s.refused = true;
            return false;
        }
        return true;
    }
    if (s.status < 200 || s.status >= 300)
        return false;
    if (s.total >= 0 && s.contentLength >= 0 && s.contentLength != s.total)
        return false; // not the file the probe announced
    if (s.onLength && *s.onLength)
        (*s.onLength)(s.contentLength);
    return true;
}

// libcurl's callbacks for one segment; user is its Segment.

// One line of an answer's head.
size_t onSegmentHeader(char* data, size_t size, size_t count, void* user)
{
    auto* s = static_cast<Segment*>(user);
    const std::string line(data, size * count);
    const std::string lower = lowered(line);
    if (lower.rfind("http/", 0) == 0) {
        // A new answer (after a redirect): its own head.
        s->status = std::atol(lower.c_str() + lower.find(' ') + 1);
        s->contentRange.clear();
        s->contentLength = -1;
    } else if (lower.rfind("content-range:", 0) == 0) {
        s->contentRange = headerValue(line);
    } else if (lower.rfind("content-length:", 0) == 0) {
        s->contentLength = std::atoll(headerValue(line).c_str());
    }
    return size * count;
}

// Bytes of the body, written in place; anything but all of them ends the
// transfer.
size_t onSegmentBody(char* data, size_t size, size_t count, void* user)
{
    auto* s = static_cast<Segment*>(user);
    const auto n = std::int64_t(size * count);
    if (s->impl->abort)
        return 0;
    if (!s->checked && !headAcceptable(*s))
        return 0;
    if (s->end >= 0 && s->offset + n > s->end) {
        s->overflow = true; // more than asked for, or than announced
        return 0;
    }
    if (std::fwrite(data, 1, size_t(n), s->file) != size_t(n))
        return 0;
    s->offset += n;
    s->impl->done += n;
    s->lastByte = Clock::now();
    return size_t(n);
}

// The receive time-out: no byte for that long ends the transfer, as does
// the facility's abort.
int onSegmentProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* s = static_cast<Segment*>(user);
    return s->impl->abort || Clock::now() - s->lastByte > s->stall ? 1 : 0;
}

} // namespace

void Downloader::Impl::configure(CURL* curl, const std::string& address) const
{
    curlApi().easy_setopt(curl, CURLOPT_URL, address.c_str());
    if (task.proxy)
        curlApi().easy_setopt(curl, CURLOPT_PROXY, task.proxy->c_str());
    if (!task.proxy || !task.proxy->empty())
        setProxyLogin(curl, task.proxyUser, task.proxyPassword);
    curlApi().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curlApi().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
    curlApi().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curlApi().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curlApi().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                          long(std::max(1, task.connect_timeout_ms)));
    // libcurl's largest receive buffer, whatever block size the task names:
    // under Wine every receive costs round trips to the wineserver, and the
    // update's 10 KiB blocks made that the transfer's limit. Bytes still
    // reach the file, the progress and the stall check as they arrive.
    curlApi().easy_setopt(curl, CURLOPT_BUFFERSIZE, long(CURL_MAX_READ_SIZE));
    if (address.rfind("ftp", 0) == 0) {
        curlApi().easy_setopt(curl, CURLOPT_USERNAME, task.user.c_str());
        curlApi().easy_setopt(curl, CURLOPT_PASSWORD, task.password.c_str());
    }
}

Probe Downloader::Impl::probe(const std::string& address)
{
    Probe result;
    if (!loadCurl())
        return result;
    CURL* curl = curlApi().easy_init();
    if (!curl)
        return result;
    configure(curl, address);
    curlApi().easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curlApi().easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                          long(std::max(1, task.connect_timeout_ms + task.receive_timeout_ms)));
    std::string acceptRanges;
    curlApi().easy_setopt(curl, CURLOPT_HEADERFUNCTION,
                       +[](char* data, size_t size, size_t count, void* user) -> size_t {
                           const std::string lower = lowered(std::string(data, size * count));
                           if (lower.rfind("accept-ranges:", 0) == 0)
                               *static_cast<std::string*>(user) = lower;
                           return size * count;
                       });
    curlApi().easy_setopt(curl, CURLOPT_HEADERDATA, &acceptRanges);
    // destroy() does not wait for a server that never answers.
    curlApi().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curlApi().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION,
                       +[](void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
                           return static_cast<Downloader::Impl*>(user)->abort ? 1 : 0;
                       });
    curlApi().easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    if (curlApi().easy_perform(curl) == CURLE_OK) {
        long status = 0;
        curlApi().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_off_t length = -1;
        curlApi().easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        result.ok = status >= 200 && status < 300;
        result.total = result.ok ? length : -1;
        result.ranges = acceptRanges.find("bytes") != std::string::npos;
    }
    curlApi().easy_cleanup(curl);
    return result;
}

Fetched Downloader::Impl::fetch(const std::string& address, const std::string& path,
                                std::int64_t from, std::int64_t to, bool ranged,
                                std::int64_t total,
                                const std::function<void(std::int64_t)>& onLength,
                                std::int64_t* reached)
{
    if (reached)
        *reached = from;
    // Each segment writes through a stream of its own, placed once at its
    // offset and buffered: no lock, no seek and no system call per block.
    std::FILE* file = openFileUtf8(path, "r+b");
    if (!file)
        return Fetched::Failed;
    std::vector<char> buffer(std::size_t(1) << 20);
    std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
    CURL* curl = curlApi().easy_init();
    if (!curl || !seekFile(file, from)) {
        if (curl)
            curlApi().easy_cleanup(curl);
        std::fclose(file);
        return Fetched::Failed;
    }
    configure(curl, address);
    Segment seg;
    seg.impl = this;
    seg.file = file;
    seg.offset = from;
    seg.end = ranged ? to + 1 : total;
    seg.from = from;
    seg.total = total;
    seg.ranged = ranged;
    seg.onLength = &onLength;
    seg.stall = std::chrono::milliseconds(std::max(1, task.receive_timeout_ms));
    std::string range;
    if (ranged) {
        range = std::to_string(from) + "-" + std::to_string(to);
        curlApi().easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    }
    curlApi().easy_setopt(curl, CURLOPT_HEADERFUNCTION, &onSegmentHeader);
    curlApi().easy_setopt(curl, CURLOPT_HEADERDATA, &seg);
    curlApi().easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onSegmentBody);
    curlApi().easy_setopt(curl, CURLOPT_WRITEDATA, &seg);
    curlApi().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curlApi().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onSegmentProgress);
    curlApi().easy_setopt(curl, CURLOPT_XFERINFODATA, &seg);
    seg.lastByte = Clock::now();
    const CURLcode rc = curlApi().easy_perform(curl);
    curlApi().easy_cleanup(curl);
    const bool written = std::fclose(file) == 0;
    if (written && reached)
        *reached = seg.offset;
    else if (!written)
        done -= seg.offset - from; // not sure to be in the file: asked for again
    if (seg.refused)
        return Fetched::RangeRefused;
    if (ranged && !seg.checked && rc == CURLE_OK && seg.status != 206)
        return Fetched::RangeRefused; // an empty answer that is no 206
    if (rc != CURLE_OK || seg.overflow || !written || !seg.checked)
        return Fetched::Failed;
    if (ranged)
        return seg.offset == to + 1 ? Fetched::Ok : Fetched::Failed; // exactly the asked range
    return total < 0 || seg.offset == total ? Fetched::Ok : Fetched::Failed;
}

void Downloader::Impl::pause(int seconds) const
{
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    while (!abort && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

Fetched Downloader::Impl::segmented(const std::string& address, std::int64_t total,
                                    std::vector<Part>& parts)
{
    std::vector<std::thread> threads;
    std::vector<Fetched> results(parts.size(), Fetched::Ok);
    for (std::size_t w = 0; w < parts.size(); ++w) {
        threads.emplace_back([this, w, &results, &parts, &address, total] {
            Part& part = parts[w];
            // A try that brought bytes is worth another at once; one that
            // brought none waits 1, 2, then 4 s, and after that the segment
            // gives up on this source.
            int fruitless = 0;
            while (part.reached <= part.to && !abort) {
                std::int64_t reached = part.reached;
                const Fetched r = fetch(address, task.local_file, part.reached, part.to, true,
                                        total, {}, &reached);
                const bool progress = reached > part.reached;
                part.reached = reached;
                if (r == Fetched::Ok)
                    break;
                if (r == Fetched::RangeRefused && part.reached == part.from) {
                    results[w] = r; // no ranges here after all
                    return;
                }
                fruitless = progress ? 0 : fruitless + 1;
                if (fruitless > Downloader::SEGMENT_RETRIES) {
                    results[w] = Fetched::Failed;
                    return;
                }
                if (fruitless > 0)
                    pause(1 << (fruitless - 1));
            }
            if (part.reached <= part.to)
                results[w] = Fetched::Failed; // aborted
        });
    }
    for (auto& t : threads)
        t.join();
    const auto any = [&](Fetched wanted) {
        return std::any_of(results.begin(), results.end(), [=](Fetched r) { return r == wanted; });
    };
    return any(Fetched::RangeRefused) ? Fetched::RangeRefused
        : any(Fetched::Failed)        ? Fetched::Failed
                                      : Fetched::Ok;
}

void Downloader::Impl::run()
{
    const auto notify = [this](std::int32_t kind, std::int32_t value3) {
        if (task.notify)
            task.notify(kind, 0, 0, value3, 0);
    };
    // The started notification carries the total size, unknown (-1) as 0.
    const auto notifyStarted = [&](std::int64_t total) {
        notify(TRANSFER_STARTED, std::int32_t(std::clamp<std::int64_t>(total, 0, INT32_MAX)));
    };
    const auto emptyFile = [this] {
        std::FILE* file = openFileUtf8(task.local_file, "wb");
        return file && std::fclose(file) == 0;
    };

    // What the last failed task held is continued only for the same file:
    // a leftover of anything else would otherwise be installed.
    std::error_code ec;
    const std::string key =
        task.address + '\n' + task.local_file + '\n' + std::to_string(exactSize);
    std::vector<Part> parts;
    if (exactSize >= 0 && keptFor == key && !kept.empty()
        && std::filesystem::exists(filePathOfUtf8(task.local_file), ec))
        parts = std::move(kept);
    else
        std::filesystem::remove(filePathOfUtf8(task.local_file), ec);
    kept.clear();
    keptFor.clear();
    const auto held = [&parts] {
        std::int64_t n = 0;
        for (const Part& part : parts)
            n += part.reached - part.from;
        return n;
    };
    done = held();

    bool ok = false;
    bool started = false;
    std::vector<std::string> sources{task.address};
    sources.insert(sources.end(), task.mirrors.begin(), task.mirrors.end());
    for (std::size_t source = 0; source < sources.size() && !ok && !abort; ++source) {
        const std::string& address = sources[source];
        // A server that refuses HEAD may still serve the file: the probe's
        // failure only means nothing is known beforehand.
        Probe p = probe(address);
        // Told the size beforehand: an announcement of another is not the
        // file (more bytes are refused before the first is kept), and
        // without one the told size is the limit.
        const bool told = exactSize >= 0;
        if (told && p.ok && p.total >= 0 && p.total != exactSize)
            continue; // not the file: the next source
        if (told && p.ok && p.total < 0)
            p.total = exactSize;
        if (abort)
            break;
        const std::int64_t total = p.ok ? p.total : exactSize;
        if (p.ok && !started) {
            notifyStarted(p.total);
            started = true;
        }
        bool oneStream = true;
        if (p.ok && task.worker_count > 1 && p.ranges && p.total > 0) {
            std::int64_t span = 0;
            for (const Part& part : parts)
                span = std::max(span, part.to + 1);
            if (parts.empty() || span != p.total) {
                // Made empty here; the segments write into it through
                // their own streams.
                parts.clear();
                const int workers = std::max(1, task.worker_count);
                const std::int64_t size = (p.total + workers - 1) / workers;
                for (std::int64_t from = 0; from < p.total; from += size)
                    parts.push_back({from, std::min(p.total, from + size) - 1, from});
                done = 0;
                if (!emptyFile())
                    break;
            }
            const Fetched result = segmented(address, p.total, parts);
            ok = result == Fetched::Ok;
            // Ranges not honoured after all: one stream from the start.
            oneStream = result == Fetched::RangeRefused;
        }
        if (oneStream && !abort) {
            // One stream writes the file from its first byte.
            parts.clear();
            done = 0;
            if (!emptyFile())
                break;
            const std::function<void(std::int64_t)> onLength = [&](std::int64_t length) {
                if (!started) { // the length is first known now
                    notifyStarted(length);
                    started = true;
                }
            };
            ok = fetch(address, task.local_file, 0, total - 1, false, total, onLength)
                == Fetched::Ok;
        }
        // Every byte of the announced (or told) length, or no success.
        if (total >= 0)
            ok = ok && done.load() == total
                 && std::filesystem::file_size(filePathOfUtf8(task.local_file), ec)
                        == std::uintmax_t(total);
    }
    if (!ok && held() > 0) {
        kept = std::move(parts);
        keptFor = key;
    }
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

bool Downloader::addTask(const TransferTask& task, std::int64_t exactSize)
{
    // A task that ended in failure no longer holds the object: its thread
    // is let finish (outside the lock), and the new task starts afresh.
    std::thread failed;
    {
        std::lock_guard lock(m_impl->mutex);
        if (m_impl->destroyed)
            return false;
        if (m_impl->hasTask) {
            if (!m_impl->finished || m_impl->success)
                return false;
            failed = std::move(m_impl->runner);
            m_impl->hasTask = false;
        }
    }
    if (failed.joinable()) {
        if (failed.get_id() == std::this_thread::get_id())
            failed.detach();
        else
            failed.join();
    }
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->hasTask || m_impl->destroyed)
        return false;
    m_impl->done = 0;
    m_impl->abort = false;
    m_impl->finished = false;
    m_impl->success = false;
    m_impl->hasTask = true;
    m_impl->task = task;
    m_impl->exactSize = exactSize;
    m_impl->runner = std::thread([impl = m_impl] { impl->run(); });
    return true;
}

void Downloader::rejectResult()
{
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->finished) {
        m_impl->success = false;
        // Nothing of it is continued: the next task starts from nothing.
        m_impl->kept.clear();
        m_impl->keptFor.clear();
    }
}

bool Downloader::holdsPartial() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->finished && !m_impl->kept.empty();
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
