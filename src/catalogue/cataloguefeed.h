#pragma once

// The catalogue feed: a small signed text the operator publishes to fill
// placeholder slots and change the caption and address of download slots
// without a new build. The built-in table stays the default; a feed that
// does not parse or verify changes nothing. Plain C++.
//
//   # comment
//   [谷歌浏览器79]          the slot: an icon button of the built-in table
//   caption = 画图工具      required
//   address = http://files.example/Paint 2.zip   required, http or https
//   sha256 = 64 hexadecimal digits               optional
//   size = 123456                                optional, bytes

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
    bool operator==(const FeedEntry&) const = default;
};

struct CatalogueFeed
{
    std::vector<FeedEntry> entries;
};

struct FeedResult
{
    std::optional<CatalogueFeed> feed;
    std::string error; // why there is no feed: "line 3: ..." and the like
};

// The largest feed taken, in bytes: a few hundred entries.
inline constexpr std::size_t CATALOGUE_FEED_LIMIT = 64 * 1024;
inline constexpr std::size_t CATALOGUE_CAPTION_LIMIT = 64; // bytes

// Parses a feed and checks its form: slots that exist and hold a download
// or a placeholder, each named once; captions without control characters;
// web addresses; hashes of 64 hexadecimal digits; sizes as whole numbers.
FeedResult ParseCatalogueFeed(std::string_view text);

// ParseCatalogueFeed, after checking signatureBase64 over the feed's exact
// bytes with the update key (publicKeyHex).
FeedResult VerifyCatalogueFeed(std::string_view text, std::string_view signatureBase64,
                               std::string_view publicKeyHex);
