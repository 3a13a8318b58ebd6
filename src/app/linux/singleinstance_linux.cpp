#include "app/singleinstance.h"

#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

using namespace Qt::StringLiterals;

QString SingleInstance::socketPath()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(u"kivo-launcher.socket"_s);
    return QDir(QDir::tempPath()).filePath(u"kivo-launcher-%1.socket"_s.arg(::getuid()));
}

void SingleInstance::markRunning() {}
