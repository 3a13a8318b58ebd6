#pragma once

#include "buildsettings.h"

#include <string>

// host with any trailing "/" removed, then path.
std::string joinHostAndPath(const std::string& host, const std::string& path);

// The tagline's forum thread page, opened by MainWindow's 确定.
std::string ForumPageAddress(const BuildSettings& settings);
