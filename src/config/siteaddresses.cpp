#include "siteaddresses.h"

#include "textrules.h"

#include <algorithm>
#include <cctype>
#include <optional>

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
    if (!authority.empty() && authority.front() == '[') {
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
    if (host.empty())
        return false;
    const bool portIsNumber = !port.empty() && port.size() <= 5
        && std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (hasPort && (!portIsNumber || std::stol(std::string(port)) > 65535))
        return false;
    // Blanks and Chinese in the path are taken as they stand; what a reader
    // would not see is not.
    return !hasHiddenCharacter(address);
}
