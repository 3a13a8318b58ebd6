#include "system/scriptrunner.h"

#include "system/win/winplatform.h"

#include <QDir>
#include <QString>

bool SystemScriptRunner::runHidden(const QString& scriptPath)
{
    // Run in its own folder (the program's): its file names are relative.
    return runScriptHidden(QDir::toNativeSeparators(scriptPath).toStdString());
}
