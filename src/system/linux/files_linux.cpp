/*
 * File names go to the C library byte for byte, since Linux paths carry no code page. Failures
 * come back as a null pointer or false, and replaceFile also gives the reason.
 */
#include "system/files.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

std::FILE* openFileUtf8(const std::string& utf8Path, const char* mode)
{
    return std::fopen(utf8Path.c_str(), mode);
}

bool seekFile(std::FILE* file, std::int64_t offset)
{
    return fseeko(file, off_t(offset), SEEK_SET) == 0;
}

bool replaceFile(const std::string& fromUtf8, const std::string& toUtf8, std::string* why)
{
    // rename(2) replaces the name in one step, a symbolic link included.
    if (std::rename(fromUtf8.c_str(), toUtf8.c_str()) == 0)
        return true;
    *why = std::strerror(errno);
    return false;
}

bool markFileOrigin(const std::string& utf8Path, const std::string& address)
{
    // Flags 0 creates the attribute or replaces an existing one.
    return setxattr(utf8Path.c_str(), "user.xdg.origin.url", address.data(), address.size(), 0)
        == 0;
}
