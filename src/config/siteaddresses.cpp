#include "siteaddresses.h"

#include <cctype>
#include <optional>

std::string joinHostAndPath(const std::string& host, const std::string& path)
{
    std::string out = host;
    while (!out.empty() && out.back() == '/')
        out.pop_back();
    return out + path;
}

std::string ForumPageAddress(const BuildSettings& settings)
{
    return joinHostAndPath(settings.ForumHost,
                           "/forum.php?mod=viewthread&tid=" + settings.ForumThreadId
                               + "&page=1&ordertype=1#pid" + settings.ForumPostId);
}

bool IsWebAddress(std::string_view address)
{
    const auto rest = [address](std::string_view scheme) -> std::optional<std::string_view> {
        if (address.size() < scheme.size())
            return std::nullopt;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i])
                return std::nullopt;
        return address.substr(scheme.size());
    };
    auto host = rest("http://");
    if (!host)
        host = rest("https://");
    return host && !host->empty() && host->find_first_of("/?#") != 0;
}
