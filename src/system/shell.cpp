#include "shell.h"

#include "config/siteaddresses.h"

#include <QUrl>

using namespace Qt::StringLiterals;

bool isWebAddress(const QString& address)
{
    if (!IsWebAddress(address.toStdString()))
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
