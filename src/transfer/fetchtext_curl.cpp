// fetchText on libcurl, standing in for the Windows Internet functions.

#include "transfer/fetchtext.h"

#include "config/siteaddresses.h"

#include "transfer/curlglobal.h"

#include <curl/curl.h>

#include <algorithm>

namespace {

constexpr long ReadBlock = 2048;
constexpr const char* UserAgent = "rada.viz";

using Clock = std::chrono::steady_clock;

struct Sink
{
    std::string body;
    EventPump pump = nullptr;
    std::chrono::milliseconds stall{};
    Clock::time_point lastProgress = Clock::now();
    std::size_t maxBytes = 0;
    bool tooLong = false;
    Clock::time_point deadline = Clock::time_point::max();
    const std::atomic<bool>* abort = nullptr;
    bool cutShort = false; // past the deadline, or told to stop
};

size_t onBlock(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    if (sink->maxBytes && sink->body.size() + size * count > sink->maxBytes) {
        sink->tooLong = true;
        return 0; // ends the transfer
    }
    sink->body.append(data, size * count);
    sink->lastProgress = Clock::now();
    if (sink->pump)
        sink->pump();
    return size * count;
}

// curl's own low-speed limit averages over several seconds, so a response
// that stalls after a first burst runs on well past the limit. Measure the
// silence since the last byte instead.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* sink = static_cast<Sink*>(user);
    const auto now = Clock::now();
    if (now > sink->deadline || (sink->abort && sink->abort->load())) {
        sink->cutShort = true;
        return 1;
    }
    return now - sink->lastProgress > sink->stall ? 1 : 0;
}

} // namespace

std::string fetchText(std::string address, const FetchTimeouts& timeouts, EventPump pumpEvents)
{
    std::replace(address.begin(), address.end(), '\\', '/');
    if (!isWebAddress(address))
        return {};

    if (!loadCurl())
        return {};
    CURL* curl = curlApi().easy_init();
    if (!curl)
        return {};

    Sink sink;
    sink.pump = pumpEvents;
    sink.stall = timeouts.stall;
    sink.maxBytes = timeouts.maxBytes;
    sink.abort = timeouts.abort;
    if (timeouts.total.count() > 0)
        sink.deadline = Clock::now() + timeouts.total;
    curl_slist* headers = nullptr;
    // Always from the server: no cache on the way may answer instead.
    headers = curlApi().slist_append(headers, "Cache-Control: no-cache");
    headers = curlApi().slist_append(headers, "Pragma: no-cache");

    curlApi().easy_setopt(curl, CURLOPT_URL, address.c_str());
    if (timeouts.proxy)
        curlApi().easy_setopt(curl, CURLOPT_PROXY, timeouts.proxy->c_str());
    if (!timeouts.proxy || !timeouts.proxy->empty())
        setProxyLogin(curl, timeouts.proxyUser, timeouts.proxyPassword);
    curlApi().easy_setopt(curl, CURLOPT_USERAGENT, UserAgent);
    curlApi().easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curlApi().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curlApi().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curlApi().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curlApi().easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curlApi().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curlApi().easy_setopt(curl, CURLOPT_BUFFERSIZE, ReadBlock);
    curlApi().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeouts.connect.count()));
    // A transfer that moves no byte for the stall time is given up.
    curlApi().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curlApi().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curlApi().easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    curlApi().easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onBlock);
    curlApi().easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

    // The outcome is not examined: what arrived before a failure is the
    // result, and a failure before any byte leaves it empty.
    sink.lastProgress = Clock::now();
    curlApi().easy_perform(curl);
    if (timeouts.proxyRefused) {
        // A plain request's answer, or the answer to a tunnel's CONNECT.
        long status = 0;
        long connectStatus = 0;
        curlApi().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curlApi().easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
        *timeouts.proxyRefused = status == 407 || connectStatus == 407;
    }

    curlApi().slist_free_all(headers);
    curlApi().easy_cleanup(curl);

    if (sink.tooLong || sink.cutShort)
        return {};
    if (const auto zero = sink.body.find('\0'); zero != std::string::npos)
        sink.body.resize(zero);
    return sink.body;
}
