#pragma once

#include "buildsettings.h"

#include <string>
#include <string_view>

// host with any trailing "/" removed, then path.
std::string joinHostAndPath(const std::string& host, const std::string& path);

// The tagline's forum thread page, opened by MainWindow's 确定.
std::string ForumPageAddress(const BuildSettings& settings);

// Whether address is an http or https address (the scheme in any case) with
// a host after it: the only kind the program fetches or hands to the shell.
bool IsWebAddress(std::string_view address);
