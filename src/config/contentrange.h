#pragma once

// An answer's Content-Range header, "bytes FIRST-LAST/TOTAL" (TOTAL may be
// "*": not known). Both downloaders read it with this one reader, so that
// they agree on what continues a file. Plain C++.

#include <cstdint>
#include <optional>

#include <string_view>

struct ContentRange
{
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::int64_t total = -1; // -1: "*"
    bool operator==(const ContentRange&) const = default;
};

// Digits only, no sign or blank inside the numbers, nothing after them;
// first <= last, and last < total where the total is given. The unit's case
// does not matter. Anything else is nullopt.
std::optional<ContentRange> parseContentRange(std::string_view value);
