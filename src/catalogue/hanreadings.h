#pragma once

// The Mandarin readings of Han characters, from Unicode's Unihan data, made
// into a table at build time. Plain C++.

#include <string_view>
#include <vector>

// The readings of c, the customary one first, as toneless lower-case ASCII
// syllables ("lv" for lü); empty when c is not a Han character with one.
std::vector<std::string_view> hanReadings(char32_t c);
