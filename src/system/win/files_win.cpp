#include "system/files.h"

#include <windows.h>

#include <string_view>

namespace {

std::wstring wideOf(std::string_view utf8)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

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
    if (wide.empty())
        return "error " + std::to_string(error);
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(std::size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), out.data(), size, nullptr,
                            nullptr);
    return out;
}

} // namespace

std::FILE* openFileUtf8(const std::string& utf8Path, const char* mode)
{
    return _wfopen(filePathOfUtf8(utf8Path).c_str(), wideOf(mode).c_str());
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
