// Fuzz target for the Content-Range reader: what it takes is a range that
// can be (first <= last, below the total), and the same numbers written
// plainly read back as the same range. Any text, and numbers from the input.

#include "config/contentrange.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto r = parseContentRange(text)) {
        if (r->first < 0 || r->first > r->last || (r->total >= 0 && r->last >= r->total)
            || r->total < -1)
            std::abort();
        const std::string plain = "bytes " + std::to_string(r->first) + "-"
            + std::to_string(r->last) + "/"
            + (r->total < 0 ? std::string("*") : std::to_string(r->total));
        if (parseContentRange(plain) != r)
            std::abort();
        // Nothing may follow the total: a reader that stops early agrees
        // with one that does not.
        if (parseContentRange(std::string(text) + "0") == r
            || parseContentRange(std::string(text) + ",") == r)
            std::abort();
    }
    return 0;
}
