/*
 * Builds a complete WAV file in memory: header chunks first, then noise samples shaped by a
 * loudness curve. The chunk sizes are computed from the constants before any byte is written, so
 * header and sample loop must keep using the same ones. The noise starts from a fixed state, and
 * the result is built once and shared.
 */
#include "clicksound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string_view>

namespace {

constexpr int Channels = 2;
constexpr int Rate = 44100;
constexpr int Bits = 16;
constexpr int Frames = 16576;
// Fourteen bytes is an even length, so the chunk needs no padding byte, which RIFF requires after
// odd ones.
constexpr std::string_view Encoder{"Kivo launcher", 14}; // with its terminating zero

// Lowest byte first, as RIFF wants: 44100 (0xAC44) becomes 44 AC 00 00.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void putTag(std::vector<std::uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

// Loudness over time: up within 20 ms, highest near 100 ms, gone by 340 ms.
double envelope(double seconds)
{
    // The pieces meet without a jump, which would be heard as a crack: 0.55 at 20 ms, 1.0 at 100
    // ms, 0 at 340 ms. The 16576 frames last about 376 ms, so the end is silent.
    const double ms = seconds * 1000.0;
    if (ms >= 340.0)
        return 0.0;
    if (ms < 20.0)
        return 0.55 * (ms / 20.0);
    if (ms < 100.0)
        return 0.55 + 0.45 * std::sin((ms - 20.0) / 80.0 * std::numbers::pi / 2);
    const double t = (ms - 100.0) / 240.0; // 0 at the peak, 1 at the end
    return std::pow(1.0 - t, 2.2);
}

std::vector<std::uint8_t> make()
{
    const std::uint32_t dataBytes = Frames * Channels * (Bits / 8);
    const std::uint32_t listBytes = 4 + 8 + std::uint32_t(Encoder.size());
    std::vector<std::uint8_t> out;
    out.reserve(12 + 24 + 8 + listBytes + 8 + dataBytes);

    putTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 66374 for a file of 66382 bytes.
    put32(out, 4 + 24 + (8 + listBytes) + (8 + dataBytes));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, Channels);
    put32(out, Rate);
    put32(out, Rate * Channels * Bits / 8);
    put16(out, Channels * Bits / 8);
    put16(out, Bits);
    putTag(out, "LIST");
    put32(out, listBytes);
    putTag(out, "INFO");
    putTag(out, "ISFT");
    put32(out, std::uint32_t(Encoder.size()));
    out.insert(out.end(), Encoder.begin(), Encoder.end());
    putTag(out, "data");
    put32(out, dataBytes);

    // Noise from a fixed generator, smoothed twice so it sounds soft.
    std::uint32_t state = 0x2545F491u;
    double low1 = 0.0;
    double low2 = 0.0;
    constexpr double Peak = 0.06 * 32767.0;
    for (int frame = 0; frame < Frames; ++frame) {
        // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The upper 24 bits
        // are then scaled to -1 up to just below 1.
        state = state * 1664525u + 1013904223u;
        const double white = double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
        low1 += 0.35 * (white - low1);
        low2 += 0.35 * (low1 - low2);
        // The smoothing takes about half the range; 2.4 brings the peak back.
        const double sample = std::clamp(low2 * 2.4, -1.0, 1.0) * Peak * envelope(double(frame) / Rate);
        const auto value = std::int16_t(std::lround(sample));
        for (int c = 0; c < Channels; ++c)
            put16(out, std::uint16_t(value));
    }
    return out;
}

} // namespace

const std::vector<std::uint8_t>& clickSound()
{
    static const std::vector<std::uint8_t> wav = make();
    return wav;
}
