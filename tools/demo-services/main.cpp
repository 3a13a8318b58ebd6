// kivo-demo-services: the web services of the program, on 127.0.0.1 only,
// so that a fresh checkout runs end to end without any outside host.

#include "config/buildsettings.h"
#include "demoserver.h"
#include "system/codepage.h"
#include "update/updatelogic.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

int usage()
{
    std::fprintf(stderr, "usage: kivo-demo-services [--port N] [--log-requests]\n"
                         "Serves the program's demo web services on 127.0.0.1 until stopped.\n"
                         "--log-requests prints each request's method and target.\n");
    return 2;
}

std::string readFile(const std::string& path)
{
    // Whole blocks: the program it serves is large, and a character at a
    // time took seconds in a sanitised build.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    return std::move(data).str();
}

// The update service offers this build's own program as the "new build",
// with a release signed with the build folder's demo key, so the update runs
// end to end.
void addDemoUpdate(DemoServer& server, const char* self)
{
    const BuildSettings settings = BuildSettings::fromBuild();
    UpdateServiceOptions o;
    o.appPath = settings.update_app_path;
    o.softwareId = settings.software_id;
    o.transportKey = settings.default_transport_key;
    o.notesGbk = utf8ToGbk("1. 修复已知问题\r\n2. 提升稳定性\r\n3. 全新界面").value_or("");
    const std::string prefix = "http://127.0.0.1:" + std::to_string(demoServicesPort());
    if (settings.update_download_address.rfind(prefix, 0) == 0)
        o.buildPath = settings.update_download_address.substr(prefix.size());
#if defined(_WIN32)
    const char* programName = "kivo-launcher.exe";
#else
    const char* programName = "kivo-launcher";
#endif
    const std::string program = (std::filesystem::path(self).parent_path() / programName).string();
    o.build = readFile(program);
    const std::string keyFile = demoSigningKeyFile();
    if (!o.build.empty() && !keyFile.empty()) {
        // The same version as the running program: an equal version is
        // installed, so the run command updates end to end.
        const std::string key = readFile(keyFile);
        o.releaseText = releaseText(
            {settings.ProgramVersion, std::int64_t(o.build.size()), sha256HexOf(o.build), {}});
        if (auto sig = signFor(SignedRole::Release, o.releaseText, key.substr(0, key.find(' '))))
            o.releaseSignature = *sig;
    }
    server.addUpdateService(o);
}

// The catalogue feed, signed with the build folder's demo key like the
// update, filling two placeholders of page 2.
void addDemoFeed(DemoServer& server, int port)
{
    const BuildSettings settings = BuildSettings::fromBuild();
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    if (settings.CatalogueFeedAddress.rfind(base + "/", 0) != 0)
        return; // a real feed: nothing to stand in for
    const std::string keyFile = demoSigningKeyFile();
    if (keyFile.empty())
        return;
    const std::string key = readFile(keyFile);
    const std::string text = DemoFeedText(base);
    const auto signature =
        signFor(SignedRole::CatalogueFeed, text, key.substr(0, key.find(' ')));
    server.addFeedFiles();
    server.addFeed(settings.CatalogueFeedAddress.substr(base.size()), text,
                   signature.value_or(""));
}

} // namespace

int main(int argc, char* argv[])
{
    int port = demoServicesPort();
    bool logRequests = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (!end || *end != '\0' || value < 0 || value > 65535)
                return usage();
            port = int(value);
        } else if (arg == "--log-requests") {
            logRequests = true;
        } else {
            return usage();
        }
    }

    DemoServer server;
    if (logRequests)
        server.setRequestLog([](const RecordedRequest& r) {
            std::printf("request: %s %s\n", r.method.c_str(), r.target.c_str());
            std::fflush(stdout);
        });
    server.addCatalogue();
    addDemoUpdate(server, argv[0]);
    addDemoFeed(server, port);
    if (!server.start(port)) {
        std::fprintf(stderr, "kivo-demo-services: cannot listen on 127.0.0.1:%d: the port is in use\n",
                     port);
        return 1;
    }

    // The eight video sites each have a host (a port) of their own.
    std::vector<std::unique_ptr<DemoServer>> sites;
    const BuildSettings settings = BuildSettings::fromBuild();
    for (std::size_t i = 0; i < settings.VideoSiteAddresses.size(); ++i) {
        const std::string& address = settings.VideoSiteAddresses[i];
        const std::string prefix = "http://127.0.0.1:";
        if (address.rfind(prefix, 0) != 0)
            continue; // a real site: nothing to stand in for
        const int sitePort = std::atoi(address.c_str() + prefix.size());
        auto site = std::make_unique<DemoServer>();
        site->addVideoSiteHome("Video site " + std::to_string(i + 1));
        if (!site->start(sitePort)) {
            std::fprintf(stderr, "kivo-demo-services: cannot listen on 127.0.0.1:%d (video site %zu)\n",
                         sitePort, i + 1);
            server.stop();
            return 1;
        }
        sites.push_back(std::move(site));
    }
    // Said only once every server listens: whoever waits for this line may
    // use them all.
    std::printf("kivo-demo-services listening on %s\n", server.baseAddress().c_str());
    std::fflush(stdout);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    server.stop();
    return 0;
}
