// kivo-update-tool: the operator's tool for the update service.
//
//   kivo-update-tool encode-notes [--key-file FILE] < notes.txt > notes.hex
//   kivo-update-tool decode-notes [--key-file FILE] < notes.hex
//   kivo-update-tool keygen SECRET_FILE        (prints the public key)
//   kivo-update-tool sign-release BUILD --version V --secret SECRET_FILE
//                                      (writes BUILD.release and BUILD.release.sig)
//   kivo-update-tool sign-catalogue FEED --secret SECRET_FILE [--sequence N]
//                                   [--expires-in DAYS]
//                       (puts the header in front of FEED: role, sequence (default: the
//                        time in seconds) and expiry (default: in 30 days); writes FEED.sig)
//
// Notes are UTF-8 on the operator's side and GBK bytes on the wire, as the
// program expects. The key is this build's transport key unless a key file
// is given; it is never printed.

#include "catalogue/cataloguefeed.h"
#include "config/buildsettings.h"
#include "config/siteaddresses.h"
#include "system/codepage.h"
#include "update/transportcipher.h"
#include "update/updatelogic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace {

constexpr int ExitUsage = 2;
constexpr int ExitOutput = 1;

// Writes text to standard output and makes sure it got there: a full disk or
// a closed pipe is a failure, never a silent success.
bool emit(const std::string& text)
{
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
        return false;
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

int outputFailed()
{
    std::cerr << "kivo-update-tool: cannot write to standard output\n";
    return ExitOutput;
}

// The transport key's fixed form: 26 characters, upper-case Latin letters
// and exactly one comma. Anything else cannot be the update service's key.
bool isTransportKey(const std::string& key)
{
    if (key.size() != 26)
        return false;
    int commas = 0;
    for (const char c : key) {
        if (c == ',')
            ++commas;
        else if (c < 'A' || c > 'Z')
            return false;
    }
    return commas == 1;
}

// A regular file's whole content; nullopt (and a message) otherwise.
std::optional<std::string> readRegularFile(const std::string& path, const char* what)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        std::cerr << "kivo-update-tool: cannot read " << what << " " << path << ": "
                  << std::strerror(errno) << "\n";
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        std::cerr << "kivo-update-tool: " << path << " is not a file\n";
        return std::nullopt;
    }
    // Read in one go: a program is large, and a character at a time took
    // seconds in a sanitised build.
    std::ifstream in(path, std::ios::binary);
    std::string data(static_cast<std::size_t>(st.st_size), '\0');
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    if (!in || in.peek() != std::char_traits<char>::eof()) {
        std::cerr << "kivo-update-tool: cannot read " << what << " " << path << "\n";
        return std::nullopt;
    }
    return data;
}

int usage()
{
    std::cerr << "usage: kivo-update-tool encode-notes [--key-file FILE]\n"
                 "       kivo-update-tool decode-notes [--key-file FILE]\n"
                 "       kivo-update-tool keygen SECRET_FILE\n"
                 "       kivo-update-tool sign-release BUILD --version V --secret SECRET_FILE"
                 " [--mirror ADDRESS]...\n"
                 "       kivo-update-tool sign-catalogue FEED --secret SECRET_FILE"
                 " [--sequence N] [--expires-in DAYS]\n"
                 "encode-notes reads UTF-8 text on standard input and writes the hexadecimal\n"
                 "form the update service sends; decode-notes does the reverse.\n";
    return ExitUsage;
}

std::optional<std::string> readKeyFile(const std::string& path, const char* what)
{
    auto key = readRegularFile(path, what);
    if (!key)
        return std::nullopt;
    // A key file written by an editor ends with a line break that is not key.
    while (!key->empty() && (key->back() == '\n' || key->back() == '\r'))
        key->pop_back();
    return key;
}

