/*
 * Both answers come from Qt; the permission check makes no trial file here.
 */
#include "system/folders.h"

#include <QFileInfo>
#include <QStandardPaths>

bool folderAcceptsNewFiles(const QString& folder)
{
    return QFileInfo(folder).isWritable();
}

QString userSettingsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}
