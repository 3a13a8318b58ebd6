#include "system/shell.h"

#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

bool SystemShell::openAddress(const QString& address)
{
    // xdg-open takes the address as a single argument; no shell is involved.
    return QProcess::startDetached(u"xdg-open"_s, {address});
}

bool SystemShell::openFolder(const QString& path)
{
    return QProcess::startDetached(u"xdg-open"_s, {path});
}

bool SystemShell::openFile(const QString& path)
{
    // An absolute path: never read as one of xdg-open's options.
    return QFileInfo(path).isAbsolute() && QProcess::startDetached(u"xdg-open"_s, {path});
}
