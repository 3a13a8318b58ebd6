#pragma once

// The byte-level parts of the online update. Plain C++.

#include "config/buildsettings.h"
#include "transfer/transfer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

inline constexpr const char* DOWNLOAD_FILE_NAME = "ZADUZI5.exe.tmp";
inline constexpr const char* SCRIPT_FILE_NAME = "5update.bat";
inline constexpr const char* SHELL_SCRIPT_FILE_NAME = "5update.sh";
inline constexpr const char* UPDATED_PREFIX = "已更新_";

// base (one trailing "/" removed) + "/" + app path + "/jc.asp?yanzheng=gengxin&s=" + id.
std::string updateNotesAddress(const BuildSettings& settings);

// A release: what the publisher says the new build is, in a small signed
// text (SignedRole::Release) published beside the build:
//   kivo-release 1
//   version = 1.0.2
//   size = 31457280
//   sha256 = 64 hexadecimal digits
// The lines in this order, LF or CR LF, nothing else but a final line end.
struct Release
{
    std::string version; // dot-separated whole numbers
    std::int64_t size = 0;
    std::string sha256; // lower-case hexadecimal
    // Other hosts of the build, tried in this order when the download
    // address fails (at most RELEASE_MIRROR_LIMIT); the size and hash check
    // what any of them sends.
    std::vector<std::string> mirrors;
    bool operator==(const Release&) const = default;
};
inline constexpr std::size_t RELEASE_MIRROR_LIMIT = 4;
inline constexpr std::size_t RELEASE_TEXT_LIMIT = 4096;
std::optional<Release> parseRelease(std::string_view text);
std::string releaseText(const Release& release);
// The release text's address (the build's + ".release"); its signature is
// at that address + ".sig".
std::string releaseAddress(const BuildSettings& settings);

// Compares dot-separated versions number by number ("1.0.10" > "1.0.9",
// "1.0" == "1.0.0"): below zero, zero or above. Nothing for a malformed one.
std::optional<int> compareVersions(std::string_view a, std::string_view b);

// Fills the members of the transfer record that the update sets for the
// download of address into localFile (five workers, its time-outs and block
// size); the others, the notification routine among them, stay as they are.
void fillUpdateTransferTask(TransferTask& task, const std::string& address,
                            const std::string& localFile);

// The replacement script for the executable file name x (UTF-8), the old
// program running as oldProcess: lines joined by CR LF, none after the
// last. It waits (bounded) for the old program to end, moves the new build
// into its name (over any stale file of that name), and only when that
// worked deletes the old program and starts the new build. The system's
// programs are called by their full path. Every file name is quoted and
// start gets an empty title, so that a name with a blank or "&" cannot
// delete or run the wrong thing, and every "%" is doubled so that cmd cannot
// expand it.
std::string replacementScript(const std::string& x, std::int64_t oldProcess);

#ifdef _WIN32
// That script's bytes as cmd will read them; nullopt when cmd's code page
// cannot hold its names, which would then name other files.
std::optional<std::string> replacementScriptText(const std::string& x, std::int64_t oldProcess);
#endif

// The same steps for systems without cmd.exe, as a /bin/sh script; the
// running old program is oldProcess.
std::string replacementShellScript(const std::string& x, std::int64_t oldProcess);

// Whether the new build's name, "已更新_" + x, is one the file systems take
// (at most 255 bytes of UTF-8, and so at most 255 UTF-16 units). A longer
// one could never replace the program: no update is tried.
bool updatedNameFits(const std::string& x);

// Whether cmd takes the folder as its current one: not a network share's
// path (two separators first), which it refuses, running in the Windows
// folder instead, where the script's names would mean other files.
bool cmdCanWorkIn(std::string_view folder);

// The progress bar's position: d / total x 100, halves away from zero; 0
// while the total is unknown (0).
int progressPosition(std::int64_t done, double total);

// "稍等一下，程序已更新了：" + position + "%".
std::string progressLine(int position);

// What a signed text is for. The signature covers a context naming the role
// and then the text's exact bytes, so that a signature made for one role
// never verifies as the other (a feed served as a release, or the reverse).
enum class SignedRole
{
    Release,
    CatalogueFeed,
};
// Whether signatureBase64 (base64 of a 64-byte Ed25519 detached signature)
// signs text for role under the public key (64 hexadecimal digits). Any
// malformed part, or no key at all, is a failed check.
bool verifySigned(SignedRole role, std::string_view text, std::string_view signatureBase64,
                  std::string_view publicKeyHex);
// Signs text for role with a 32-byte seed (64 hexadecimal digits); base64.
std::optional<std::string> signFor(SignedRole role, std::string_view text,
                                   std::string_view seedHex);

// The public key (hex) of a seed (hex).
std::optional<std::string> publicKeyOfSeed(std::string_view seedHex);
// SHA-256 of bytes, lower-case hexadecimal.
std::string sha256HexOf(std::string_view bytes);

// A new random seed (hex).
std::string newSigningSeed();
