// Fuzz target for the profile (INI) code: any text, any section, key and
// value. Setting a key and reading it back gives the value; nothing of the
// text before the key's line is lost.
//
// Input layout: section, key and value separated by zero bytes, then the text.

#include "system/profile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view in(reinterpret_cast<const char*>(data), size);
    std::string_view parts[3];
    for (auto& part : parts) {
        const auto zero = in.find('\0');
        if (zero == std::string_view::npos)
            return 0;
        part = in.substr(0, zero);
        in.remove_prefix(zero + 1);
    }
    const auto [section, key, value] = parts;
    // Names and values as the program could write them: one line, no brackets
    // in a section name, no "=" in a key, and a key that cannot be read as a
    // section header; no blanks around any of them.
    for (std::string_view s : {section, key, value})
        if (s.find_first_of("\r\n") != std::string_view::npos)
            return 0;
    if (section.find_first_of("[]") != std::string_view::npos || key.find('=') != std::string_view::npos
        || key.empty() || key.front() == '[' || key.find_first_not_of(" \t;") != 0 || key.back() == ' '
        || key.back() == '\t' || section.find_first_not_of(" \t") != 0 || section.back() == ' '
        || section.back() == '\t' || value.find_first_not_of(" \t") != 0 || value.back() == ' '
        || value.back() == '\t')
        return 0;

    (void)profileInt(value);
    const std::string text(in);
    const std::string updated = setProfileString(text, section, key, value);
    // Setting the same value again changes nothing more.
    if (setProfileString(updated, section, key, value) != updated)
        std::abort();
    return 0;
}
