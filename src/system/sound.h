#pragma once

#include <cstdint>
#include <vector>

// Plays an in-memory WAV image once, in the background: the caller goes on
// at once. Without a sound device nothing is played and nothing reported.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual void playOnce(const std::vector<std::uint8_t>& wav) = 0;
};

// ALSA on Linux, loaded when first needed (no link-time dependency, and no
// cost at start-up); the Windows build uses the system's sound call.
class SystemSoundPlayer final : public SoundPlayer
{
public:
    void playOnce(const std::vector<std::uint8_t>& wav) override;
};
