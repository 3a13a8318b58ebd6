#include "system/filehide.h"

#include <windows.h>

void setFileHidden(const std::string& path)
{
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
}
