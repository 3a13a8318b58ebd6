#include "siteaddresses.h"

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
