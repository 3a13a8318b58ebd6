// Fuzz target for the catalogue feed: a feed the parser takes is written out
// and read back as the same feed; putting a header in front is done once
// for all (a second time changes nothing), and a taken feed with a new
// header is the same slots under the new sequence and expiry.

#include "catalogue/cataloguefeed.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool sameFeed(const CatalogueFeed& a, const CatalogueFeed& b)
{
    return a.sequence == b.sequence && a.expiresUnix == b.expiresUnix && a.entries == b.entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const FeedResult parsed = parseCatalogueFeed(text);
    if (parsed.feed) {
        const std::string written = formatCatalogueFeed(*parsed.feed);
        // Written out, "key=value" gains blanks: past the size limit only.
        if (written.size() <= CATALOGUE_FEED_LIMIT) {
            const FeedResult again = parseCatalogueFeed(written);
            if (!again.feed || !sameFeed(*again.feed, *parsed.feed))
                std::abort();
        }
    } else if (parsed.error.empty()) {
        std::abort(); // a refusal always says why
    }

    constexpr std::uint64_t sequence = 1767225600;
    constexpr std::int64_t expires = 1769817600; // 2026-01-31T00:00:00Z
    const std::string once = withCatalogueFeedHeader(text, sequence, expires);
    if (withCatalogueFeedHeader(once, sequence, expires) != once)
        std::abort();
    if (parsed.feed && once.size() <= CATALOGUE_FEED_LIMIT) {
        const FeedResult renewed = parseCatalogueFeed(once);
        if (!renewed.feed || renewed.feed->sequence != sequence
            || renewed.feed->expiresUnix != expires
            || renewed.feed->entries != parsed.feed->entries)
            std::abort();
    }
    return 0;
}
