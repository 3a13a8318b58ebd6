// fetchText over WinINet.

#include "transfer/fetchtext.h"

#include "config/siteaddresses.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr DWORD ReadBlock = 2048;
constexpr const char* UserAgent = "rada.viz";
// Always from the server: no cache on the way may answer instead.
constexpr const char* NoCache = "Cache-Control: no-cache\r\nPragma: no-cache\r\n";

} // namespace

std::string fetchText(std::string address, const FetchTimeouts& timeouts, EventPump pumpEvents)
{
    std::replace(address.begin(), address.end(), '\\', '/');
    if (!isWebAddress(address))
        return {}; // WinINet would also open ftp addresses and local files

    const HINTERNET session =
        InternetOpenA(UserAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!session)
        return {};
    // The stack's own limits are very long; these are ours.
    // A whole-fetch limit also bounds every single wait.
    const auto started = std::chrono::steady_clock::now();
    const auto bounded = [&timeouts](std::chrono::milliseconds wait) {
        return DWORD(timeouts.total.count() > 0 ? std::min(wait, timeouts.total).count()
                                                : wait.count());
    };
    DWORD connect = bounded(timeouts.connect);
    DWORD stall = bounded(timeouts.stall);
    InternetSetOptionA(session, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
    InternetSetOptionA(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &stall, sizeof stall);

    std::string body;
    if (const HINTERNET request =
            InternetOpenUrlA(session, address.c_str(), NoCache, DWORD(-1),
                             INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0)) {
        char block[ReadBlock];
        for (;;) {
            if ((timeouts.abort && timeouts.abort->load())
                || (timeouts.total.count() > 0
                    && std::chrono::steady_clock::now() - started > timeouts.total)) {
                body.clear(); // cut short: no text
                break;
            }
            // A read waits until its whole block has come, which a trickling
            // server can stretch without end; ask what is there and read
            // only that, so the limits above are looked at after every piece.
            DWORD available = 0;
            if (!InternetQueryDataAvailable(request, &available, 0, 0))
                break; // broken off: what arrived is the result
            DWORD read = 0;
            if (available > 0)
                InternetReadFile(request, block, std::min(available, ReadBlock), &read);
            if (timeouts.maxBytes && body.size() + read > timeouts.maxBytes) {
                body.clear(); // longer than the caller takes: a failure
                break;
            }
            body.append(block, read);
            if (pumpEvents)
                pumpEvents();
            if (read == 0)
                break;
        }
        InternetCloseHandle(request);
    }
    InternetCloseHandle(session);

    if (const auto zero = body.find('\0'); zero != std::string::npos)
        body.resize(zero);
    return body;
}
