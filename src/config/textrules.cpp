/*
 * Decodes UTF-8 strictly, one code point at a time, and builds the text checks on that decoder.
 * Both string checks loop without a step of their own, because nextCodePoint advances the index on
 * success, and they stop at the first failure, where it stays put.
 */
#include "textrules.h"

#include <algorithm>
#include <iterator>

std::optional<char32_t> nextCodePoint(std::string_view s, std::size_t& i)
{
    // Reading past the end gives 0, which is no continuation byte, so a sequence cut short fails.
    // Callers keep i below s.size(), since at the end this 0 would be returned as a code point.
    const auto byte = [&s](std::size_t k) { return k < s.size() ? (unsigned char)s[k] : 0u; };
    const unsigned b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return char32_t(b0);
    }
    std::size_t length;
    unsigned low = 0x80, high = 0xbf; // the second byte's range
    char32_t cp;
    if (b0 >= 0xc2 && b0 <= 0xdf) {
        length = 2;
        cp = b0 & 0x1f;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
        length = 3;
        cp = b0 & 0x0f;
        if (b0 == 0xe0)
            low = 0xa0;
        else if (b0 == 0xed)
            high = 0x9f;
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
        length = 4;
        cp = b0 & 0x07;
        if (b0 == 0xf0)
            low = 0x90;
        else if (b0 == 0xf4)
            high = 0x8f;
    } else {
        return std::nullopt;
    }
    // Each further byte adds six bits: E4 B8 AD starts with 4, becomes 0x138 and ends as 0x4E2D.
    // Only the second byte has the narrowed range, which shuts out overlong forms, surrogates and
    // values above U+10FFFF.
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned b = byte(i + k);
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xbf))
            return std::nullopt;
        cp = (cp << 6) | (b & 0x3f);
    }
    i += length;
    return cp;
}

bool isHiddenCharacter(char32_t c)
{
    static constexpr char32_t ranges[][2] = {
        {0x0000, 0x001f}, {0x007f, 0x009f}, // Cc
        {0x00ad, 0x00ad}, {0x0600, 0x0605}, {0x061c, 0x061c}, {0x06dd, 0x06dd},
        {0x070f, 0x070f}, {0x0890, 0x0891}, {0x08e2, 0x08e2}, {0x180e, 0x180e},
        {0x200b, 0x200f}, {0x2028, 0x2029}, // Zl, Zp
        {0x202a, 0x202e}, {0x2060, 0x2064}, {0x2066, 0x206f}, {0xfeff, 0xfeff},
        {0xfff9, 0xfffb}, {0x110bd, 0x110bd}, {0x110cd, 0x110cd}, {0x13430, 0x1343f},
        {0x1bca0, 0x1bca3}, {0x1d173, 0x1d17a}, {0xe0001, 0xe0001}, {0xe0020, 0xe007f},
    };
    return std::any_of(std::begin(ranges), std::end(ranges),
                       [c](const char32_t(&r)[2]) { return c >= r[0] && c <= r[1]; });
}

bool hasHiddenCharacter(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto c = nextCodePoint(s, i);
        if (!c || isHiddenCharacter(*c))
            return true;
    }
    return false;
}

bool isValidUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();)
        if (!nextCodePoint(bytes, i))
            return false;
    return true;
}
