#pragma once

// Rules on text that more than one layer applies: what valid UTF-8 is, and
// which characters a reader does not see as themselves.

#include <cstddef>
#include <optional>
#include <string_view>

// One code point of valid UTF-8 at s[i] (advancing i), or nothing: no
// overlong forms, no surrogates, nothing above U+10FFFF (RFC 3629).
std::optional<char32_t> nextCodePoint(std::string_view s, std::size_t& i);

// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view bytes);

// Controls (Cc), format characters (Cf: bidirectional overrides and
// isolates, zero-width marks, the soft hyphen, tags and the like) and the
// line and paragraph separators (Zl, Zp). In a caption they reorder or hide
// what is shown; in an address or a file name they make the name shown
// differ from the one used. Cf as of Unicode 15.
bool isHiddenCharacter(char32_t c);

// Whether s holds such a character, or is not valid UTF-8.
bool hasHiddenCharacter(std::string_view s);
