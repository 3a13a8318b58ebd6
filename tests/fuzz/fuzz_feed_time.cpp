// Fuzz target for the catalogue feed's times: any text, and any number of
// seconds. A time the parser takes is written back byte for byte, and a time
// written is read back as the same second.

#include "catalogue/cataloguefeed.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const std::optional<std::int64_t> t = parseFeedTime(text); t && formatFeedTime(*t) != text)
        std::abort();
    if (size >= sizeof(std::int64_t)) {
        std::int64_t seconds = 0;
        std::memcpy(&seconds, data, sizeof seconds);
        // Years 0000 to 9999, the form's range.
        constexpr std::int64_t first = -62167219200; // 0000-01-01T00:00:00Z
        constexpr std::int64_t last = 253402300799;  // 9999-12-31T23:59:59Z
        if (seconds >= first && seconds <= last && parseFeedTime(formatFeedTime(seconds)) != seconds)
            std::abort();
    }
    return 0;
}
