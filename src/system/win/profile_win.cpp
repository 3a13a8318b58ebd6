// The profile file through the system's private-profile calls.

#include "system/profile.h"

#include <windows.h>

#include <vector>

namespace {

// The calls look for a bare file name in the Windows folder, not in the
// current one: always hand them a full path.
std::string fullPath(const std::string& path)
{
    const DWORD n = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return path;
    std::string out(n, '\0');
    const DWORD written = GetFullPathNameA(path.c_str(), n, out.data(), nullptr);
    out.resize(written);
    return out;
}

} // namespace

std::optional<std::string> readProfileString(const std::string& path, std::string_view section,
                                             std::string_view key)
{
    const std::string file = fullPath(path);
    const DWORD attributes = GetFileAttributesA(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    // A default no real value holds tells a missing key from an empty one.
    const char* missing = "\x01kivo-missing\x01";
    const std::string s(section), k(key);
    std::vector<char> buffer(256);
    for (;;) {
        const DWORD n = GetPrivateProfileStringA(s.c_str(), k.c_str(), missing, buffer.data(),
                                                 DWORD(buffer.size()), file.c_str());
        if (n + 1 < buffer.size()) {
            const std::string value(buffer.data(), n);
            if (value == missing)
                return std::nullopt;
            return value;
        }
        if (buffer.size() >= 1u << 20)
            return std::string(buffer.data(), n); // as much as a value may hold
        buffer.resize(buffer.size() * 4);
    }
}

bool writeProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value)
{
    const std::string s(section), k(key), v(value);
    return WritePrivateProfileStringA(s.c_str(), k.c_str(), v.c_str(), fullPath(path).c_str())
           != FALSE;
}
