#pragma once

// One key of a Windows-style profile (INI) file, read and written the way
// the system's private-profile calls do it: section and key names compared
// without regard to case, everything else in the file kept byte for byte,
// file, section and key created as needed. Plain C++ so that it is tested
// on every platform.

#include <optional>
#include <string>
#include <string_view>

// Paths are UTF-8 on every system.

// The key's value (blanks around it removed), or nullopt when the file,
// the section or the key is missing or the file cannot be read.
std::optional<std::string> readProfileString(const std::string& path, std::string_view section,
                                             std::string_view key);

// The key's value in a profile file's text (blanks around it removed), or
// nullopt when the section or the key is missing. Pure: no file is read.
std::optional<std::string> profileValue(std::string_view text, std::string_view section,
                                        std::string_view key);

// The text with the key set to value. Pure: no file is touched.
std::string setProfileString(std::string_view text, std::string_view section,
                             std::string_view key, std::string_view value);

// Sets the key in the file. The new content goes to a temporary file beside
// it that then replaces the file, so a crash never leaves half a file. A
// read-only file, an unwritable folder or a folder in the file's place make
// it fail (false) and leave everything as it was.
bool writeProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

// The leading decimal integer of a profile value, as the system reads it:
// optional blanks and sign, then digits; no digits give 0.
int profileInt(std::string_view value);
