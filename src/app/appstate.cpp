#include "appstate.h"

AppState::AppState(const BuildSettings& settings)
{
    transfer_task.password = settings.TransferPassword;
}

void AppState::ExitCleanup()
{
    closing = true;
    transfer_task.releaseTexts();
    music.current_song_address.clear();
    if (downloader) {
        downloader->destroy();
        downloader.reset();
    }
}
