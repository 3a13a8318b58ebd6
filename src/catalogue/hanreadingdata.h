#pragma once

// The readings table that scripts/make-readings.py writes into the build
// folder from Unihan: const arrays only, searched in place.

#include <cstddef>
#include <cstdint>

namespace hanreadingdata {

extern const std::size_t CODE_COUNT;
extern const std::size_t SYLLABLE_COUNT;
extern const std::uint32_t CODES[];          // ascending, CODE_COUNT of them
extern const std::uint32_t READING_STARTS[]; // CODE_COUNT + 1
extern const std::uint16_t READINGS[];       // syllable indices
extern const std::uint16_t SYLLABLE_OFFSETS[]; // SYLLABLE_COUNT + 1
extern const char SYLLABLE_TEXT[];

} // namespace hanreadingdata
