#include "update/updater.h"

#include "system/codepage.h"
#include "update/updatelogic.h"

auto Updater::replacementScriptFor(const std::string& programName, qint64 oldProcess)
    -> std::optional<Script>
{
    // cmd reads the script in code page 936 here. A name that code page
    // cannot hold would come out as "?" and name other files: no script then.
    const std::optional<std::string> gbk = utf8ToGbk(replacementScript(programName, oldProcess));
    if (!gbk)
        return std::nullopt;
    return Script{QString::fromUtf8(SCRIPT_FILE_NAME), QByteArray::fromStdString(*gbk)};
}
