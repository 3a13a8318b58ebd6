#include "shell.h"

#include <QUrl>

using namespace Qt::StringLiterals;

bool isWebAddress(const QString& address)
{
    const bool web = address.startsWith(u"http://"_s, Qt::CaseInsensitive)
                     || address.startsWith(u"https://"_s, Qt::CaseInsensitive);
    if (!web)
        return false;
    const QUrl url(address, QUrl::TolerantMode);
    return url.isValid() && !url.host().isEmpty();
}

bool OpenInBrowser(Shell& shell, const QString& address)
{
    if (!isWebAddress(address))
        return false;
    return shell.openAddress(address);
}
