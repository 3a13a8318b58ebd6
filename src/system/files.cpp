/*
 * Copies the bytes into char8_t, which std::filesystem reads as UTF-8 on every system.
 */
#include "files.h"

std::filesystem::path filePathOfUtf8(const std::string& utf8Path)
{
    return std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end()));
}
