#include "profile.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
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

std::string SetProfileString(std::string_view text, std::string_view section,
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
            out += text.substr(l.end);
            return out;
        }
        if (!trim(line).empty())
            sectionEnd = l.next;
    }

    if (sectionEnd) {
        std::string out(text.substr(0, *sectionEnd));
        if (!out.empty() && out.back() != '\n')
            out += eol;
        out += keyLine + eol;
        out += text.substr(*sectionEnd);
        return out;
    }
    std::string out(text);
    if (!out.empty() && out.back() != '\n')
        out += eol;
    out += "[" + std::string(section) + "]" + eol + keyLine + eol;
    return out;
}

int ProfileInt(std::string_view value)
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
        if (n > std::numeric_limits<int>::max())
            n = std::numeric_limits<int>::max(); // saturate
    }
    return int(negative ? -n : n);
}

// The file itself. On Windows the system's private-profile calls read and
// write it (system/win/profile_win.cpp).
#if !defined(_WIN32)

namespace {

// Profile files larger than this are not ours to parse; reading them
// would only cost time. The system's calls give up on them too.
constexpr std::uintmax_t MaxProfileSize = 64ull * 1024 * 1024;

std::optional<std::string> readFile(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::nullopt;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > MaxProfileSize)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

std::optional<std::string> ReadProfileString(const std::string& path, std::string_view section,
                                             std::string_view key)
{
    const std::optional<std::string> text = readFile(path);
    if (!text)
        return std::nullopt;
    const std::string_view all = *text;
    bool inSection = false;
    for (const Line& l : splitLines(all)) {
        const std::string_view line = all.substr(l.begin, l.end - l.begin);
        if (const auto name = sectionName(line)) {
            inSection = equalsNoCase(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto k = keyName(line); k && equalsNoCase(*k, key))
            return std::string(trim(line.substr(line.find('=') + 1)));
    }
    return std::nullopt;
}

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string text;
    if (fs::exists(path, ec)) {
        if (!fs::is_regular_file(path, ec))
            return false; // a folder (or something else) in its place
        struct stat st{};
        if (::stat(path.c_str(), &st) != 0 || !(st.st_mode & S_IWUSR))
            return false; // read-only: left as it is, as the system's call does
        const std::optional<std::string> current = readFile(path);
        if (!current)
            return false; // unreadable or too large: never replaced by a stub
        text = *current;
    }
    const std::string updated = SetProfileString(text, section, key, value);

    // A symbolic link stays a link: the file it points to is the one replaced.
    std::string target = path;
    if (fs::is_symlink(path, ec)) {
        const fs::path resolved = fs::weakly_canonical(path, ec);
        if (ec)
            return false;
        target = resolved.string();
    }
    // The replaced file keeps its mode; a new one gets the usual mode.
    mode_t mode = 0666;
    bool existed = false;
    if (struct stat st{}; ::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
        existed = true;
    }

    // A temporary name of our own beside it (never a user's file), written
    // whole and synced before it takes the file's place.
    const fs::path folder = fs::path(target).parent_path();
    std::string temporary =
        (folder.empty() ? fs::path(".") : folder) / ("." + fs::path(target).filename().string() + ".XXXXXX");
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    const auto fail = [&] {
        ::unlink(temporary.c_str());
        return false;
    };
    std::size_t written = 0;
    while (written < updated.size()) {
        const ssize_t n = ::write(fd, updated.data() + written, updated.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return fail();
        }
        written += std::size_t(n);
    }
    // mkstemp makes 0600; an existing file's mode is kept, a new file's
    // follows the umask as any new file does.
    if (!existed) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
        ::close(fd);
        return fail();
    }
    if (::close(fd) != 0)
        return fail();
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return fail();
    // The rename itself is made durable with its folder.
    if (const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

#endif
