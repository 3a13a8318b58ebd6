#include "update/updater.h"

#include "update/updatelogic.h"

auto Updater::replacementScriptFor(const std::string& programName, qint64 oldProcess)
    -> std::optional<Script>
{
    return Script{QString::fromUtf8(SHELL_SCRIPT_FILE_NAME),
                  QByteArray::fromStdString(replacementShellScript(programName, oldProcess))};
}

bool Updater::scriptCanRunIn(const QString&)
{
    return true; // sh takes any folder, a mounted share's too
}
