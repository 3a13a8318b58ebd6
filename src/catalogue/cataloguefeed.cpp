#include "cataloguefeed.h"

#include "catalogue/catalogue.h"
#include "update/updatelogic.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace {

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool hasControl(std::string_view s)
{
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return (unsigned char)c < 0x20 || c == 0x7f; });
}

// http or https, a host, and no control characters; blanks and Chinese in
// the path are taken as the built-in table takes them.
bool isWebAddress(std::string_view a)
{
    std::string_view rest;
    if (a.substr(0, 7) == "http://")
        rest = a.substr(7);
    else if (a.substr(0, 8) == "https://")
        rest = a.substr(8);
    else
        return false;
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    if (host.empty() || host.find_first_of(" \\@") != std::string_view::npos)
        return false;
    return !hasControl(a);
}

std::string lineError(std::size_t line, const std::string& what)
{
    return "line " + std::to_string(line) + ": " + what;
}

std::string checkEntry(const FeedEntry& e)
{
    if (e.caption.empty())
        return "slot " + e.button + " has no caption";
    if (e.address.empty())
        return "slot " + e.button + " has no address";
    return {};
}

} // namespace

FeedResult ParseCatalogueFeed(std::string_view text)
{
    if (text.size() > CATALOGUE_FEED_LIMIT)
        return {std::nullopt, "the feed is larger than " +
                                  std::to_string(CATALOGUE_FEED_LIMIT) + " bytes"};
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    CatalogueFeed feed;
    std::set<std::string> slots;
    std::set<std::string> keys;
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']')
                return {std::nullopt, lineError(number, "a slot name must end with ]")};
            if (!feed.entries.empty()) {
                if (auto why = checkEntry(feed.entries.back()); !why.empty())
                    return {std::nullopt, why};
            }
            const std::string button(trim(line.substr(1, line.size() - 2)));
            const CatalogueEntry* slot = FindCatalogueEntry(button);
            if (!slot)
                return {std::nullopt, lineError(number, "no slot named " + button)};
            if (!slot->isPlaceholder() && slot->action != CatalogueAction::NavigateDownload)
                return {std::nullopt, lineError(number, "slot " + button + " is not a download")};
            if (!slots.insert(button).second)
                return {std::nullopt, lineError(number, "slot " + button + " is named twice")};
            feed.entries.push_back({button, {}, {}, {}, -1});
            keys.clear();
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return {std::nullopt, lineError(number, "expected key = value")};
        if (feed.entries.empty())
            return {std::nullopt, lineError(number, "a value before the first [slot]")};
        const std::string key(trim(line.substr(0, eq)));
        const std::string_view value = trim(line.substr(eq + 1));
        if (!keys.insert(key).second)
            return {std::nullopt, lineError(number, key + " is given twice")};
        FeedEntry& e = feed.entries.back();
        if (key == "caption") {
            if (value.empty() || value.size() > CATALOGUE_CAPTION_LIMIT || hasControl(value))
                return {std::nullopt, lineError(number, "the caption is empty, too long or "
                                                        "holds control characters")};
            e.caption = value;
        } else if (key == "address") {
            if (!isWebAddress(value))
                return {std::nullopt, lineError(number, "the address is not a web address")};
            e.address = value;
        } else if (key == "sha256") {
            if (value.size() != 64 || !std::all_of(value.begin(), value.end(), [](char c) {
                    return std::isxdigit((unsigned char)c) != 0;
                }))
                return {std::nullopt, lineError(number, "sha256 is not 64 hexadecimal digits")};
            e.sha256 = value;
            std::transform(e.sha256.begin(), e.sha256.end(), e.sha256.begin(),
                           [](char c) { return char(std::tolower((unsigned char)c)); });
        } else if (key == "size") {
            if (value.empty() || value.size() > 15 ||
                !std::all_of(value.begin(), value.end(),
                             [](char c) { return c >= '0' && c <= '9'; }))
                return {std::nullopt, lineError(number, "size is not a number of bytes")};
            e.size = std::stoll(std::string(value));
        } else {
            return {std::nullopt, lineError(number, "unknown key " + key)};
        }
    }
    if (!feed.entries.empty()) {
        if (auto why = checkEntry(feed.entries.back()); !why.empty())
            return {std::nullopt, why};
    }
    return {std::move(feed), {}};
}

FeedResult VerifyCatalogueFeed(std::string_view text, std::string_view signatureBase64,
                               std::string_view publicKeyHex)
{
    if (signatureBase64.empty())
        return {std::nullopt, "the feed has no signature"};
    if (!VerifyUpdateSignature(text, signatureBase64, publicKeyHex))
        return {std::nullopt, "the feed's signature does not verify"};
    return ParseCatalogueFeed(text);
}
