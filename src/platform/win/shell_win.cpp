/*
 * Hands web addresses and script files to the Windows shell, after converting them from UTF-8 to
 * wide text. Success means that the shell accepted the request, not that the script succeeded.
 */
#include "winplatform.h"

#include "config/siteaddresses.h"

#include <shellapi.h>

#include <filesystem>

bool OpenAddressWithShell(const std::string& utf8Address)
{
    if (!IsWebAddress(utf8Address))
        return false; // the shell would also run programs and open local files
    const auto address = CodePageToWide(utf8Address, CP_UTF8);
    if (!address)
        return false;
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", address->c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // The returned value is no real handle: above 32 is success, anything else an error code.
    return result > 32;
}

bool RunScriptHidden(const std::string& utf8Path)
{
    const auto wide = CodePageToWide(utf8Path, CP_UTF8);
    if (!wide)
        return false;
    const std::filesystem::path script(*wide);
    // Empty for a bare file name, which then runs in the current folder.
    const std::wstring folder = script.parent_path().wstring();
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", script.wstring().c_str(), nullptr,
                      folder.empty() ? nullptr : folder.c_str(), SW_HIDE));
    return result > 32;
}
