#include "system/filehide.h"

#include "system/files.h"

#include <windows.h>

void setFileHidden(const std::string& path)
{
    // The wide call: the path is UTF-8 and may hold what the ANSI code page lacks.
    SetFileAttributesW(filePathOfUtf8(path).c_str(), FILE_ATTRIBUTE_HIDDEN);
}
