#pragma once

#include <string>

// Gives a file exactly the "hidden" attribute (others cleared). Windows
// only; elsewhere files have no such attribute and this does nothing. The
// path is UTF-8.
void setFileHidden(const std::string& path);
