#pragma once

#include "config/buildsettings.h"
#include "music/playlist.h"
#include "update/updatestate.h"

// Program-wide state, one instance for the life of the process, created
// before MainWindow and released by ExitCleanup. Each domain is handed only
// its own part: the update its UpdateState, the music its MusicState.
struct AppState : UpdateState
{
    explicit AppState(const BuildSettings& settings);

    MusicState music;

    // Releases every program-wide text and destroys the downloader.
    void ExitCleanup();
};
