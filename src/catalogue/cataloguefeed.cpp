#include "cataloguefeed.h"

#include "catalogue/catalogue.h"
#include "config/siteaddresses.h"
#include "config/textrules.h"
#include "update/updatelogic.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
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

bool allDigits(std::string_view s)
{
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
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
    // A size alone would be a limit nobody can check the bytes against.
    if (e.size >= 0 && e.sha256.empty())
        return "slot " + e.button + " has a size but no sha256";
    // Bytes from another host are only as good as the check they pass.
    if (!e.mirrors.empty() && e.sha256.empty())
        return "slot " + e.button + " has a mirror but no sha256";
    return {};
}

// The header's keys, in their order.
constexpr const char* HEADER_KEYS[] = {"role", "sequence", "expires"};

bool isHeaderKey(std::string_view key)
{
    return std::any_of(std::begin(HEADER_KEYS), std::end(HEADER_KEYS),
                       [key](const char* k) { return key == k; });
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and
// back (H. Hinnant's algorithms): time zones and the C library's time
// functions differ between the systems this builds for.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = std::int64_t(yoe) + era * 400 + (m <= 2);
}

} // namespace

FeedResult parseCatalogueFeed(std::string_view text)
{
    const auto refuse = [](std::size_t line, const std::string& what) {
        return FeedResult{std::nullopt, line ? lineError(line, what) : what, line};
    };
    if (text.size() > CATALOGUE_FEED_LIMIT)
        return refuse(0, "the feed is larger than " + std::to_string(CATALOGUE_FEED_LIMIT) +
                             " bytes");
    // Invalid bytes anywhere refuse the whole feed: no reader could agree on
    // what they say.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        if (!nextCodePoint(text, i))
            return refuse(std::size_t(std::count(text.begin(), text.begin() + at, '\n')) + 1,
                          "not valid UTF-8");
    }
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    CatalogueFeed feed;
    std::size_t header = 0; // header keys read so far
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
            if (header < std::size(HEADER_KEYS))
                return refuse(number, std::string("the header lacks ") + HEADER_KEYS[header] +
                                          " (role, sequence and expires come first)");
            if (line.back() != ']')
                return refuse(number, "a slot name must end with ]");
            if (!feed.entries.empty()) {
                if (auto why = checkEntry(feed.entries.back()); !why.empty())
                    return refuse(0, why);
            }
            const std::string button(trim(line.substr(1, line.size() - 2)));
            const CatalogueEntry* slot = findCatalogueEntry(button);
            if (!slot)
                return refuse(number, "no slot named " + button);
            if (!slot->isPlaceholder() && slot->action != CatalogueAction::NavigateDownload)
                return refuse(number, "slot " + button + " is not a download");
            if (!slots.insert(button).second)
                return refuse(number, "slot " + button + " is named twice");
            feed.entries.push_back({button, {}, {}, {}, -1, {}});
            keys.clear();
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return refuse(number, "expected key = value");
        const std::string key(trim(line.substr(0, eq)));
        const std::string_view value = trim(line.substr(eq + 1));
        if (header < std::size(HEADER_KEYS)) {
            const std::string expected = HEADER_KEYS[header];
            if (key != expected)
                return refuse(number, "expected " + expected + " = ..., found " + key +
                                          " (the header is role, sequence and expires, in "
                                          "this order)");
            if (key == "role" && value != CATALOGUE_FEED_ROLE)
                return refuse(number, std::string("the role is not ") + CATALOGUE_FEED_ROLE);
            if (key == "sequence") {
                if (!allDigits(value) || value.size() > 16 ||
                    std::stoull(std::string(value)) > CATALOGUE_SEQUENCE_LIMIT)
                    return refuse(number, "sequence is not a whole number from 0 to 2^53");
                feed.sequence = std::stoull(std::string(value));
            }
            if (key == "expires") {
                const auto expires = parseFeedTime(value);
                if (!expires)
                    return refuse(number, "expires is not a UTC time such as "
                                          "2026-01-31T00:00:00Z");
                feed.expiresUnix = *expires;
            }
            ++header;
            continue;
        }
        if (feed.entries.empty())
            return refuse(number, isHeaderKey(key) ? key + " is given twice"
                                                   : "a value before the first [slot]");
        if (key != "mirror" && !keys.insert(key).second)
            return refuse(number, key + " is given twice");
        FeedEntry& e = feed.entries.back();
        if (key == "caption") {
            if (value.empty() || value.size() > CATALOGUE_CAPTION_LIMIT ||
                hasHiddenCharacter(value))
                return refuse(number, "the caption is empty, too long or holds control, "
                                      "format or separator characters");
            e.caption = value;
        } else if (key == "address") {
            if (!isWebAddress(value))
                return refuse(number, "the address is not a web address");
            e.address = value;
        } else if (key == "sha256") {
            if (value.size() != 64 || !std::all_of(value.begin(), value.end(), [](char c) {
                    return std::isxdigit((unsigned char)c) != 0;
                }))
                return refuse(number, "sha256 is not 64 hexadecimal digits");
            e.sha256 = value;
            std::transform(e.sha256.begin(), e.sha256.end(), e.sha256.begin(),
                           [](char c) { return char(std::tolower((unsigned char)c)); });
        } else if (key == "size") {
            if (!allDigits(value) || value.size() > 15)
                return refuse(number, "size is not a number of bytes");
            e.size = std::stoll(std::string(value));
        } else if (key == "mirror") {
            if (!isWebAddress(value))
                return refuse(number, "the mirror is not a web address");
            if (e.mirrors.size() == CATALOGUE_MIRROR_LIMIT)
                return refuse(number, "more than " + std::to_string(CATALOGUE_MIRROR_LIMIT) +
                                          " mirrors");
            e.mirrors.emplace_back(value);
        } else {
            return refuse(number, "unknown key " + key);
        }
    }
    if (header < std::size(HEADER_KEYS))
        return refuse(0, std::string("the header lacks ") + HEADER_KEYS[header] +
                             " (role, sequence and expires come first)");
    if (!feed.entries.empty()) {
        if (auto why = checkEntry(feed.entries.back()); !why.empty())
            return refuse(0, why);
    }
    return {std::move(feed), {}, 0};
}

