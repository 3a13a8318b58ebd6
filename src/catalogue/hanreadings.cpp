/*
 * Looks up a character by binary search in the generated table and returns views into its syllable
 * text, so nothing is copied.
 */
#include "hanreadings.h"

#include "catalogue/hanreadingdata.h"

#include <algorithm>

std::vector<std::string_view> hanReadings(char32_t c)
{
    using namespace hanreadingdata;
    const std::uint32_t* end = CODES + CODE_COUNT;
    const std::uint32_t* it = std::lower_bound(CODES, end, std::uint32_t(c));
    if (it == end || *it != c)
        return {};
    const std::size_t i = std::size_t(it - CODES);
    std::vector<std::string_view> out;
    // The start after the last code's exists too, since READING_STARTS holds one extra element.
    out.reserve(READING_STARTS[i + 1] - READING_STARTS[i]);
    for (std::uint32_t r = READING_STARTS[i]; r < READING_STARTS[i + 1]; ++r) {
        const std::uint16_t s = READINGS[r];
        out.emplace_back(SYLLABLE_TEXT + SYLLABLE_OFFSETS[s],
                         std::size_t(SYLLABLE_OFFSETS[s + 1] - SYLLABLE_OFFSETS[s]));
    }
    return out;
}
