/*
 * Turns what a server suggests into one plain file name, in two steps that the caller joins.
 * parseContentDisposition splits the header at its semicolons and decodes a name to UTF-8, but
 * leaves folders and odd characters in it. safeDownloadName then runs the suggestion, and after it
 * the address path, through the same chain: last component, forbidden characters, edges, length,
 * device names. An empty result means "nothing usable" throughout and sends the caller to its next
 * choice. The functions share no state and work on bytes, so each cut or case change has to
 * respect UTF-8 sequences.
 */
#include "filename.h"

#include "config/textrules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string_view>

namespace {

// Text ending in a slash gives an empty name, which makes safeDownloadName try its next source:
// "a\b/c.zip" gives "c.zip", "files/" gives "".
std::string lastComponent(std::string_view text)
{
    const std::size_t slash = text.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? text : text.substr(slash + 1));
}

// Controls (C0 and C1), format characters (bidirectional overrides,
// zero-width marks) and line separators go: they make the name a file
// manager shows differ from the one saved. What Windows forbids becomes "_".
std::string withoutForbidden(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t start = i;
        const std::optional<char32_t> c = nextCodePoint(name, i);
        if (!c) {
            ++i; // not UTF-8: the byte goes
            continue;
        }
        if (isHiddenCharacter(*c))
            continue;
        // The range test comes before the narrowing to char: U+013A would otherwise narrow to 0x3A
        // and be taken for a colon.
        if (*c < 0x80 && std::string_view("<>:\"|?*").find(char(*c)) != std::string_view::npos)
            out += '_';
        else
            out.append(name, start, i - start);
    }
    return out;
}

std::string trimmed(std::string name)
{
    const auto edge = [](char c) { return c == '.' || c == ' '; };
    while (!name.empty() && edge(name.front()))
        name.erase(name.begin());
    while (!name.empty() && edge(name.back()))
        name.pop_back();
    return name;
}

// A device Windows opens whatever the extension: the part before the first
// dot, blanks after it ignored, in any case.
bool reservedOnWindows(const std::string& name)
{
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    // Bytes from 0x80 up are left alone, so that the superscript digits compared below keep their
    // UTF-8 form.
    std::transform(stem.begin(), stem.end(), stem.begin(),
                   [](unsigned char c) { return c < 0x80 ? char(std::toupper(c)) : char(c); });
    static const std::array<std::string_view, 6> plain = {"CON", "PRN",    "AUX",
                                                          "NUL", "CONIN$", "CONOUT$"};
    if (std::find(plain.begin(), plain.end(), stem) != plain.end())
        return true;
    // rfind from position 0 is a prefix test. Past it the stem has at least three bytes, so
    // substr(3) cannot throw.
    if (stem.rfind("COM", 0) != 0 && stem.rfind("LPT", 0) != 0)
        return false;
    // A digit, or the superscript ¹, ² or ³ that Windows takes for one.
    const std::string_view number = std::string_view(stem).substr(3);
    // The superscripts are two bytes each in UTF-8 and are compared as strings. "COM1" is
    // reserved, "COM10" is not.
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\u00B9"
        || number == "\u00B2" || number == "\u00B3";
}

// Cuts text to at most n bytes without splitting a UTF-8 sequence.
std::string cutUtf8(const std::string& text, std::size_t n)
{
    if (text.size() <= n)
        return text;
    // text[end] is the first byte dropped; while it is a continuation byte, the cut would split a
    // character. "aé" is 61 C3 A9: a limit of 2 lands on A9, steps back to C3 and leaves "a".
    std::size_t end = n;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string shortened(const std::string& name)
{
    if (name.size() <= MAX_FILE_NAME_BYTES)
        return name;
    // Keep a short extension ("zip", "exe", "tar.gz" counts as "gz").
    std::string ext;
    const std::size_t dot = name.rfind('.');
    // The 16 bytes include the dot, so the subtraction below cannot wrap. A 300-byte name ending
    // in ".zip" keeps 251 bytes of stem and 4 of extension.
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= 16)
        ext = name.substr(dot);
    std::string stem = cutUtf8(name.substr(0, name.size() - ext.size()),
                               MAX_FILE_NAME_BYTES - ext.size());
    while (!stem.empty() && (stem.back() == '.' || stem.back() == ' '))
        stem.pop_back();
    return stem + ext;
}

std::string cleaned(std::string_view suggestion)
{
    // Trimming follows the removal of hidden characters, since these may cover a leading dot: a
    // zero-width space before ".profile" ends as "profile".
    std::string name = trimmed(withoutForbidden(lastComponent(suggestion)));
    if (name.empty())
        return name;
    // The device rule on the final name: shortening can make one ("CON" and
    // blanks before the extension).
    name = trimmed(shortened(name));
    if (reservedOnWindows(name)) {
        // The added byte can push a name of 255 bytes over the limit, hence the second shortening.
        name.insert(name.begin(), '_');
        name = trimmed(shortened(name));
    }
    return name;
}

} // namespace

