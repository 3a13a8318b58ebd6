#pragma once

// Files by their UTF-8 names, on every system: Windows' narrow file calls
// would read a name in the system's code page and miss a folder holding
// any other character.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

// The name as the standard library's file functions take it.
std::filesystem::path filePathOfUtf8(const std::string& utf8Path);

// fopen by a UTF-8 name; mode as fopen's ("rb", "r+b", "wb").
std::FILE* openFileUtf8(const std::string& utf8Path, const char* mode);

// Moves the file's position to offset, also beyond 2 GB (long is 32 bits on
// Windows).
bool seekFile(std::FILE* file, std::int64_t offset);

// Gives the file from the name to in one step, replacing whatever has that
// name (a symbolic link is replaced, never written through). On failure
// why holds the system's reason, in UTF-8.
bool replaceFile(const std::string& fromUtf8, const std::string& toUtf8, std::string* why);

// Marks a downloaded file with the web address it came from, as browsers
// mark theirs, so that the system's own checks apply when it is opened: on
// Windows through the shell's attachment services (the zone mark, and the
// virus check they start); elsewhere the user.xdg.origin.url attribute.
// False where the file system or the system takes no mark; the file is
// unchanged then.
bool markFileOrigin(const std::string& utf8Path, const std::string& address);
