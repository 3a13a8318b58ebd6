// Plays 16-bit PCM WAV images through ALSA's libasound, opened with dlopen
// on a detached thread: light (no media framework), and silent when there is
// no library or no device.

#include "system/sound.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <thread>

namespace {

// The few libasound entry points we use, by their C signatures.
using snd_pcm_t = struct _snd_pcm;
using OpenFn = int (*)(snd_pcm_t**, const char*, int, int);
using SetParamsFn = int (*)(snd_pcm_t*, int, int, unsigned, unsigned, int, unsigned);
using WriteiFn = long (*)(snd_pcm_t*, const void*, unsigned long);
using RecoverFn = int (*)(snd_pcm_t*, int, int);
using DrainFn = int (*)(snd_pcm_t*);
using CloseFn = int (*)(snd_pcm_t*);
using ErrorHandlerFn = int (*)(void*);

// These values repeat libasound's own enums, as its header is not included; they must match the
// library's.
constexpr int SND_PCM_STREAM_PLAYBACK = 0;
constexpr int SND_PCM_FORMAT_S16_LE = 2;
constexpr int SND_PCM_ACCESS_RW_INTERLEAVED = 3;

struct Alsa
{
    OpenFn open = nullptr;
    SetParamsFn setParams = nullptr;
    WriteiFn writei = nullptr;
    RecoverFn recover = nullptr;
    DrainFn drain = nullptr;
    CloseFn close = nullptr;
};

// Variadic because it has to match the signature of ALSA's error handler, through which it is
// called.
void quiet(const char*, int, const char*, int, const char*, ...) {}

// Loads the library on first use. The static's initialiser runs once, concurrent callers wait for
// it, and a failure is remembered rather than tried again. The library is never closed, so the
// pointers stay valid.
const Alsa* loadAlsa()
{
    static Alsa alsa;
    static const Alsa* loaded = [] () -> const Alsa* {
        void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return nullptr;
        alsa.open = reinterpret_cast<OpenFn>(dlsym(lib, "snd_pcm_open"));
        alsa.setParams = reinterpret_cast<SetParamsFn>(dlsym(lib, "snd_pcm_set_params"));
        alsa.writei = reinterpret_cast<WriteiFn>(dlsym(lib, "snd_pcm_writei"));
        alsa.recover = reinterpret_cast<RecoverFn>(dlsym(lib, "snd_pcm_recover"));
        alsa.drain = reinterpret_cast<DrainFn>(dlsym(lib, "snd_pcm_drain"));
        alsa.close = reinterpret_cast<CloseFn>(dlsym(lib, "snd_pcm_close"));
        // Without a device ALSA would print its complaints on stderr.
        if (auto setHandler = reinterpret_cast<int (*)(decltype(&quiet))>(
                dlsym(lib, "snd_lib_error_set_handler")))
            setHandler(&quiet);
        if (!alsa.open || !alsa.setParams || !alsa.writei || !alsa.recover || !alsa.drain
            || !alsa.close)
            return nullptr;
        return &alsa;
    }();
    return loaded;
}

std::uint32_t read32(const std::uint8_t* p)
{
    // The top byte is made unsigned before the shift, as a byte of 128 or more shifted by 24 does
    // not fit an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

std::uint16_t read16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

// Walks the RIFF chunks for the format and the samples, then writes the samples in blocking calls.
// The vector is this thread's own copy, so data may point into it to the end.
void play(std::vector<std::uint8_t> wav)
{
    if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) || std::memcmp(&wav[8], "WAVE", 4))
        return;
    unsigned channels = 0;
    unsigned rate = 0;
    unsigned bits = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataBytes = 0;
    for (std::size_t pos = 12; pos + 8 <= wav.size();) {
        const std::uint32_t size = read32(&wav[pos + 4]);
        const std::uint8_t* body = &wav[pos + 8];
        // A chunk that claims more bytes than remain ends the walk; chunks found before it still
        // count.
        if (pos + 8 + size > wav.size())
            break;
        if (!std::memcmp(&wav[pos], "fmt ", 4) && size >= 16) {
            channels = read16(body + 2);
            rate = read32(body + 4);
            bits = read16(body + 14);
        } else if (!std::memcmp(&wav[pos], "data", 4)) {
            data = body;
            dataBytes = size;
        }
        // Chunks are padded to an even length: one of 5 bytes at 12 puts the next at 12 + 8 + 5 +
        // 1 = 26.
        pos += 8 + size + (size & 1);
    }
    if (!data || bits != 16 || channels == 0 || rate == 0)
        return;

    const Alsa* alsa = loadAlsa();
    if (!alsa)
        return;
    snd_pcm_t* pcm = nullptr;
    if (alsa->open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
        return;
    // The 1 lets ALSA resample when the device lacks this rate; 200000 is the latency in
    // microseconds.
    if (alsa->setParams(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, channels, rate,
                        1, 200000)
        == 0) {
        // A frame is one 2-byte sample per channel: 402 bytes of stereo give 402 / 4 = 100 frames,
        // and the odd 2 bytes are dropped.
        const unsigned long frames = dataBytes / (channels * 2);
        unsigned long done = 0;
        while (done < frames) {
            long n = alsa->writei(pcm, data + done * channels * 2, frames - done);
            // After an underrun or a suspend, recover returns 0 on success; done then stays put
            // and the same frames are written again.
            if (n < 0)
                n = alsa->recover(pcm, int(n), 1);
            if (n < 0)
                break;
            done += static_cast<unsigned long>(n);
        }
        // Waits until the queued frames have been played; closing at once could cut off the end.
        alsa->drain(pcm);
    }
    alsa->close(pcm);
}

} // namespace

void SystemSoundPlayer::playOnce(const std::vector<std::uint8_t>& wav)
{
    // std::thread copies the bytes before its constructor returns, so the caller need not keep wav
    // alive.
    std::thread(play, wav).detach();
}
