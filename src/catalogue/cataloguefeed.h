#pragma once

// The catalogue feed: a small signed text the operator publishes to fill
// placeholder slots and change the caption and address of download slots
// without a new build. The built-in table stays the default; a feed that
// does not parse or verify changes nothing. Plain C++.
//
//   # comment
//   role = kivo-catalogue-feed            the header: these three keys,
//   sequence = 1767225600                 in this order, before the first
//   expires = 2026-01-31T00:00:00Z        slot; nothing else but comments
//   [谷歌浏览器79]          the slot: an icon button of the built-in table
//   caption = 画图工具      required
//   address = http://files.example/Paint 2.zip   required, http or https
//   sha256 = 64 hexadecimal digits               optional
//   size = 123456                                optional, bytes; needs sha256
//   mirror = https://other.example/Paint 2.zip   up to four, in the order tried;
//                                                needs sha256
//
// The header travels inside the signed bytes, so that an old feed cannot be
// served again as new (sequence) and a feed cannot be kept on the pages for
// ever by blocking its address (expires).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FeedEntry
{
    std::string button;  // the slot
    std::string caption;
    std::string address;
    std::string sha256;  // lower-case hexadecimal, or empty
    std::int64_t size = -1; // -1: not given
    // Other hosts of the same bytes, tried in this order when the address
    // fails; only beside a hash, which checks whatever host sent them.
    std::vector<std::string> mirrors;
    bool operator==(const FeedEntry&) const = default;
};

struct CatalogueFeed
{
    std::uint64_t sequence = 0;   // a feed below the highest seen is a rollback
    std::int64_t expiresUnix = 0; // seconds since 1970 UTC; from then on not applied
    std::vector<FeedEntry> entries;
};

struct FeedResult
{
    std::optional<CatalogueFeed> feed;
    std::string error; // why there is no feed: "line 3: ..." and the like
    std::size_t line = 0; // the line the error is on (1 = first), 0: none
};

// The largest feed taken, in bytes: a few hundred entries.
inline constexpr std::size_t CATALOGUE_FEED_LIMIT = 64 * 1024;
inline constexpr std::size_t CATALOGUE_CAPTION_LIMIT = 64; // bytes
inline constexpr std::size_t CATALOGUE_MIRROR_LIMIT = 4;   // per slot
inline constexpr const char* CATALOGUE_FEED_ROLE = "kivo-catalogue-feed";
// Sequences stay exact in a double (and in any JSON tool an operator uses).
inline constexpr std::uint64_t CATALOGUE_SEQUENCE_LIMIT = std::uint64_t(1) << 53;

// Parses a feed and checks its form: valid UTF-8 throughout; the header;
// slots that exist and hold a download or a placeholder, each named once;
// captions without control, format or separator characters; web addresses
// with a host; hashes of 64 hexadecimal digits; sizes as whole numbers, and
// only beside a hash; at most four mirrors, web addresses too, only beside a
// hash.
FeedResult parseCatalogueFeed(std::string_view text);

// parseCatalogueFeed, after checking signatureBase64 over the feed's exact
// bytes, signed for the catalogue feed's role, with the update key
// (publicKeyHex).
FeedResult verifyCatalogueFeed(std::string_view text, std::string_view signatureBase64,
                               std::string_view publicKeyHex);

// Whether the feed is past its expiry at nowUnix (seconds since 1970 UTC).
bool catalogueFeedExpired(const CatalogueFeed& feed, std::int64_t nowUnix);

// The header's time form, "2026-01-31T00:00:00Z" (UTC; years 0000 to 9999).
std::string formatFeedTime(std::int64_t unixSeconds);
std::optional<std::int64_t> parseFeedTime(std::string_view text);

// The three header lines.
std::string catalogueFeedHeader(std::uint64_t sequence, std::int64_t expiresUnix);

// A feed written out: the header, then each slot with its keys, a blank line
// before each. Parsed again it is the same feed.
std::string formatCatalogueFeed(const CatalogueFeed& feed);

// The operator's text with this header in front: a byte order mark and the
// header lines already there (role, sequence, expires before the first
// slot) are dropped, everything else is kept as written. sourceLines, if
// given, receives for each line of the result its line in text (0: a line
// of the new header), so that a complaint can point into the operator's file.
std::string withCatalogueFeedHeader(std::string_view text, std::uint64_t sequence,
                                    std::int64_t expiresUnix,
                                    std::vector<std::size_t>* sourceLines = nullptr);
