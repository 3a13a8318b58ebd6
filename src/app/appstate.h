#pragma once

#include "buildsettings.h"
#include "music/playlist.h"
#include "platform/transfer.h"

#include <memory>

// Program-wide state, one instance for the life of the process, created
// before MainWindow and released by ExitCleanup.
struct AppState
{
    explicit AppState(const BuildSettings& settings);

    TransferTask transfer_task;
    std::unique_ptr<Downloader> downloader;
    MusicState music;

    // Releases every program-wide text and destroys the downloader.
    void ExitCleanup();
};
