/*
 * Passes addresses, folders and files to the shell's "open" verb without waiting for the opened
 * program to end. openAddress does not check the address; openInBrowser does that first.
 */
#include "system/shell.h"

#include <QDir>

#include <windows.h>
#include <shellapi.h>

bool SystemShell::openAddress(const QString& address)
{
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open",
        reinterpret_cast<const wchar_t*>(address.utf16()), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success as a value above 32; 2, file not found, gives false.
    return result > 32;
}

bool SystemShell::openFolder(const QString& path)
{
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open",
        reinterpret_cast<const wchar_t*>(path.utf16()), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

bool SystemShell::openFile(const QString& path)
{
    // Turns "C:/a/b.zip" into the backslash form.
    const QString native = QDir::toNativeSeparators(path);
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open",
        reinterpret_cast<const wchar_t*>(native.utf16()), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}
