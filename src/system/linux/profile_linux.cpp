// The profile file on Linux: read whole, and replaced whole through a
// temporary file beside it, as the system's calls do on Windows.

#include "system/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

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

std::optional<std::string> readProfileString(const std::string& path, std::string_view section,
                                             std::string_view key)
{
    const std::optional<std::string> text = readFile(path);
    if (!text)
        return std::nullopt;
    return profileValue(*text, section, key);
}

bool writeProfileString(const std::string& path, std::string_view section, std::string_view key,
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
    const std::string updated = setProfileString(text, section, key, value);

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
    // Appended rather than joined with +: GCC 12 at -O2 warns (-Wrestrict) of
    // an overlap that cannot happen in that join.
    std::string leaf = ".";
    leaf += fs::path(target).filename().string();
    leaf += ".XXXXXX";
    std::string temporary = (folder.empty() ? fs::path(".") : folder) / leaf;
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
