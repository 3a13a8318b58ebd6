/*
 * Packs the Windows replacement script as a file name and bytes, passing on nullopt when there is
 * no text, and checks that cmd can work in a folder.
 */
#include "update/updater.h"

#include "update/updatelogic.h"

#include <QDir>

auto Updater::replacementScriptFor(const std::string& programName, qint64 oldProcess)
    -> std::optional<Script>
{
    const std::optional<std::string> text = replacementScriptText(programName, oldProcess);
    if (!text)
        return std::nullopt;
    return Script{QString::fromUtf8(SCRIPT_FILE_NAME), QByteArray::fromStdString(*text)};
}

bool Updater::scriptCanRunIn(const QString& folder)
{
    return cmdCanWorkIn(QDir::toNativeSeparators(folder).toStdString());
}