std::string safeDownloadName(std::string_view suggested, std::string_view addressPath)
{
    if (std::string name = cleaned(suggested); !name.empty())
        return name;
    if (std::string name = cleaned(addressPath); !name.empty())
        return name;
    return "download";
}

namespace {

// Each Latin-1 byte is the code point of the same value, so two UTF-8 bytes suffice: E9 becomes C3
// A9.
std::string latin1ToUtf8(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += char(0xC0 | (b >> 6));
            out += char(0x80 | (b & 0x3F));
        }
    }
    return out;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// %XX escapes decoded; a "%" not followed by two hex digits stays.
std::string percentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Decoding is a single pass and its output is not read again: "%2541" gives "%41", not
        // "A".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal is given no end for b.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x))
                   == std::tolower(static_cast<unsigned char>(y));
           });
}

// The result points into the caller's bytes and must not outlive them.
std::string_view trimmedView(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// RFC 5987: charset'language'percent-encoded bytes.
std::string extendedValue(std::string_view value)
{
    const std::size_t q1 = value.find('\'');
    // A missing first quote carries through as npos, so one test covers both. From
    // UTF-8'en'%C3%A9.zip the charset is "UTF-8", the language is skipped and the name is "é.zip".
    const std::size_t q2 = q1 == std::string_view::npos ? q1 : value.find('\'', q1 + 1);
    if (q2 == std::string_view::npos)
        return {};
    const std::string_view charset = value.substr(0, q1);
    const std::string bytes = percentDecoded(value.substr(q2 + 1));
    if (equalsNoCase(charset, "UTF-8"))
        return isValidUtf8(bytes) ? bytes : std::string();
    if (equalsNoCase(charset, "ISO-8859-1"))
        return latin1ToUtf8(bytes);
    return {}; // a character set we do not read: the plain name, if any, serves
}

std::string plainValue(std::string_view value)
{
    std::string bytes(value);
    if (bytes.find('%') != std::string::npos) {
        const std::string decoded = percentDecoded(bytes);
        const bool wide = std::any_of(decoded.begin(), decoded.end(),
                                      [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        // Escapes count only when they yield non-ASCII UTF-8. "%E4%B8%AD.zip" becomes "中.zip",
        // while "100%25.zip" stays as sent, since its percent signs may be meant literally.
        if (wide && isValidUtf8(decoded))
            return decoded;
    }
    return isValidUtf8(bytes) ? bytes : latin1ToUtf8(bytes);
}

} // namespace

ContentDisposition parseContentDisposition(std::string_view header)
{
    ContentDisposition out;
    std::string plain;
    std::string extended;
    bool first = true;
    std::size_t i = 0;
    // The bound includes size() so that an empty header still passes once as the first part; the
    // step past each semicolon ends the loop after the last one.
    while (i <= header.size()) {
        // One ";"-separated part; quoted strings may hold ";" and "\"".
        std::string name;
        std::string value;
        bool inName = true;
        bool quoted = false;
        bool wasQuoted = false;
        for (; i < header.size(); ++i) {
            const char c = header[i];
            if (quoted) {
                if (c == '\\' && i + 1 < header.size())
                    value += header[++i];
                else if (c == '"')
                    quoted = false;
                else
                    value += c;
                continue;
            }
            if (c == ';')
                break;
            // Only the first "=" ends the name; later ones belong to the value. The first part is
            // the disposition type and takes no value.
            if (inName && c == '=' && !first) {
                inName = false;
                continue;
            }
            // A quote opens a string only at the start of a value, after optional blanks;
            // elsewhere it is an ordinary character.
            if (!inName && c == '"' && trimmedView(value).empty()) {
                value.clear();
                quoted = wasQuoted = true;
                continue;
            }
            (inName ? name : value) += c;
        }
        ++i;
        const std::string_view key = trimmedView(name);
        if (first) {
            out.attachment = equalsNoCase(key, "attachment");
            first = false;
            continue;
        }
        // Blanks inside quotes belong to the name, so only an unquoted value is trimmed.
        const std::string v = wasQuoted ? value : std::string(trimmedView(value));
        if (equalsNoCase(key, "filename*"))
            extended = extendedValue(v);
        else if (equalsNoCase(key, "filename"))
            plain = plainValue(v);
    }
    // Chosen after the loop, so the order of the two parameters does not matter, and an extended
    // value that could not be decoded leaves the plain one in force.
    out.fileName = !extended.empty() ? extended : plain;
    return out;
}
