#pragma once

#include <optional>
#include <string>
#include <string_view>

// Conversions between UTF-8 and the GBK code page (936) that our byte texts
// use on the target systems. Both refuse, with nullopt, text they cannot
// convert faithfully instead of mangling it.
std::optional<std::string> utf8ToGbk(std::string_view utf8);
std::optional<std::string> gbkToUtf8(std::string_view gbk);
