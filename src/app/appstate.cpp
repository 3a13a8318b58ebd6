#include "appstate.h"

#include "system/files.h"

#include <filesystem>
#include <system_error>

AppState::AppState(const BuildSettings& settings)
{
    transfer_task.password = settings.TransferPassword;
}

void AppState::ExitCleanup()
{
    closing = true;
    std::string partial;
    {
        // An update worker may be filling the record right now.
        std::lock_guard lock(record_lock);
        partial = transfer_task.local_file;
        transfer_task.releaseTexts();
    }
    music.current_song_address.clear();
    if (downloader) {
        downloader->destroy();
        // What a broken update kept for its next attempt goes with the
        // program: no half build outlives it.
        if (downloader->holdsPartial() && !partial.empty()) {
            std::error_code ec;
            std::filesystem::remove(filePathOfUtf8(partial), ec);
        }
        downloader.reset();
    }
}
