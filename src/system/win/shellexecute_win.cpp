#include "system/win/winplatform.h"

#include "config/siteaddresses.h"

#include <shellapi.h>

#include <filesystem>

bool openAddressWithShell(const std::string& utf8Address)
{
    if (!isWebAddress(utf8Address))
        return false; // the shell would also run programs and open local files
    const auto address = codePageToWide(utf8Address, CP_UTF8);
    if (!address)
        return false;
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", address->c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

bool runScriptHidden(const std::string& utf8Path)
{
    const auto wide = codePageToWide(utf8Path, CP_UTF8);
    if (!wide)
        return false;
    const std::filesystem::path script(*wide);
    const std::wstring name = script.filename().wstring();
    // cmd parses its command line again ("%", "^", "&", quotes): only the
    // script's own plain name goes there, never its folder, which the user
    // chose and may hold anything. The folder is the working folder instead.
    if (name.empty())
        return false;
    for (const wchar_t c : name)
        if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')
              || c == L'.' || c == L'_' || c == L'-'))
            return false;
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    // The system's own cmd, not one found on the search path; /d: no
    // AutoRun commands of the user's; /v:off: no "!" expanded in a name,
    // whatever the user's default.
    const std::wstring cmd = std::wstring(system, length) + L"\\cmd.exe";
    std::wstring line = L"cmd.exe /d /v:off /c " + name;
    const std::wstring folder = script.has_parent_path() ? script.parent_path().wstring()
                                                          : std::wstring();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(cmd.c_str(), line.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
