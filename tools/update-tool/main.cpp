// kivo-update-tool: the operator's tool for the update service.
//
//   kivo-update-tool encode-notes [--key-file FILE] < notes.txt > notes.hex
//   kivo-update-tool decode-notes [--key-file FILE] < notes.hex
//   kivo-update-tool keygen SECRET_FILE        (prints the public key)
//   kivo-update-tool sign FILE --secret SECRET_FILE   (prints the signature)
//
// Notes are UTF-8 on the operator's side and GBK bytes on the wire, as the
// program expects. The key is this build's transport key unless a key file
// is given; it is never printed.

#include "config/buildsettings.h"
#include "net/transportcipher.h"
#include "platform/codepage.h"
#include "update/updatelogic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

namespace {

constexpr int ExitUsage = 2;

int usage()
{
    std::cerr << "usage: kivo-update-tool encode-notes [--key-file FILE]\n"
                 "       kivo-update-tool decode-notes [--key-file FILE]\n"
                 "       kivo-update-tool keygen SECRET_FILE\n"
                 "       kivo-update-tool sign FILE --secret SECRET_FILE\n"
                 "encode-notes reads UTF-8 text on standard input and writes the hexadecimal\n"
                 "form the update service sends; decode-notes does the reverse.\n";
    return ExitUsage;
}

std::optional<std::string> readKeyFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A key file written by an editor ends with a line break that is not key.
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r'))
        key.pop_back();
    return key;
}

std::string readAll(std::istream& in)
{
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// Writes the secret seed readable by its owner only; never over an existing file.
int keygen(const std::string& secretFile)
{
    const std::string seed = NewSigningSeed();
    const int fd = ::open(secretFile.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        std::cerr << "kivo-update-tool: cannot create " << secretFile
                  << " (it must not exist yet)\n";
        return ExitUsage;
    }
    const std::string line = seed + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
    ::close(fd);
    if (!written)
        return ExitUsage;
    std::cout << *PublicKeyOfSeed(seed) << "\n";
    return 0;
}

int sign(int argc, char* argv[])
{
    if (argc != 5 || std::string(argv[3]) != "--secret")
        return usage();
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::cerr << "kivo-update-tool: cannot read " << argv[2] << "\n";
        return ExitUsage;
    }
    const std::string data = readAll(in);
    const auto secret = readKeyFile(argv[4]);
    // The key file holds the seed, optionally followed by the public key.
    const auto signature = secret ? SignUpdate(data, secret->substr(0, secret->find(' ')))
                                  : std::nullopt;
    if (!signature) {
        std::cerr << "kivo-update-tool: " << argv[4] << " is not a signing key\n";
        return ExitUsage;
    }
    std::cout << *signature << "\n";
    return 0;
}

int main(int argc, char* argv[])
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "keygen")
        return argc == 3 ? keygen(argv[2]) : usage();
    if (command == "sign")
        return sign(argc, argv);
    std::string key = BuildSettings::fromBuild().default_transport_key;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--key-file" && i + 1 < argc) {
            const auto fromFile = readKeyFile(argv[++i]);
            if (!fromFile) {
                std::cerr << "kivo-update-tool: cannot read the key file " << argv[i] << "\n";
                return ExitUsage;
            }
            key = *fromFile;
        } else {
            return usage();
        }
    }

    std::ios::sync_with_stdio(false);
    const std::string input = readAll(std::cin);

    if (command == "encode-notes") {
        const auto gbk = Utf8ToGbk(input);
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
        std::cout << EncodeTransportText(*gbk, key) << "\n";
        return 0;
    }
    if (command == "decode-notes") {
        std::string hex = input;
        while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r' || hex.back() == ' '))
            hex.pop_back();
        const std::string gbk = DecodeTransportText(hex, key, true, "");
        const auto utf8 = GbkToUtf8(gbk);
        if (!utf8) {
            std::cerr << "kivo-update-tool: the decoded bytes are not GBK text "
                         "(a different key?)\n";
            return ExitUsage;
        }
        std::cout << *utf8;
        return 0;
    }
    return usage();
}
