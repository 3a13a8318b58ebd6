#include "appstate.h"

AppState::AppState(const BuildSettings& settings)
{
    transfer_task.password = settings.TransferPassword;
}

void AppState::ExitCleanup()
{
    closing = true;
    {
        // An update worker may be filling the record right now.
        std::lock_guard lock(record_lock);
        transfer_task.releaseTexts();
    }
    music.current_song_address.clear();
    if (downloader) {
        downloader->destroy();
        downloader.reset();
    }
}