std::string readAll(std::istream& in)
{
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// Writes the secret seed readable by its owner only; never over an existing
// file. The secret is kept only once its public key has been shown: a secret
// whose public key nobody saw could never be used.
int keygen(const std::string& secretFile)
{
    const std::string seed = newSigningSeed();
    const int fd = ::open(secretFile.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        std::cerr << "kivo-update-tool: cannot create " << secretFile << ": "
                  << std::strerror(errno) << " (it must not exist yet)\n";
        return ExitUsage;
    }
    const std::string line = seed + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == ssize_t(line.size())
        && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        std::cerr << "kivo-update-tool: cannot write " << secretFile << "\n";
        ::unlink(secretFile.c_str());
        return ExitOutput;
    }
    if (!emit(*publicKeyOfSeed(seed) + "\n")) {
        ::unlink(secretFile.c_str());
        std::cerr << "kivo-update-tool: the public key could not be shown; " << secretFile
                  << " was removed again\n";
        return ExitOutput;
    }
    return 0;
}

// The signature of data, for role, under the secret in secretFile; says why not.
std::optional<std::string> signWithSecretFile(SignedRole role, const std::string& data,
                                              const char* secretFile)
{
    const auto secret = readKeyFile(secretFile, "the secret key file");
    if (!secret)
        return std::nullopt;
    // The key file holds the seed, optionally followed by the public key.
    auto signature = signFor(role, data, secret->substr(0, secret->find(' ')));
    if (!signature)
        std::cerr << "kivo-update-tool: " << secretFile << " is not a signing key\n";
    return signature;
}

// Writes text to path whole, or says why not.
bool writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
        std::cerr << "kivo-update-tool: cannot write " << path << "\n";
    return bool(out);
}

// The release of a build: its version, size and SHA-256, signed. What the
// program installs is only ever what such a release names.
int signRelease(int argc, char* argv[])
{
    if (argc < 7 || argc % 2 == 0 || std::string(argv[3]) != "--version"
        || std::string(argv[5]) != "--secret")
        return usage();
    // Other hosts of the same build, in the order the program tries them.
    std::vector<std::string> mirrors;
    for (int i = 7; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) != "--mirror")
            return usage();
        if (!isWebAddress(argv[i + 1])) {
            std::cerr << "kivo-update-tool: " << argv[i + 1] << " is not a web address\n";
            return ExitUsage;
        }
        mirrors.emplace_back(argv[i + 1]);
    }
    if (mirrors.size() > RELEASE_MIRROR_LIMIT) {
        std::cerr << "kivo-update-tool: at most " << RELEASE_MIRROR_LIMIT << " mirrors\n";
        return ExitUsage;
    }
    const std::string version = argv[4];
    if (!compareVersions(version, version)) {
        std::cerr << "kivo-update-tool: " << version
                  << " is no version (whole numbers separated by dots, as 1.0.2)\n";
        return ExitUsage;
    }
    const auto build = readRegularFile(argv[2], "the build");
    if (!build)
        return ExitUsage;
    if (build->empty()) {
        std::cerr << "kivo-update-tool: " << argv[2] << " is empty\n";
        return ExitUsage;
    }
    const std::string text =
        releaseText({version, std::int64_t(build->size()), sha256HexOf(*build), mirrors});
    const auto signature = signWithSecretFile(SignedRole::Release, text, argv[6]);
    if (!signature)
        return ExitUsage;
    const std::string releaseFile = std::string(argv[2]) + ".release";
    if (!writeFile(releaseFile, text) || !writeFile(releaseFile + ".sig", *signature + "\n"))
        return ExitOutput;
    std::cerr << "kivo-update-tool: version " << version << ", " << build->size()
              << " bytes; wrote " << releaseFile << " and " << releaseFile << ".sig\n";
    return 0;
}

