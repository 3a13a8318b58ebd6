#pragma once

#include "buildsettings.h"

#include <string>
#include <string_view>

// host with any trailing "/" removed, then path.
std::string joinHostAndPath(const std::string& host, const std::string& path);

// The tagline's forum thread page, opened by MainWindow's 确定.
std::string forumPageAddress(const BuildSettings& settings);

// Whether address is an http or https address (the scheme in any case) with
// a host (an IPv6 one in brackets), a port of digits if any, no user part and
// nothing a reader does not see: the only kind the program fetches, offers
// in its catalogue or hands to the shell. The one check of that rule.
bool isWebAddress(std::string_view address);
