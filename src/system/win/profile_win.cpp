// The profile file through the system's private-profile calls, in their wide
// form: the file's name may hold characters the ANSI code page lacks. The
// file itself keeps its form (the calls write ANSI text to an ANSI file).

#include "system/profile.h"

#include "system/win/winplatform.h"

#include <vector>

namespace {

std::wstring wide(std::string_view utf8)
{
    return codePageToWide(utf8, CP_UTF8).value_or(std::wstring());
}

// The calls look for a bare file name in the Windows folder, not in the
// current one: always hand them a full path.
std::wstring fullPath(const std::string& path)
{
    const std::wstring name = wide(path);
    const DWORD n = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return name;
    std::wstring out(n, L'\0');
    const DWORD written = GetFullPathNameW(name.c_str(), n, out.data(), nullptr);
    out.resize(written);
    return out;
}

} // namespace

std::optional<std::string> readProfileString(const std::string& path, std::string_view section,
                                             std::string_view key)
{
    const std::wstring file = fullPath(path);
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    // A default no real value holds tells a missing key from an empty one.
    const wchar_t* missing = L"\x01kivo-missing\x01";
    const std::wstring s = wide(section), k = wide(key);
    std::vector<wchar_t> buffer(256);
    for (;;) {
        const DWORD n = GetPrivateProfileStringW(s.c_str(), k.c_str(), missing, buffer.data(),
                                                 DWORD(buffer.size()), file.c_str());
        if (n + 1 < buffer.size()) {
            if (std::wstring_view(buffer.data(), n) == missing)
                return std::nullopt;
            return wideToCodePage(std::wstring(buffer.data(), n), CP_UTF8);
        }
        if (buffer.size() >= 1u << 20)
            // as much as a value may hold
            return wideToCodePage(std::wstring(buffer.data(), n), CP_UTF8);
        buffer.resize(buffer.size() * 4);
    }
}

bool writeProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value)
{
    return WritePrivateProfileStringW(wide(section).c_str(), wide(key).c_str(),
                                      wide(value).c_str(), fullPath(path).c_str())
           != FALSE;
}
