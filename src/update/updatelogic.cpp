#include "updatelogic.h"

#include "config/siteaddresses.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Single quotes for /bin/sh: nothing inside is special.
std::string shellQuote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

} // namespace

std::string updateNotesAddress(const BuildSettings& settings)
{
    std::string base = settings.update_base_address;
    if (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/" + settings.update_app_path + "/jc.asp?yanzheng=gengxin&s="
           + settings.software_id;
}

namespace {

bool isWholeNumber(std::string_view s)
{
    return !s.empty() && s.size() <= 18
        && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// "1", "1.0.2": whole numbers of at most 9 digits, dot-separated.
std::optional<std::vector<long>> versionParts(std::string_view v)
{
    std::vector<long> parts;
    while (true) {
        const std::size_t dot = v.find('.');
        const std::string_view part = v.substr(0, dot);
        if (part.empty() || part.size() > 9
            || part.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        parts.push_back(std::stol(std::string(part)));
        if (dot == std::string_view::npos)
            return parts;
        v.remove_prefix(dot + 1);
    }
}

} // namespace

std::optional<int> compareVersions(std::string_view a, std::string_view b)
{
    auto x = versionParts(a);
    auto y = versionParts(b);
    if (!x || !y)
        return std::nullopt;
    const std::size_t n = std::max(x->size(), y->size());
    x->resize(n, 0);
    y->resize(n, 0);
    return *x < *y ? -1 : (*x == *y ? 0 : 1);
}

std::optional<Release> parseRelease(std::string_view text)
{
    if (text.size() > RELEASE_TEXT_LIMIT)
        return std::nullopt;
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += text[i];
        }
    }
    if (!line.empty())
        lines.push_back(line);
    if (lines.size() < 4 || lines.size() > 4 + RELEASE_MIRROR_LIMIT || lines[0] != "kivo-release 1")
        return std::nullopt;
    const auto value = [&lines](std::size_t i, std::string_view key) -> std::optional<std::string> {
        const std::string prefix = std::string(key) + " = ";
        if (lines[i].rfind(prefix, 0) != 0)
            return std::nullopt;
        return lines[i].substr(prefix.size());
    };
    const auto version = value(1, "version");
    const auto size = value(2, "size");
    const auto sha = value(3, "sha256");
    if (!version || !versionParts(*version) || !size || !isWholeNumber(*size) || !sha
        || sha->size() != 64 || sha->find_first_not_of("0123456789abcdef") != std::string::npos)
        return std::nullopt;
    Release release{*version, std::stoll(*size), *sha, {}};
    for (std::size_t i = 4; i < lines.size(); ++i) {
        const auto mirror = value(i, "mirror");
        if (!mirror || !isWebAddress(*mirror))
            return std::nullopt;
        release.mirrors.push_back(*mirror);
    }
    return release;
}

std::string releaseText(const Release& r)
{
    std::string text = "kivo-release 1\nversion = " + r.version + "\nsize = "
        + std::to_string(r.size) + "\nsha256 = " + r.sha256 + "\n";
    for (const std::string& m : r.mirrors)
        text += "mirror = " + m + "\n";
    return text;
}

std::string releaseAddress(const BuildSettings& settings)
{
    return settings.update_download_address + ".release";
}

void fillUpdateTransferTask(TransferTask& t, const std::string& address,
                            const std::string& localFile)
{
    t.options = TRANSFER_DOWNLOAD;
    t.address = address;
    t.interval_ms = 1000;
    t.worker_count = 5;
    t.local_file = localFile;
    t.connect_timeout_ms = 5000;
    t.send_timeout_ms = 5000;
    t.receive_timeout_ms = 10000;
    t.block_size = 10240;
}

namespace {
// Inside a quoted name cmd still expands "%...%" and "%1": a literal "%" is
// written "%%". Everything else ("&", "^", "(", ")", blanks, and "!" with
// delayed expansion off, as it is by default) is literal between quotes.
std::string batchQuoted(const std::string& name)
{
    std::string out = "\"";
    for (const char c : name) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out + "\"";
}
} // namespace

std::string replacementScript(const std::string& x, std::int64_t oldProcess)
{
    const std::string updated = batchQuoted(std::string(UPDATED_PREFIX) + x);
    const std::string old = batchQuoted(x);
    // The system's programs by their full path: cmd looks in the working
    // folder (the program's) first, where a downloaded "ping.bat" may lie.
    const std::string system = "\"%SystemRoot%\\System32\\";
    const std::string pause = system + "ping.exe\" -n 2 127.0.0.1 >nul";
    // Windows refuses to delete a running program: the old one is waited for
    // by its process id, a second at a time, at most 30 seconds.
    const std::string pid = std::to_string(oldProcess);
    return "@echo off\r\n"
           "set n=0\r\n"
           ":wait\r\n"
           + system + "tasklist.exe\" /fi \"PID eq " + pid + "\" /fo csv /nh 2>nul | " + system
           + "find.exe\" \"\"\"" + pid + "\"\"\" >nul\r\n"
           "if not errorlevel 1 if %n% lss 30 (set /a n+=1 >nul & " + pause + " & goto wait)\r\n"
           + system + "taskkill.exe\" /f /im " + updated + "\r\n"
           // The new build takes its name first (over a stale file of that
           // name); where it cannot (the download is still there: cmd's
           // error level is not reset by every command that works), nothing
           // is deleted and nothing started.
           "move /y \"" + DOWNLOAD_FILE_NAME + "\" " + updated + " >nul\r\n"
           "if exist \"" + DOWNLOAD_FILE_NAME + "\" goto end\r\n"
           // Where the process list says nothing (a system without tasklist's
           // filter), the delete itself waits: it fails while the old
           // program still runs. Both waits share the 30 seconds.
           ":del\r\n"
           "Del " + old + "\r\n"
           "if exist " + old + " if %n% lss 30 (set /a n+=1 >nul & " + pause + " & goto del)\r\n"
           "start \"\" " + updated + "\r\n"
           ":end\r\n"
           "Del %0\r\n"
           "Exit";
}

std::string replacementShellScript(const std::string& x, std::int64_t oldProcess)
{
    const std::string updated = std::string(UPDATED_PREFIX) + x;
    // The old program is ended by its process id (a name would be a pattern,
    // and cut at 15 bytes), and waited for, at most five seconds.
    const std::string pid = std::to_string(oldProcess);
    return "#!/bin/sh\n"
           "kill " + pid + " 2>/dev/null\n"
           "i=0; while kill -0 " + pid + " 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i+1)); done\n"
           // The new build takes its name first; only then does the old one
           // go. Where it cannot, the old program stays and starts again.
           "if mv -f -- " + shellQuote(DOWNLOAD_FILE_NAME) + " " + shellQuote(updated)
           + " && chmod +x -- " + shellQuote(updated) + "; then\n"
           "  rm -f -- " + shellQuote(x) + "\n"
           "  nohup ./" + shellQuote(updated) + " >/dev/null 2>&1 &\n"
           "else\n"
           "  rm -f -- " + shellQuote(DOWNLOAD_FILE_NAME) + "\n"
           "  nohup ./" + shellQuote(x) + " >/dev/null 2>&1 &\n"
           "fi\n"
           "rm -f -- \"$0\"\n"
           "exit 0\n";
}

bool updatedNameFits(const std::string& x)
{
    return std::string(UPDATED_PREFIX).size() + x.size() <= 255;
}

bool cmdCanWorkIn(std::string_view folder)
{
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    return !(folder.size() >= 2 && separator(folder[0]) && separator(folder[1]));
}

int progressPosition(std::int64_t done, double total)
{
    if (total == 0)
        return 0;
    return int(std::lround(double(done) / total * 100.0)); // halves away from zero
}

std::string progressLine(int position)
{
    return "稍等一下，程序已更新了：" + std::to_string(position) + "%";
}
