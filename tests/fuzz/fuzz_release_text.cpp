// Fuzz target for the signed release's text: any text. What it names, written
// out again, reads back as the same release; nothing throws or crashes.

#include "update/updatelogic.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<Release> release = parseRelease(text);
    if (!release)
        return 0;
    if (release->size < 0 || release->sha256.size() != 64)
        std::abort();
    if (parseRelease(releaseText(*release)) != release)
        std::abort();
    return 0;
}
