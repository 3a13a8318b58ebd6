// Serves one large file on 127.0.0.1 twice over, through the demo server's
// update route (ranges answered): at full speed, and with a per-connection
// rate limit. Prints both addresses, then serves until stopped.
//
//   bench-file-server MEGABYTES RATE-LIMIT-MB/S

#include "demoserver.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench-file-server MEGABYTES RATE-LIMIT-MB/S\n");
        return 2;
    }
    const std::size_t size = std::size_t(std::atol(argv[1])) * 1000000;
    const std::size_t rate = std::size_t(std::atof(argv[2]) * 1e6);

    UpdateServiceOptions o;
    o.buildPath = "/bench/file.bin";
    o.build.resize(size);
    for (std::size_t i = 0; i < size; ++i)
        o.build[i] = char((i * 2654435761u) >> 13);
    DemoServer full;
    full.addUpdateService(o);
    o.rateLimit = rate;
    DemoServer limited;
    limited.addUpdateService(o);
    if (!full.start() || !limited.start()) {
        std::fprintf(stderr, "bench-file-server: cannot listen\n");
        return 1;
    }
    std::printf("full %s%s\nlimited %s%s\n", full.baseAddress().c_str(), o.buildPath.c_str(),
                limited.baseAddress().c_str(), o.buildPath.c_str());
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
