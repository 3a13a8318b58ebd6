#include "system/sound.h"

#include <windows.h>
#include <mmsystem.h>

#include <mutex>

void SystemSoundPlayer::playOnce(const std::vector<std::uint8_t>& wav)
{
    // An asynchronous sound plays from the caller's memory: keep a copy
    // until the next sound, and stop the running one before replacing it.
    static std::mutex lock;
    static std::vector<std::uint8_t> playing;
    std::lock_guard guard(lock);
    PlaySoundA(nullptr, nullptr, 0);
    playing = wav;
    PlaySoundA(reinterpret_cast<LPCSTR>(playing.data()), nullptr,
               SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
}
