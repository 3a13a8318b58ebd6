#pragma once

// Loopback stand-ins for the web services the program talks to. The same
// server is the demo behind the run command and the HTTP fixture of the
// tests (port 0: any free port).

#include "update/updatelogic.h" // sha256HexOf

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

struct RecordedRequest
{
    std::string method;
    std::string path;   // decoded path, without the query
    std::string target; // the request target as sent
    std::multimap<std::string, std::string> params;
    std::multimap<std::string, std::string> headers;
};

// The demo content of a catalogue file: a few dozen KiB of bytes that
// depend only on the path, so a test can check a saved copy byte for byte.
std::string DemoPayload(const std::string& path);

// The demo catalogue feed for a server at base ("http://127.0.0.1:<port>"):
// three placeholder slots of page 2 filled with files of addFeedFiles(), each
// with a SHA-256: 谷歌浏览器79 matches what is served, 谷歌浏览器80 does not,
// and 谷歌浏览器81's address is a port where nothing listens while its
// mirror, on the server, serves the file.
// Its header has the given sequence and expiry; without them, the current
// time in seconds (each start newer than the last) and 30 days from now.
std::string DemoFeedText(const std::string& base);
std::string DemoFeedText(const std::string& base, std::uint64_t sequence,
                         std::int64_t expiresUnix);
inline constexpr const char* DEMO_FEED_GOOD_PATH = "/feed/CheckedTool.zip";
inline constexpr const char* DEMO_FEED_ALTERED_PATH = "/feed/AlteredTool.zip";
inline constexpr const char* DEMO_FEED_MIRRORED_PATH = "/feed/MirroredTool.zip";
// Where the mirrored slot's address points: a port nothing listens on.
inline constexpr const char* DEMO_FEED_DEAD_HOST = "http://127.0.0.1:1";


// A short tune of our own for a song page, different per hash (WAV).
std::string DemoTune(const std::string& hash);

// The update service and the new build it offers, with switches for the
// faults the update must survive.
struct UpdateServiceOptions
{
    std::string appPath = "kivo";
    std::string softwareId = "kivo-launcher";
    std::string notesGbk;     // the notes, in GBK bytes
    std::string transportKey; // the key they are enciphered with
    std::string buildPath = "/kivo/download/kivo-launcher.exe";
    std::string build;            // the new build's bytes
    std::string releaseText;      // served at buildPath + ".release"; empty: none
    std::string releaseSignature; // at buildPath + ".release.sig"; empty: none
    bool ranges = true;           // answer Range requests (else: one chunked stream)
    std::size_t rateLimit = 0;    // bytes per second and connection; 0: unlimited
    std::size_t dropAfter = 0;    // drop each connection after so many bytes; 0: never
    std::size_t breakAt = 0;      // never send the byte at this offset or any after; 0: none
    bool wrongLength = false;     // announce more bytes than are sent
    bool buildServed = true;      // false: the build's address answers 404 (a host without it)
    // Where set, every byte of the build this service sends is counted here.
    std::shared_ptr<std::atomic<std::uint64_t>> bytesSent;
    // The build's HEAD is answered only after this long (0: at once).
    std::chrono::milliseconds headDelay{0};
    // The release trickles: one byte each this long (0: sent at once).
    std::chrono::milliseconds releaseTrickle{0};
};

class DemoServer final
{
public:
    DemoServer();
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // Binds 127.0.0.1 only. Port 0 picks a free port. False when the port
    // cannot be bound.
    bool start(int port = 0);
    void stop();
    int port() const { return m_port; }
    std::string baseAddress() const; // "http://127.0.0.1:<port>"

    // Serves body at path (exact match) with the given content type and status.
    void addPage(const std::string& path, std::string body,
                 std::string contentType = "text/html; charset=utf-8", int status = 200);

    // Serves a file for download (application/octet-stream, Range requests
    // answered). A non-empty savedName is sent as the attachment's name.
    void addFile(const std::string& path, std::string body, const std::string& savedName = {});

    // Announces the full length of body but sends only its first sent bytes
    // and then drops the connection: a transfer broken part-way.
    void addTruncatedFile(const std::string& path, std::string body, std::size_t sent);

    // Makes "/" a video site's home page (a server of its own per site);
    // call before start().
    void addVideoSiteHome(const std::string& name);

    void addUpdateService(const UpdateServiceOptions& options);

    // Every download of the software catalogue and the share page.
    void addCatalogue();

    // The two files of the demo catalogue feed (DemoFeedText): one served
    // as the feed describes it, one altered on the way.
    void addFeedFiles();
    // A catalogue feed at path, and its signature at path + ".sig" unless
    // the signature is empty.
    void addFeed(const std::string& path, const std::string& text,
                 const std::string& signatureBase64);

    // Sends prefix, then nothing for stall, then drops the connection: a
    // server that hangs part-way through a response.
    void addStallingPage(const std::string& path, std::string prefix,
                         std::chrono::milliseconds stall,
                         const std::string& contentType = "text/plain");

    std::vector<RecordedRequest> requests() const;
    // Called with every request as it is recorded (on the server's threads).
    void setRequestLog(std::function<void(const RecordedRequest&)> log) { m_log = std::move(log); }
    void clearRequests();
    // Waits until a request whose decoded path is path has arrived.
    bool waitForRequest(const std::string& path, std::chrono::milliseconds timeout);

private:
    void installRoutes();
    void record(const RecordedRequest& r);

    static std::string routePattern(const std::string& path);

    std::unique_ptr<httplib::Server> m_server;
    std::shared_ptr<std::atomic<bool>> m_stopping = std::make_shared<std::atomic<bool>>(false);
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<RecordedRequest> m_requests;
    std::string m_siteName;
    std::function<void(const RecordedRequest&)> m_log;
};
