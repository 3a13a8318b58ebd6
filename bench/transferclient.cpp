// Downloads one address with the transfer facility, set up as the online
// update sets it up (five workers, the same time-outs and block size), and
// prints the seconds it took. Exit code 1 when the transfer failed.
//
//   bench-transfer ADDRESS OUTPUT-FILE

#include "transfer/transfer.h"
#include "update/updatelogic.h"

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench-transfer ADDRESS OUTPUT-FILE\n");
        return 2;
    }
    TransferTask t;
    fillUpdateTransferTask(t, argv[1], argv[2]);

    const auto start = std::chrono::steady_clock::now();
    Downloader downloader;
    if (!downloader.addTask(t))
        return 1;
    while (!downloader.finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!downloader.succeeded()) {
        std::fprintf(stderr, "bench-transfer: the transfer failed\n");
        return 1;
    }
    std::printf("%.6f %lld\n", seconds, static_cast<long long>(downloader.bytesDone()));
    return 0;
}
