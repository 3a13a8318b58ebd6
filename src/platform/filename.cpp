/*
 * Reduces a suggested name, or failing that the address's path, to a single file name. Each
 * candidate goes through the same chain: last path component, forbidden characters, edge trimming,
 * reserved device names, length limit. The first candidate with anything left wins, and a fixed
 * word stands in when neither has.
 */
#include "filename.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

std::string lastComponent(std::string_view text)
{
    const std::size_t slash = text.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? text : text.substr(slash + 1));
}

std::string withoutForbidden(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        // Compared as unsigned, because the bytes of multi-byte UTF-8 characters can be negative
        // as plain char and would pass for control characters.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f)
            continue; // control characters go
        if (std::string_view("<>:\"|?*").find(c) != std::string_view::npos)
            out += '_';
        else
            out += c;
    }
    return out;
}

std::string trimmed(std::string name)
{
    const auto edge = [](char c) { return c == '.' || c == ' '; };
    while (!name.empty() && edge(name.front()))
        name.erase(name.begin());
    while (!name.empty() && edge(name.back()))
        name.pop_back();
    return name;
}

bool reservedOnWindows(const std::string& name)
{
    // Only the part before the first dot decides, so "nul .tar.gz" gives the stem "NUL" and counts
    // as reserved.
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    static const std::array<std::string_view, 4> plain = {"CON", "PRN", "AUX", "NUL"};
    if (std::find(plain.begin(), plain.end(), stem) != plain.end())
        return true;
    return stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0)
        && stem[3] >= '1' && stem[3] <= '9';
}

// Cuts text to at most n bytes without splitting a UTF-8 sequence.
std::string cutUtf8(const std::string& text, std::size_t n)
{
    if (text.size() <= n)
        return text;
    // text[end] is the first byte dropped. With a three-byte character at bytes 9 to 11 and n =
    // 10, end steps back to 9 and the whole character goes.
    std::size_t end = n;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string shortened(const std::string& name)
{
    if (name.size() <= MAX_FILE_NAME_BYTES)
        return name;
    // Keep a short extension ("zip", "exe", "tar.gz" counts as "gz").
    std::string ext;
    const std::size_t dot = name.rfind('.');
    // The 16 bytes include the dot; a longer tail is cut like the rest of the name.
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= 16)
        ext = name.substr(dot);
    std::string stem = cutUtf8(name.substr(0, name.size() - ext.size()),
                               MAX_FILE_NAME_BYTES - ext.size());
    while (!stem.empty() && (stem.back() == '.' || stem.back() == ' '))
        stem.pop_back();
    return stem + ext;
}

std::string cleaned(std::string_view suggestion)
{
    std::string name = trimmed(withoutForbidden(lastComponent(suggestion)));
    if (name.empty())
        return name;
    // The prefix goes on before shortening, so that its byte counts towards the limit.
    if (reservedOnWindows(name))
        name.insert(name.begin(), '_');
    return trimmed(shortened(name));
}

} // namespace

std::string SafeDownloadName(std::string_view suggested, std::string_view addressPath)
{
    if (std::string name = cleaned(suggested); !name.empty())
        return name;
    if (std::string name = cleaned(addressPath); !name.empty())
        return name;
    return "download";
}
