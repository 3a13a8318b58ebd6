#include "shell.h"

#include "config/siteaddresses.h"

#include <QUrl>

using namespace Qt::StringLiterals;

bool openInBrowser(Shell& shell, const QString& address)
{
    if (!isWebAddress(address.toStdString()))
        return false; // the shell would also run programs and open local files
    // What the rule takes, Qt must read as an address with a host too.
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    return shell.openAddress(address);
}
