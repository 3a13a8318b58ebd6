/*
 * Converts text between UTF-8, GBK and the system's ANSI and OEM code pages, with UTF-16 as the
 * step between. The system is called twice for each conversion, once to measure and once to fill a
 * buffer of that size. The conversions that return an optional refuse text they cannot carry over
 * exactly, while wideToCodePage and utf8ToAnsi always give some string back.
 */
#include "system/win/winplatform.h"

#include "system/codepage.h"

#include <vector>

std::string wideToCodePage(const std::wstring& text, std::optional<UINT> codePage)
{
    if (text.empty())
        return {};
    const UINT cp = codePage.value_or(CP_ACP);
    // The explicit length keeps zero characters inside the text and adds no terminator to n. One
    // Chinese character in page 936 gives n = 2.
    const int n = WideCharToMultiByte(cp, 0, text.data(), int(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    if (n <= 0)
        return {};
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(cp, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::optional<std::wstring> codePageToWide(std::string_view text, UINT codePage)
{
    // The system call fails on a zero length, which would make empty text look invalid.
    if (text.empty())
        return std::wstring();
    const int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(),
                                      int(text.size()), nullptr, 0);
    if (n <= 0)
        return std::nullopt;
    std::wstring out(std::size_t(n), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), out.data(),
                        n);
    return out;
}

namespace {

// Refuses what the code page cannot hold instead of writing "?".
std::optional<std::string> fromWide(const std::wstring& text, UINT codePage)
{
    if (text.empty())
        return std::string();
    BOOL lossy = FALSE;
    // For CP_UTF8 the system call fails if given this flag or a place to report lost characters.
    const bool utf8 = codePage == CP_UTF8;
    const int n = WideCharToMultiByte(codePage, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, text.data(),
                                      int(text.size()), nullptr, 0, nullptr,
                                      utf8 ? nullptr : &lossy);
    // The measuring call already reports the loss, so nothing is allocated for refused text.
    if (n <= 0 || lossy)
        return std::nullopt;
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(codePage, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()),
                        out.data(), n, nullptr, nullptr);
    return out;
}

} // namespace

std::optional<std::string> utf8ToGbk(std::string_view utf8)
{
    const auto wide = codePageToWide(utf8, CP_UTF8);
    return wide ? fromWide(*wide, 936) : std::nullopt;
}

std::optional<std::string> gbkToUtf8(std::string_view gbk)
{
    const auto wide = codePageToWide(gbk, 936);
    return wide ? fromWide(*wide, CP_UTF8) : std::nullopt;
}

std::optional<std::string> utf8ToConsoleCodePage(std::string_view utf8)
{
    const auto wide = codePageToWide(utf8, CP_UTF8);
    return wide ? fromWide(*wide, GetOEMCP()) : std::nullopt;
}

std::string utf8ToAnsi(std::string_view utf8)
{
    const std::optional<std::wstring> wide = codePageToWide(utf8, CP_UTF8);
    // Bytes that are not valid UTF-8 are passed on unchanged.
    return wide ? wideToCodePage(*wide) : std::string(utf8);
}
