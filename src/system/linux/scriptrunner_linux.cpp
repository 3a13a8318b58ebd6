#include "system/scriptrunner.h"

#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

bool SystemScriptRunner::runHidden(const QString& scriptPath)
{
    // Run in its own folder (the program's): its file names are relative.
    return QProcess::startDetached(u"/bin/sh"_s, {scriptPath}, QFileInfo(scriptPath).absolutePath());
}
