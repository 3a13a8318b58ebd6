#pragma once

#include "transfer/transfer.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

// The part of the program-wide state that the online update works on: the
// transfer task, its download object and the size the facility reported.
// The process owns one (inside AppState); the update receives only this.
struct UpdateState
{
    TransferTask transfer_task;
    std::unique_ptr<Downloader> downloader = std::make_unique<Downloader>();
    // The size of the update download, once the facility reported it; the
    // facility's thread writes it and the user-interface thread reads it.
    std::atomic<double> update_total_size{0.0};
    // Held while transfer_task is written or read off the user-interface
    // thread (two update windows' workers, the install on the facility's thread).
    std::mutex record_lock;
    // Held by an update worker while it starts the transfer, so that two
    // workers start one at a time; never taken by the transfer's threads.
    std::mutex start_lock;
    // What the verified release says the download must be (under record_lock):
    // its size and SHA-256 (hexadecimal); empty before a release was verified.
    std::int64_t release_size = -1;
    std::string release_sha256;
    // Set as the program ends: the update's fetches stop at once.
    std::atomic<bool> closing{false};
};
