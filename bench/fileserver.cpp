// Serves one large file on 127.0.0.1 through the demo server's update route
// (ranges answered): at full speed, with a per-connection rate limit, and
// from two hosts that each drop every connection after a tenth of the file.
// Prints the addresses, then serves until stopped; a line "sent" on
// standard input is answered with the bytes the two cutting hosts have sent
// so far ("sent N").
//
//   bench-file-server MEGABYTES RATE-LIMIT-MB/S

#include "demoserver.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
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
    UpdateServiceOptions cut = o;
    cut.dropAfter = size / 10;
    cut.bytesSent = std::make_shared<std::atomic<std::uint64_t>>(0);
    DemoServer cutting;
    cutting.addUpdateService(cut);
    DemoServer cuttingToo;
    cuttingToo.addUpdateService(cut);
    o.rateLimit = rate;
    DemoServer limited;
    limited.addUpdateService(o);
    if (!full.start() || !limited.start() || !cutting.start() || !cuttingToo.start()) {
        std::fprintf(stderr, "bench-file-server: cannot listen\n");
        return 1;
    }
    std::printf("full %s%s\nlimited %s%s\ncutting %s%s\ncutting2 %s%s\nsha256 %s\n",
                full.baseAddress().c_str(), o.buildPath.c_str(), limited.baseAddress().c_str(),
                o.buildPath.c_str(), cutting.baseAddress().c_str(), o.buildPath.c_str(),
                cuttingToo.baseAddress().c_str(), o.buildPath.c_str(),
                sha256HexOf(o.build).c_str());
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::thread([counter = cut.bytesSent] {
        for (std::string line; std::getline(std::cin, line);) {
            if (line == "sent") {
                std::printf("sent %llu\n", static_cast<unsigned long long>(counter->load()));
                std::fflush(stdout);
            }
        }
    }).detach();
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
