#include "siteaddresses.h"

#include "textrules.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A host name or IPv4 address: labels of letters, digits, "-" and "_",
// joined by dots, none empty nor starting or ending with "-" nor longer than
// the 63 bytes names may have. Names of other
// scripts go in their "xn--" form: readers differ on the rest (percent
// escapes, other dots, full-width letters).
bool isNameHost(std::string_view host)
{
    while (true) {
        const std::size_t end = std::min(host.find('.'), host.size());
        const std::string_view label = host.substr(0, end);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-'
            || !std::all_of(label.begin(), label.end(), [](char c) {
                   return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
               }))
            return false;
        if (end == host.size())
            return true;
        host.remove_prefix(end + 1);
    }
}

// Four numbers of 0 to 255 without leading zeros.
bool isIpv4(std::string_view text)
{
    int parts = 0;
    while (true) {
        std::size_t n = 0;
        while (n < text.size() && isAsciiDigit(text[n]))
            ++n;
        if (n == 0 || n > 3 || (n > 1 && text.front() == '0')
            || std::stoi(std::string(text.substr(0, n))) > 255)
            return false;
        ++parts;
        text.remove_prefix(n);
        if (text.empty())
            return parts == 4;
        if (text.front() != '.')
            return false;
        text.remove_prefix(1);
    }
}

// An IPv6 address as written between brackets: eight groups of one to four
// hexadecimal digits, "::" once for a run of zero groups, and the last two
// groups may be an IPv4 address.
bool isIpv6(std::string_view text)
{
    int groups = 0;
    bool elided = false;
    if (text.substr(0, 2) == "::") {
        elided = true;
        text.remove_prefix(2);
    }
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(':'), text.size());
        const std::string_view group = text.substr(0, end);
        if (group.find('.') != std::string_view::npos) {
            if (end != text.size() || !isIpv4(group))
                return false;
            groups += 2;
            break;
        }
        if (group.empty() || group.size() > 4
            || !std::all_of(group.begin(), group.end(),
                [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return false;
        ++groups;
        text.remove_prefix(end);
        if (text.substr(0, 2) == "::") {
            if (elided)
                return false;
            elided = true;
            text.remove_prefix(2);
        } else if (!text.empty()) {
            text.remove_prefix(1); // ':'
            if (text.empty())
                return false;
        }
    }
    return elided ? groups < 8 : groups == 8;
}

} // namespace

std::string joinHostAndPath(const std::string& host, const std::string& path)
{
    std::string out = host;
    while (!out.empty() && out.back() == '/')
        out.pop_back();
    return out + path;
}

std::string forumPageAddress(const BuildSettings& settings)
{
    return joinHostAndPath(settings.ForumHost,
                           "/forum.php?mod=viewthread&tid=" + settings.ForumThreadId
                               + "&page=1&ordertype=1#pid" + settings.ForumPostId);
}

bool isWebAddress(std::string_view address)
{
    const auto rest = [address](std::string_view scheme) -> std::optional<std::string_view> {
        if (address.size() < scheme.size())
            return std::nullopt;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i])
                return std::nullopt;
        return address.substr(scheme.size());
    };
    auto afterScheme = rest("http://");
    if (!afterScheme)
        afterScheme = rest("https://");
    if (!afterScheme)
        return false;
    // No user part ("http://good.example@other.example" goes to the other),
    // no blanks or backslashes that readers split differently.
    const std::string_view authority = afterScheme->substr(0, afterScheme->find_first_of("/?#"));
    if (authority.find_first_of(" \\@") != std::string_view::npos)
        return false;
    std::string_view host;
    std::string_view port;
    bool hasPort = false;
    const bool bracketed = !authority.empty() && authority.front() == '[';
    if (bracketed) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return false;
        host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':')
            return false;
        hasPort = !after.empty();
        port = hasPort ? after.substr(1) : std::string_view();
    } else {
        const std::size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        hasPort = colon != std::string_view::npos;
        port = hasPort ? authority.substr(colon + 1) : std::string_view();
    }
    if (host.empty() || !(bracketed ? isIpv6(host) : isNameHost(host)))
        return false;
    const bool portIsNumber
        = !port.empty() && port.size() <= 5 && std::all_of(port.begin(), port.end(), isAsciiDigit);
    if (hasPort && (!portIsNumber || std::stol(std::string(port)) > 65535))
        return false;
    // Blanks and Chinese in the path are taken as they stand; what a reader
    // would not see is not.
    return !hasHiddenCharacter(address);
}
