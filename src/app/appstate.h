#pragma once

#include "buildsettings.h"
#include "music/playlist.h"
#include "platform/transfer.h"

#include <atomic>
#include <memory>

// Program-wide state, one instance for the life of the process, created
// before MainWindow and released by ExitCleanup.
struct AppState
{
    explicit AppState(const BuildSettings& settings);

    TransferTask transfer_task;
    std::unique_ptr<Downloader> downloader;
    MusicState music;
    // The size of the update download, once the facility reported it; the
    // facility's thread writes it and the user-interface thread reads it.
    std::atomic<double> update_total_size{0.0};

    // Releases every program-wide text and destroys the downloader.
    void ExitCleanup();
};
