#include "demoserver.h"

#include "catalogue/catalogue.h"
#include "catalogue/cataloguefeed.h"
#include "update/transportcipher.h"

#include <httplib.h>
#include <sodium.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string_view>

namespace {

// Title and body go in unchanged, so callers pass text from a request or the catalogue through
// escapeHtml() first; body may hold markup.
std::string htmlPage(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title
           + "</title></head><body>" + body + "</body></html>\n";
}

// Works byte by byte: the four replaced characters are ASCII, so multi-byte UTF-8 passes through
// whole. The apostrophe is left alone, so the result suits element text and double-quoted
// attributes only.
std::string escapeHtml(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

std::string DemoPayload(const std::string& path)
{
    std::uint64_t h = 1469598103934665603ULL; // FNV-1a
    for (unsigned char c : path)
        h = (h ^ c) * 1099511628211ULL;
    // The remainder is 0 to 49,151, so the size lies between 16,384 and 65,535 bytes and the
    // payload is never empty; addFeedFiles() relies on that when it alters a byte.
    const std::size_t size = 16 * 1024 + std::size_t(h % (48 * 1024));
    std::string body(size, '\0');
    // The shift-and-xor generator below would stay at zero for good if it started there; setting
    // the lowest bit rules that out.
    std::uint64_t x = h | 1;
    for (char& c : body) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = char(x & 0xFF);
    }
    return body;
}

std::string DemoTune(const std::string& hash)
{
    // Eight notes of a pentatonic scale picked by the hash: a short,
    // different tune per song. Mono, 22,050 Hz, 16 bits, 2.4 s.
    constexpr int Rate = 22050;
    // Multiplying before dividing keeps this exact in integers: 22,050 * 3 / 10 = 6,615 frames a
    // note. Eight notes make 52,920 frames, or 105,840 bytes of samples.
    constexpr int NoteFrames = Rate * 3 / 10;
    constexpr double Scale[] = {261.63, 293.66, 329.63, 392.00, 440.00, 523.25, 587.33, 659.25};
    std::string pcm;
    for (int note = 0; note < 8; ++note) {
        // A hash shorter than eight characters is padded with '0', so an empty one still gives a
        // full-length tune, of one repeated note.
        const char c = note < int(hash.size()) ? hash[std::size_t(note)] : '0';
        // The index stays within 0 to 7 even where char is signed and c is negative, because the
        // conversion to an unsigned type comes before the remainder. 'a' is 97, and 97 % 8 = 1
        // picks 293.66 Hz.
        const double freq = Scale[std::size_t(c) % 8];
        for (int i = 0; i < NoteFrames; ++i) {
            const double t = double(i) / Rate;
            // Each note rises over its first 10 ms and falls over its last 50 ms, so it starts and
            // ends near silence and notes join without a click. At t = 0.005 and at t = 0.275 the
            // factor is 0.5.
            const double fade = std::min(1.0, std::min(t / 0.01, (0.3 - t) / 0.05));
            const auto v = std::int16_t(std::lround(9000.0 * fade * std::sin(2 * std::numbers::pi * freq * t)));
            // WAV samples are little-endian: low byte first, whatever the byte order of the
            // machine.
            pcm.push_back(char(v & 0xFF));
            pcm.push_back(char((v >> 8) & 0xFF));
        }
    }
    const auto le32 = [](std::uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    const auto le16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // The RIFF size counts everything after its own field: 4 bytes for "WAVE", 24 for the format
    // chunk and 8 for the data chunk's header make 36, plus the samples, here 105,876. The format
    // fields are PCM (1), one channel, the rate, bytes per second (44,100), bytes per frame (2)
    // and bits per sample; a change to the sample format must change them together.
    return "RIFF" + le32(std::uint32_t(36 + pcm.size())) + "WAVEfmt " + le32(16) + le16(1)
           + le16(1) + le32(Rate) + le32(Rate * 2) + le16(2) + le16(16) + "data"
           + le32(std::uint32_t(pcm.size())) + pcm;
}

DemoServer::DemoServer()
    : m_server(std::make_unique<httplib::Server>())
{
    // Address reuse only: the library's default also sets SO_REUSEPORT, which
    // lets a second server bind a port already in use and share its requests.
    // (On Windows SO_REUSEADDR itself would allow that; the exclusive use is
    // what keeps the port ours there.)
    m_server->set_socket_options([](socket_t sock) {
        int yes = 1;
#ifdef _WIN32
        const int option = SO_EXCLUSIVEADDRUSE;
#else
        const int option = SO_REUSEADDR;
#endif
        setsockopt(sock, SOL_SOCKET, option, reinterpret_cast<const char*>(&yes), sizeof(yes));
    });
    // The library tries routes in the order they were registered, so these fixed ones win over a
    // later add function's route for the same path.
    installRoutes();
}

// The thread must be joined before the members go: destroying a joinable std::thread ends the
// process, and running handlers still use this object.
DemoServer::~DemoServer()
{
    stop();
}

bool DemoServer::start(int port)
{
    // A second call while running succeeds and changes nothing, whatever port it asks for.
    if (m_thread.joinable())
        return true;
    if (port == 0) {
        // With port 0 the system picks the port and the library returns its number, or a negative
        // one on failure. Binding here, not on the thread, lets start() report the failure and
        // makes the port known before it returns.
        m_port = m_server->bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            return false;
    } else {
        if (!m_server->bind_to_port("127.0.0.1", port))
            return false;
        m_port = port;
    }
    // The socket already listens: connections queue until the loop accepts them.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() only takes effect once the accept loop runs; wait for it so that
    // a stop right after the start cannot be lost.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void DemoServer::stop()
{
    *m_stopping = true;
    // The flag is set first so that handlers in a timed wait notice it within about 20 ms; only
    // then is the accept loop stopped and joined, as the join waits for requests in progress.
    // After the join the thread is no longer joinable, so a repeated call, such as the
    // destructor's, does nothing here.
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

// Holds a usable address only after start() has returned true; before that the port is 0.
std::string DemoServer::baseAddress() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

// Runs on the server's threads, possibly several at once. The lock covers only the list and is
// released before the log callback, so a callback may call requests() without deadlock. m_log
// itself is read without the lock: set it before start(), and make it fit for concurrent calls.
void DemoServer::record(const RecordedRequest& r)
{
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(r);
    }
    // Wakes all waiters, not one: each may wait for a different path, and a single wake-up could
    // go to one this request does not concern.
    m_arrived.notify_all();
    if (m_log)
        m_log(r);
}

// Returns a copy made under the lock, so the caller can walk it while new requests arrive.
std::vector<RecordedRequest> DemoServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void DemoServer::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

// The condition is tested before any waiting, so a request already in the list counts at once;
// call clearRequests() first to wait for a fresh one. Returns false on timeout. Recording comes
// before the answer, so true does not mean that the response has been sent.
bool DemoServer::waitForRequest(const std::string& path, std::chrono::milliseconds timeout)
{
    // The wait gives this lock up while it sleeps; otherwise record() could never add the request
    // waited for.
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, timeout, [&] {
        for (const auto& r : m_requests)
            if (r.path == path)
                return true;
        return false;
    });
}

std::string DemoServer::routePattern(const std::string& path)
{
    // Routes are regular expressions; an exact path must not be read as one.
    std::string pattern;
    // A backslash goes before each character with a meaning in regular expressions:
    // "/feed/CheckedTool.zip" becomes "/feed/CheckedTool\.zip", whose dot no longer matches any
    // other character.
    for (char c : path) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

void DemoServer::addPage(const std::string& path, std::string body, std::string contentType,
                         int status)
{
    m_server->Get(routePattern(path),
                  [body = std::move(body), contentType = std::move(contentType),
                   status](const httplib::Request&, httplib::Response& res) {
                      res.status = status;
                      res.set_content(body, contentType);
                  });
}

// savedName is put between the header's quotes as it stands, so it must not contain a quote or a
// line break itself.
void DemoServer::addFile(const std::string& path, std::string body, const std::string& savedName)
{
    m_server->Get(routePattern(path), [body = std::move(body), savedName](
                                          const httplib::Request&, httplib::Response& res) {
        if (!savedName.empty())
            res.set_header("Content-Disposition", "attachment; filename=\"" + savedName + "\"");
        res.set_content(body, "application/octet-stream");
    });
}

void DemoServer::addTruncatedFile(const std::string& path, std::string body, std::size_t sent)
{
    m_server->Get(routePattern(path), [body = std::move(body), sent](const httplib::Request&,
                                                                      httplib::Response& res) {
        // The library announces body.size() and calls the provider again until that many bytes
        // have gone out. With a body of 1,000 bytes and sent = 300, the first call writes 300 and
        // the second, at offset 300, returns false, leaving the client 700 short. sent must not
        // exceed the body's size, as the write reads straight from its data; if equal, the
        // transfer completes.
        res.set_content_provider(
            body.size(), "application/octet-stream",
            [body, sent](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset >= sent)
                    return false; // drop the connection
                sink.write(body.data() + offset, sent - offset);
                return true;
            });
    });
}

void DemoServer::addVideoSiteHome(const std::string& name)
{
    // The "/" handler reads this on the server's threads without a lock, which is why it must be
    // set before start().
    m_siteName = name;
}

void DemoServer::addUpdateService(const UpdateServiceOptions& o)
{
    m_server->Get(routePattern("/" + o.appPath + "/jc.asp"),
                  [o](const httplib::Request& req, httplib::Response& res) {
                      // Both query values must match; a missing one reads as empty. The notes are
                      // enciphered afresh for each request, with the key from the options.
                      if (req.get_param_value("yanzheng") != "gengxin"
                          || req.get_param_value("s") != o.softwareId) {
                          res.status = 404;
                          res.set_content("unknown software", "text/plain");
                          return;
                      }
                      res.set_content(encodeTransportText(o.notesGbk, o.transportKey),
                                      "text/plain");
                  });
    // With a trickle the text goes out one byte per provider call, each after its own wait: 300
    // bytes at 100 ms take at least 30 s. The full length is still announced, so the client sees a
    // slow transfer and not a short one.
    if (!o.releaseText.empty() && o.releaseTrickle.count() > 0) {
        m_server->Get(routePattern(o.buildPath + ".release"),
                      [text = o.releaseText, every = o.releaseTrickle,
                       stopping = m_stopping](const httplib::Request&, httplib::Response& res) {
                          res.set_content_provider(
                              text.size(), "text/plain",
                              [text, every, stopping](size_t offset, size_t, httplib::DataSink& sink) {
                                  const auto until = std::chrono::steady_clock::now() + every;
                                  while (!*stopping && std::chrono::steady_clock::now() < until)
                                      std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                  // When the server is stopping this returns false without
                                  // writing, which ends the response instead of trickling out the
                                  // rest.
                                  return !*stopping && sink.write(text.data() + offset, 1);
                              });
                      });
    } else if (!o.releaseText.empty()) {
        addPage(o.buildPath + ".release", o.releaseText, "text/plain");
    }
    if (!o.releaseSignature.empty())
        addPage(o.buildPath + ".release.sig", o.releaseSignature + "\n", "text/plain");

    // With no route registered the library itself answers 404 for the build, while the notes and
    // release routes above stay in place.
    if (!o.buildServed)
        return;
    auto stopping = m_stopping;
    // Shared, not copied: a request must not copy a build of hundreds of MB.
    auto shared = std::make_shared<const UpdateServiceOptions>(o);
    m_server->Get(routePattern(o.buildPath), [shared, stopping](const httplib::Request& req,
                                                                httplib::Response& res) {
        // The library also sends HEAD requests through Get routes, hence the check of the method:
        // a GET of the build is not delayed. The wait is cut into 20 ms sleeps so that stop() can
        // end it.
        if (req.method == "HEAD" && shared->headDelay.count() > 0) {
            const auto until = std::chrono::steady_clock::now() + shared->headDelay;
            while (!*stopping && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Sends [offset, offset + length) in blocks, at the rate asked for,
        // dropping the connection where asked.
        const auto send = [shared, stopping](size_t offset, size_t length, httplib::DataSink& sink) {
            const UpdateServiceOptions& opts = *shared;
            const size_t block = 16 * 1024;
            size_t sent = 0;
            // sent and start belong to one call, so the drop limit and the rate apply to each
            // response separately, not to the service as a whole.
            const auto start = std::chrono::steady_clock::now();
            while (sent < length && !*stopping) {
                // Tested between blocks only, so the limit is rounded up to whole blocks: with
                // dropAfter = 20,000, two blocks (32,768 bytes) go out before the drop. A response
                // that is complete by then is not dropped.
                if (opts.dropAfter && sent >= opts.dropAfter)
                    return false;
                const size_t n = std::min(block, length - sent);
                // The smaller of the two keeps a breakAt beyond the build from reading past its
                // data.
                const size_t end = opts.breakAt ? std::min(opts.breakAt, opts.build.size())
                                                : opts.build.size();
                // The comparison comes first because the sizes are unsigned and the subtraction
                // would wrap past the end. With a build of 100,000 bytes and breakAt = 20,000, the
                // blocks from offset 0 are 16,384 and 3,616 bytes, then nothing is available and
                // the connection drops.
                const size_t available =
                    offset + sent < end ? std::min(n, end - offset - sent) : 0;
                if (available == 0)
                    return false; // a wrong length or the break: nothing more to send
                if (!sink.write(opts.build.data() + offset + sent, available))
                    return false;
                sent += available;
                // Counted only after a successful write. The counter is shared by all connections
                // and with the caller, hence atomic.
                if (opts.bytesSent)
                    *opts.bytesSent += available;
                if (opts.rateLimit) {
                    // The due time comes from the total sent since the start, not from the last
                    // block, so late wake-ups do not add up. At 65,536 bytes a second the first
                    // block of 16,384 is due after 250 ms.
                    const auto due = start + std::chrono::microseconds(sent * 1000000 / opts.rateLimit);
                    std::this_thread::sleep_until(due);
                }
            }
            return true;
        };
        if (!shared->ranges) {
            // A chunked response carries no total length, so wrongLength has no effect here; the
            // drop, break and rate switches still work through send. After the whole build has
            // gone out the library calls again with offset equal to its size, and done() closes
            // the stream properly.
            res.set_chunked_content_provider("application/octet-stream",
                                             [shared, send](size_t offset, httplib::DataSink& sink) {
                                                 const UpdateServiceOptions& opts = *shared;
                                                 if (offset >= opts.build.size()) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 return send(offset, opts.build.size() - offset, sink);
                                             });
            return;
        }
        res.set_header("Accept-Ranges", "bytes");
        // The library works out ranges against this length and hands send the offset and length of
        // each. With wrongLength the last 4,096 bytes do not exist: send finds nothing available
        // there and drops the connection.
        const size_t announced = shared->build.size() + (shared->wrongLength ? 4096 : 0);
        res.set_content_provider(announced, "application/octet-stream", send);
    });
}

std::string DemoFeedText(const std::string& base)
{
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    return DemoFeedText(base, std::uint64_t(now), now + 30 * 86400);
}

std::string DemoFeedText(const std::string& base, std::uint64_t sequence,
                         std::int64_t expiresUnix)
{
    const auto entry = [&base](const char* slot, const char* caption, const std::string& path) {
        // Hash and size come from the unaltered payload, computed as addFeedFiles() computes it.
        // Both sides must use the same path constant, or a sound file would fail its check.
        const std::string body = DemoPayload(path);
        return FeedEntry{slot, caption, base + path, sha256HexOf(body),
                         std::int64_t(body.size()), {}};
    };
    FeedEntry mirrored = entry("谷歌浏览器81", "备用地址示例", DEMO_FEED_MIRRORED_PATH);
    // The working address must be copied to the mirrors before the next line overwrites it with
    // the dead one.
    mirrored.mirrors = {mirrored.address};
    mirrored.address = std::string(DEMO_FEED_DEAD_HOST) + DEMO_FEED_MIRRORED_PATH;
    const CatalogueFeed feed{sequence, expiresUnix,
                             {entry("谷歌浏览器79", "校验示例", DEMO_FEED_GOOD_PATH),
                              entry("谷歌浏览器80", "篡改示例", DEMO_FEED_ALTERED_PATH),
                              std::move(mirrored)}};
    return "# Kivo launcher catalogue feed (demo)\n" + formatCatalogueFeed(feed);
}

void DemoServer::addFeedFiles()
{
    addFile(DEMO_FEED_GOOD_PATH, DemoPayload(DEMO_FEED_GOOD_PATH));
    addFile(DEMO_FEED_MIRRORED_PATH, DemoPayload(DEMO_FEED_MIRRORED_PATH));
    // The same length, other bytes: what someone on the path slipped in.
    std::string altered = DemoPayload(DEMO_FEED_ALTERED_PATH);
    // XOR with a non-zero value is certain to change the byte. The size still matches the feed, so
    // only the hash gives the alteration away.
    altered[altered.size() / 2] ^= 0x5a;
    addFile(DEMO_FEED_ALTERED_PATH, std::move(altered));
}

void DemoServer::addFeed(const std::string& path, const std::string& text,
                         const std::string& signatureBase64)
{
    addPage(path, text, "text/plain; charset=utf-8");
    // Without a signature there is no ".sig" route, so a client asking for it gets a 404 and not
    // an empty file.
    if (!signatureBase64.empty())
        addPage(path + ".sig", signatureBase64 + "\n", "text/plain");
}

void DemoServer::addCatalogue()
{
    for (const CatalogueEntry& e : catalogueTable()) {
        if (e.host == CatalogueHost::None)
            continue;
        // Routes match the path without its query, so the query is cut off; with no '?' find()
        // returns npos and substr() keeps everything. The payload below is computed from this
        // shortened path, and a test comparing a saved copy must use the same one.
        const std::string path = e.path.substr(0, e.path.find('?'));
        if (e.action == CatalogueAction::OpenInBrowser) {
            // substr(1) takes off the leading slash for the title; it throws on an empty path, so
            // a share entry must have one.
            addPage(path, htmlPage("Kivo share " + escapeHtml(path.substr(1)),
                                   "<h1>" + escapeHtml(e.caption)
                                       + "</h1><p>Shared file of the demo services.</p>"));
            continue;
        }
        // The image store names the saved file through its query.
        const bool namedByQuery = e.path.find("?filename=") != std::string::npos;
        addFile(path, DemoPayload(path), namedByQuery ? catalogueFileName(e) : std::string());
    }
}

void DemoServer::addStallingPage(const std::string& path, std::string prefix,
                                 std::chrono::milliseconds stall, const std::string& contentType)
{
    m_server->Get(routePattern(path), [prefix = std::move(prefix), stall, contentType,
                                       stopping = m_stopping](const httplib::Request&,
                                                              httplib::Response& res) {
        res.set_chunked_content_provider(
            contentType, [prefix, stall, stopping](size_t offset, httplib::DataSink& sink) {
                // The offset tells the calls apart: 0 sends the prefix, and the next call, at the
                // prefix's length, stalls. The prefix must therefore not be empty, or the offset
                // would stay 0 and the stall would never be reached.
                if (offset == 0) {
                    sink.write(prefix.data(), prefix.size());
                    return true;
                }
                const auto until = std::chrono::steady_clock::now() + stall;
                while (!*stopping && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return false; // drop the connection
            });
    });
}

void DemoServer::installRoutes()
{
    // Runs before a route is chosen, so requests that end in a 404 are recorded too. Returning
    // Unhandled lets the normal routing go on.
    m_server->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        RecordedRequest r;
        r.method = req.method;
        r.path = req.path;
        r.target = req.target;
        // Multimaps keep repeated parameters and headers, each with its own value.
        r.params.insert(req.params.begin(), req.params.end());
        r.headers.insert(req.headers.begin(), req.headers.end());
        record(r);
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // The music site: the song page reads its fragment and plays the song's tune.
    m_server->Get("/song/", [](const httplib::Request&, httplib::Response& res) {
        // A browser does not send the fragment to the server, so the script passes the hash on as
        // a query of tune.wav, where the request list shows it. Changing only the fragment does
        // not reload the page, hence the hashchange listener. The empty catch covers browsers that
        // refuse to play sound unasked.
        res.set_content(
            htmlPage("Kivo music",
                     "<h1 id=\"title\">Kivo music</h1><audio id=\"player\" autoplay loop>"
                     "</audio><script>"
                     "const player = document.getElementById('player');"
                     "function playSong() {"
                     "  const hash = new URLSearchParams(location.hash.slice(1)).get('hash') || '';"
                     "  document.getElementById('title').textContent = 'Song ' + hash;"
                     "  player.src = '/song/tune.wav?hash=' + encodeURIComponent(hash);"
                     "  player.play().catch(() => {});"
                     "}"
                     "window.addEventListener('hashchange', playSong);"
                     "playSong();"
                     "</script>"),
            "text/html; charset=utf-8");
    });
    m_server->Get("/song/tune.wav", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(DemoTune(req.get_param_value("hash")), "audio/wav");
    });

    // The root: the video parsing service when asked with "url", else the
    // search engine's home page.
    m_server->Get("/", [this](const httplib::Request& req, httplib::Response& res) {
        // Tested first, so a video site's server shows its home page even when the request has a
        // "url" parameter.
        if (!m_siteName.empty()) {
            res.set_content(htmlPage("Kivo video site " + escapeHtml(m_siteName),
                                     "<h1>" + escapeHtml(m_siteName)
                                         + "</h1><p>A video site of the demo.</p>"),
                            "text/html; charset=utf-8");
            return;
        }
        if (req.has_param("url")) {
            res.set_content(htmlPage("Kivo parse service",
                                     "<h1>Parsing</h1><p id=\"address\">"
                                         + escapeHtml(req.get_param_value("url")) + "</p>"),
                            "text/html; charset=utf-8");
            return;
        }
        res.set_content(htmlPage("Kivo search", "<h1>Search</h1><form><input name=\"q\"></form>"),
                        "text/html; charset=utf-8");
    });

    // The about window's pages.
    m_server->Get("/site/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(htmlPage("Kivo launcher", "<h1>Kivo launcher</h1><p>Version 1.0.1</p>"),
                        "text/html; charset=utf-8");
    });
    m_server->Get("/contact/chat", [](const httplib::Request& req, httplib::Response& res) {
        // Only the presence of the three parameters counts; empty values pass as complete.
        const bool complete =
            req.has_param("sigt") && req.has_param("sigu") && req.has_param("tuin");
        res.set_content(htmlPage("Kivo contact", complete ? "<h1>Chat with the maker</h1>"
                                                          : "<h1>Incomplete contact link</h1>"),
                        "text/html; charset=utf-8");
    });
    m_server->Get("/design/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(htmlPage("Kivo design", "<h1>Design notes</h1>"),
                        "text/html; charset=utf-8");
    });

    // The tagline's forum thread.
    m_server->Get("/forum.php", [](const httplib::Request& req, httplib::Response& res) {
        // Escaped once here because it goes into both the title and the body; without the
        // parameter it is empty and the page is still served.
        const std::string tid = escapeHtml(req.get_param_value("tid"));
        res.set_content(htmlPage("Kivo forum, thread " + tid,
                                 "<h1>Kivo launcher</h1><p>Thread " + tid
                                     + " of the demo forum.</p>"),
                        "text/html; charset=utf-8");
    });
}
