#include "system/shell.h"

#include <windows.h>
#include <shellapi.h>

bool SystemShell::openAddress(const QString& address)
{
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open",
        reinterpret_cast<const wchar_t*>(address.utf16()), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

bool SystemShell::openFolder(const QString& path)
{
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open",
        reinterpret_cast<const wchar_t*>(path.utf16()), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}