// Puts the header in front of the operator's feed, checks the result's form
// as the program will, then writes FEED and FEED.sig: a feed the program
// would refuse is never signed. The sequence defaults to the time in
// seconds, so that each signing is newer than the last without keeping
// count anywhere.
int signCatalogue(int argc, char* argv[])
{
    const char* secretFile = nullptr;
    const char* sequenceArg = nullptr;
    const char* daysArg = nullptr;
    if (argc < 5 || argc % 2 == 0)
        return usage();
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char** value = option == "--secret"       ? &secretFile
                             : option == "--sequence"   ? &sequenceArg
                             : option == "--expires-in" ? &daysArg
                                                        : nullptr;
        if (!value || *value)
            return usage(); // unknown, or given twice
        *value = argv[i + 1];
    }
    if (!secretFile)
        return usage();
    const auto wholeNumber = [](const char* text,
                                std::size_t digits) -> std::optional<std::uint64_t> {
        const std::string s = text;
        if (s.empty() || s.size() > digits ||
            s.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        return std::stoull(s);
    };
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    std::uint64_t sequence = std::uint64_t(now);
    if (sequenceArg) {
        const auto n = wholeNumber(sequenceArg, 16);
        if (!n || *n > CATALOGUE_SEQUENCE_LIMIT) {
            std::cerr << "kivo-update-tool: " << sequenceArg
                      << " is no sequence (a whole number from 0 to 2^53)\n";
            return ExitUsage;
        }
        sequence = *n;
    }
    std::uint64_t days = 30;
    if (daysArg) {
        const auto n = wholeNumber(daysArg, 4);
        if (!n || *n < 1 || *n > 3650) {
            std::cerr << "kivo-update-tool: " << daysArg
                      << " is no number of days to expiry (1 to 3650)\n";
            return ExitUsage;
        }
        days = *n;
    }
    const auto written = readRegularFile(argv[2], "the feed");
    if (!written)
        return ExitUsage;
    std::vector<std::size_t> sourceLines;
    const std::string feed =
        withCatalogueFeedHeader(*written, sequence, now + std::int64_t(days) * 86400, &sourceLines);
    const FeedResult parsed = parseCatalogueFeed(feed);
    if (!parsed.feed) {
        // The operator's line numbers, not those of the text with its header.
        std::string why = parsed.error;
        if (parsed.line > 0 && parsed.line <= sourceLines.size() && sourceLines[parsed.line - 1])
            why = "line " + std::to_string(sourceLines[parsed.line - 1]) +
                  why.substr(why.find(':'));
        std::cerr << "kivo-update-tool: " << argv[2] << ": " << why << "\n";
        return ExitUsage;
    }
    const auto signature = signWithSecretFile(SignedRole::CatalogueFeed, feed, secretFile);
    if (!signature)
        return ExitUsage;
    const std::string sigFile = std::string(argv[2]) + ".sig";
    if (!writeFile(argv[2], feed) || !writeFile(sigFile, *signature + "\n"))
        return ExitOutput;
    std::cerr << "kivo-update-tool: " << parsed.feed->entries.size() << " entries, sequence "
              << sequence << ", expires " << formatFeedTime(parsed.feed->expiresUnix)
              << "; wrote " << argv[2] << " and " << sigFile << "\n";
    return 0;
}

int main(int argc, char* argv[])
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "keygen")
        return argc == 3 ? keygen(argv[2]) : usage();
    if (command == "sign-release")
        return signRelease(argc, argv);
    if (command == "sign-catalogue")
        return signCatalogue(argc, argv);
    std::string key = BuildSettings::fromBuild().default_transport_key;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--key-file" && i + 1 < argc) {
            const auto fromFile = readKeyFile(argv[++i], "the key file");
            if (!fromFile)
                return ExitUsage;
            if (!isTransportKey(*fromFile)) {
                std::cerr << "kivo-update-tool: " << argv[i]
                          << " holds no transport key (26 characters: upper-case letters "
                             "and one comma)\n";
                return ExitUsage;
            }
            key = *fromFile;
        } else {
            return usage();
        }
    }

    const std::string input = readAll(std::cin);

    if (command == "encode-notes") {
        const auto gbk = utf8ToGbk(input);
        if (!gbk) {
            std::cerr << "kivo-update-tool: the notes hold text that GBK cannot represent "
                         "(or are not valid UTF-8); nothing was written\n";
            return ExitUsage;
        }
        if (gbk->find('\0') != std::string::npos) {
            std::cerr << "kivo-update-tool: the notes hold a zero byte, which would end them "
                         "early; nothing was written\n";
            return ExitUsage;
        }
        return emit(encodeTransportText(*gbk, key) + "\n") ? 0 : outputFailed();
    }
    if (command == "decode-notes") {
        std::string hex = input;
        while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r' || hex.back() == ' '))
            hex.pop_back();
        const std::string gbk = decodeTransportText(hex, key, true, "");
        const auto utf8 = gbkToUtf8(gbk);
        if (!utf8) {
            std::cerr << "kivo-update-tool: the decoded bytes are not GBK text "
                         "(a different key?)\n";
            return ExitUsage;
        }
        return emit(*utf8) ? 0 : outputFailed();
    }
    return usage();
}
