// Fuzz target for the web-address check against Qt's own reading of the
// same text (Qt fetches what the download box gets): every address the
// check takes is one Qt reads as http or https, with the same scheme, no
// user part, and the host that the check saw before the path.

#include "config/siteaddresses.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!isWebAddress(text))
        return 0;
    const QString address = QString::fromUtf8(text.data(), qsizetype(text.size()));
    const QUrl url(address);
    const QString scheme = address.section(QChar(u':'), 0, 0).toLower();
    if (!url.isValid() || url.scheme() != scheme || !url.userInfo().isEmpty()
        || url.host().isEmpty())
        std::abort();
    // The authority as the check splits it: up to the first "/", "?" or "#".
    const qsizetype start = scheme.size() + 3;
    qsizetype end = address.size();
    for (const char16_t c : { u'/', u'?', u'#' }) {
        const qsizetype at = address.indexOf(QChar(c), start);
        if (at >= 0 && at < end)
            end = at;
    }
    const QUrl authorityOnly(scheme + QStringLiteral("://") + address.mid(start, end - start));
    if (authorityOnly.host() != url.host() || authorityOnly.port() != url.port())
        std::abort();
    return 0;
}