FeedResult verifyCatalogueFeed(std::string_view text, std::string_view signatureBase64,
                               std::string_view publicKeyHex)
{
    if (signatureBase64.empty())
        return {std::nullopt, "the feed has no signature", 0};
    if (!verifySigned(SignedRole::CatalogueFeed, text, signatureBase64, publicKeyHex))
        return {std::nullopt, "the feed's signature does not verify", 0};
    return parseCatalogueFeed(text);
}

bool catalogueFeedExpired(const CatalogueFeed& feed, std::int64_t nowUnix)
{
    return nowUnix >= feed.expiresUnix;
}

std::string formatFeedTime(std::int64_t unixSeconds)
{
    // Years of four digits, as the form has.
    constexpr std::int64_t first = -62167219200; // 0000-01-01T00:00:00Z
    constexpr std::int64_t last = 253402300799;  // 9999-12-31T23:59:59Z
    unixSeconds = std::clamp(unixSeconds, first, last);
    std::int64_t days = unixSeconds / 86400;
    std::int64_t seconds = unixSeconds % 86400;
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    std::int64_t y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(y), m, d,
                  int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
    return out;
}

std::optional<std::int64_t> parseFeedTime(std::string_view t)
{
    // YYYY-MM-DDTHH:MM:SSZ exactly.
    static constexpr std::string_view form = "0000-00-00T00:00:00Z";
    if (t.size() != form.size())
        return std::nullopt;
    for (std::size_t i = 0; i < form.size(); ++i) {
        const bool digitWanted = form[i] == '0';
        if (digitWanted ? !(t[i] >= '0' && t[i] <= '9') : t[i] != form[i])
            return std::nullopt;
    }
    const auto number = [t](std::size_t at, std::size_t n) {
        unsigned v = 0;
        for (std::size_t i = at; i < at + n; ++i)
            v = v * 10 + unsigned(t[i] - '0');
        return v;
    };
    const unsigned y = number(0, 4), mo = number(5, 2), d = number(8, 2);
    const unsigned h = number(11, 2), mi = number(14, 2), s = number(17, 2);
    const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    static constexpr unsigned monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mo < 1 || mo > 12 || d < 1 || d > monthDays[mo - 1] + (mo == 2 && leap) || h > 23 ||
        mi > 59 || s > 59)
        return std::nullopt;
    return daysFromCivil(y, mo, d) * 86400 + std::int64_t(h) * 3600 + mi * 60 + s;
}

std::string catalogueFeedHeader(std::uint64_t sequence, std::int64_t expiresUnix)
{
    return std::string("role = ") + CATALOGUE_FEED_ROLE + "\nsequence = " +
           std::to_string(sequence) + "\nexpires = " + formatFeedTime(expiresUnix) + "\n";
}

std::string formatCatalogueFeed(const CatalogueFeed& feed)
{
    std::string out = catalogueFeedHeader(feed.sequence, feed.expiresUnix);
    for (const FeedEntry& e : feed.entries) {
        out += "\n[" + e.button + "]\ncaption = " + e.caption + "\naddress = " + e.address + "\n";
        if (!e.sha256.empty())
            out += "sha256 = " + e.sha256 + "\n";
        if (e.size >= 0)
            out += "size = " + std::to_string(e.size) + "\n";
        for (const std::string& m : e.mirrors)
            out += "mirror = " + m + "\n";
    }
    return out;
}

std::string withCatalogueFeedHeader(std::string_view text, std::uint64_t sequence,
                                    std::int64_t expiresUnix, std::vector<std::size_t>* sourceLines)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::string out = catalogueFeedHeader(sequence, expiresUnix);
    if (sourceLines)
        sourceLines->assign(std::size(HEADER_KEYS), 0);
    bool inSlots = false;
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view whole =
            text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        text.remove_prefix(whole.size());
        const std::string_view line = trim(whole.substr(0, whole.find('\n')));
        inSlots = inSlots || (!line.empty() && line.front() == '[');
        const std::size_t eq = line.find('=');
        if (!inSlots && eq != std::string_view::npos && line.front() != '#' &&
            line.front() != ';' && isHeaderKey(trim(line.substr(0, eq))))
            continue; // the old header
        out.append(whole);
        if (sourceLines)
            sourceLines->push_back(number);
    }
    return out;
}
