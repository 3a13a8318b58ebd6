/*
 * Tests one window's gathered facts against the owner search's conditions and settles the search's
 * time limit, with no window-system call.
 */
#include "timedbox.h"

bool windowFilterMatches(const WindowFacts& w, std::int64_t processId,
                         const std::optional<std::string>& titleFilter,
                         const std::optional<std::string>& classFilter, bool visibleOnly)
{
    if (visibleOnly && !w.visible)
        return false;
    if (w.processId != processId || w.hasParent)
        return false;
    // Byte-wise searches, so case-sensitive.
    if (classFilter && w.className.find(*classFilter) == std::string::npos)
        return false;
    // An empty filter is found in any title and so passes; only nullopt skips the test.
    if (titleFilter && w.title.find(*titleFilter) == std::string::npos)
        return false;
    return true;
}

double windowSearchLimitMs(std::optional<std::int32_t> timeLimitMs)
{
    // Zero stays 0.0; -1 or no value takes the default.
    return !timeLimitMs || *timeLimitMs < 0 ? double(DEFAULT_FIND_LIMIT_MS) : double(*timeLimitMs);
}
