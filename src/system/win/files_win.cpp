#include "system/files.h"

#include "system/win/winplatform.h"

namespace {

std::string systemReason(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                       | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0,
                                   nullptr);
    std::wstring wide(text ? text : L"", n);
    LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' '))
        wide.pop_back();
    return wide.empty() ? "error " + std::to_string(error) : wideToCodePage(wide, CP_UTF8);
}

} // namespace

std::FILE* openFileUtf8(const std::string& utf8Path, const char* mode)
{
    const std::wstring wideMode = codePageToWide(mode, CP_UTF8).value_or(std::wstring());
    return _wfopen(filePathOfUtf8(utf8Path).c_str(), wideMode.c_str());
}

bool seekFile(std::FILE* file, std::int64_t offset)
{
    return _fseeki64(file, offset, SEEK_SET) == 0;
}

bool replaceFile(const std::string& fromUtf8, const std::string& toUtf8, std::string* why)
{
    if (MoveFileExW(filePathOfUtf8(fromUtf8).c_str(), filePathOfUtf8(toUtf8).c_str(),
                    MOVEFILE_REPLACE_EXISTING))
        return true;
    *why = systemReason(GetLastError());
    return false;
}
