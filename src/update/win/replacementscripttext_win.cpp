/*
 * Builds the replacement script and converts it from UTF-8 to the console's code page.
 */
#include "update/updatelogic.h"

#include "system/win/winplatform.h"

std::optional<std::string> replacementScriptText(
    const std::string& programName, std::int64_t oldProcess)
{
    return utf8ToConsoleCodePage(replacementScript(programName, oldProcess));
}
