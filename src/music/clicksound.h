#pragma once

#include <cstdint>
#include <vector>

// The settings window's click: a soft noise burst, made by our own code and
// always the same bytes. RIFF/WAVE, PCM, 2 channels, 44,100 Hz, 16 bits,
// 16,576 frames, with a LIST/INFO chunk naming its encoder: 66,382 bytes.
const std::vector<std::uint8_t>& clickSound();
