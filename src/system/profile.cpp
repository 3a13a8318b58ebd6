/*
 * Reads and edits INI text held in memory. The text is cut into lines kept as byte offsets, each
 * line is recognised as a section heading, a key or something else, and both the reader and the
 * setter walk the lines with a flag that tells whether they are inside the wanted section. Edits
 * splice the text at those offsets, which is what carries comments, blank lines and other keys
 * over untouched.
 */
#include "profile.h"

#include <cctype>
#include <limits>
#include <vector>

namespace {

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // The cast matters for bytes from 128 up, as in GBK or UTF-8 names: tolower is undefined for
    // negative values other than EOF.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i]))
            != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view trim(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

struct Line
{
    std::size_t begin; // offset of the line in the text
    std::size_t end;   // offset just past its content (before "\r\n" or "\n")
    std::size_t next;  // offset of the next line
};

// "a\r\nb" gives {0, 1, 3} and {3, 4, 4}. An empty text gives no lines, and a final line end does
// not open another, empty one.
std::vector<Line> splitLines(std::string_view text)
{
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t nl = text.find('\n', pos);
        const std::size_t stop = nl == std::string_view::npos ? text.size() : nl;
        std::size_t end = stop;
        if (end > pos && text[end - 1] == '\r')
            --end;
        lines.push_back({pos, end, nl == std::string_view::npos ? text.size() : nl + 1});
        pos = lines.back().next;
    }
    return lines;
}

// "[name]" gives name; anything else gives nullopt.
std::optional<std::string_view> sectionName(std::string_view line)
{
    line = trim(line);
    if (line.size() < 2 || line.front() != '[')
        return std::nullopt;
    // Text after the first ']' is ignored: "[a] x" names section a.
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trim(line.substr(1, close - 1));
}

// "key=value" gives key; comments and other lines give nullopt.
std::optional<std::string_view> keyName(std::string_view line)
{
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == ';')
        return std::nullopt;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return trim(line.substr(0, eq));
}

} // namespace

// Three outcomes: the key's line is replaced, a line is added to the existing section, or section
// and key are added at the end. Only the first section of that name is searched.
std::string setProfileString(std::string_view text, std::string_view section,
                             std::string_view key, std::string_view value)
{
    const std::vector<Line> lines = splitLines(text);
    // New lines follow the file's own line ends.
    const std::string eol = text.find("\r\n") != std::string_view::npos || text.empty() ? "\r\n"
                                                                                        : "\n";
    const std::string keyLine = std::string(key) + "=" + std::string(value);

    bool inSection = false;
    std::optional<std::size_t> sectionEnd; // where a new key of the section goes
    for (const Line& l : lines) {
        const std::string_view line = text.substr(l.begin, l.end - l.begin);
        if (const auto name = sectionName(line)) {
            if (inSection)
                break; // the section ended without the key
            inSection = equalsNoCase(*name, section);
            if (inSection)
                sectionEnd = l.next;
            continue;
        }
        if (!inSection)
            continue;
        if (const auto k = keyName(line); k && equalsNoCase(*k, key)) {
            // Replace this line's content; its line end and all else stay.
            std::string out(text.substr(0, l.begin));
            out += keyLine;
            // Starting at end rather than next keeps the old line's own line end behind the new
            // content.
            out += text.substr(l.end);
            return out;
        }
        // Only lines with content move the insertion point, so a new key lands above the blank
        // lines before the next section. In "[a]\nx=1\n\n[b]" it stays at 8, just after x=1.
        if (!trim(line).empty())
            sectionEnd = l.next;
    }

    if (sectionEnd) {
        std::string out(text.substr(0, *sectionEnd));
        // The section may close the text without a line end; the new key would otherwise run on
        // from its last line.
        if (!out.empty() && out.back() != '\n')
            out += eol;
        out += keyLine + eol;
        out += text.substr(*sectionEnd);
        return out;
    }
    // No such section yet, so it goes at the end with the key below it.
    std::string out(text);
    if (!out.empty() && out.back() != '\n')
        out += eol;
    // Appended piece by piece: "[" + a temporary string makes GCC 12 at -O2
    // warn (-Wrestrict) of an overlap that cannot happen.
    out += '[';
    out += section;
    out += ']';
    out += eol;
    out += keyLine;
    out += eol;
    return out;
}

// Reading stops at the first character that is not a digit: " -12px" gives -12, "abc" gives 0.
int profileInt(std::string_view value)
{
    std::size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) {
        negative = value[i] == '-';
        ++i;
    }
    long long n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        n = n * 10 + (value[i] - '0');
        // Capping after each digit keeps n * 10 far within long long however many digits follow;
        // "99999999999" gives 2147483647.
        if (n > std::numeric_limits<int>::max())
            n = std::numeric_limits<int>::max(); // saturate
    }
    return int(negative ? -n : n);
}

// The first matching key in the text wins, and a later section with the same name is searched as
// well.
std::optional<std::string> profileValue(std::string_view all, std::string_view section,
                                        std::string_view key)
{
    bool inSection = false;
    for (const Line& l : splitLines(all)) {
        const std::string_view line = all.substr(l.begin, l.end - l.begin);
        if (const auto name = sectionName(line)) {
            inSection = equalsNoCase(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        // The line is split at its first '=', so "k=a=b" gives "a=b"; "k=" gives an empty string,
        // not nullopt.
        if (const auto k = keyName(line); k && equalsNoCase(*k, key))
            return std::string(trim(line.substr(line.find('=') + 1)));
    }
    return std::nullopt;
}
