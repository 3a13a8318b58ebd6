#include "winplatform.h"

#include <shellapi.h>

#include <filesystem>

namespace {

std::wstring wideOfUtf8(const std::string& text)
{
    if (text.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(std::size_t(std::max(n, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

bool isWebAddress(const std::string& address)
{
    const auto startsWith = [&](const char* prefix) {
        const std::size_t n = std::char_traits<char>::length(prefix);
        if (address.size() <= n)
            return false;
        for (std::size_t i = 0; i < n; ++i)
            if (char(std::tolower(static_cast<unsigned char>(address[i]))) != prefix[i])
                return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

} // namespace

bool OpenAddressWithShell(const std::string& utf8Address)
{
    if (!isWebAddress(utf8Address))
        return false;
    const std::wstring address = wideOfUtf8(utf8Address);
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

bool RunScriptHidden(const std::string& utf8Path)
{
    const std::filesystem::path script(wideOfUtf8(utf8Path));
    const std::wstring folder = script.parent_path().wstring();
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", script.wstring().c_str(), nullptr,
                      folder.empty() ? nullptr : folder.c_str(), SW_HIDE));
    return result > 32;
}
