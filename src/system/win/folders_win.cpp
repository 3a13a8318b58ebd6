#include "system/folders.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

bool folderAcceptsNewFiles(const QString& folder)
{
    // The permission bits Qt reports say nothing of the folder's access
    // rules (Program Files looks writable): try it.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("kivo-write-test-XXXXXX")));
    return probe.open();
}

QString userSettingsFolder()
{
    // A user's settings on Windows live in %APPDATA%.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
