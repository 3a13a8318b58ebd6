#pragma once

// The byte-level parts of the online update. Plain C++.

#include "config/buildsettings.h"
#include "platform/transfer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* DOWNLOAD_FILE_NAME = "ZADUZI5.exe.tmp";
inline constexpr const char* SCRIPT_FILE_NAME = "5update.bat";
inline constexpr const char* SHELL_SCRIPT_FILE_NAME = "5update.sh";
inline constexpr const char* UPDATED_PREFIX = "已更新_";

// base (one trailing "/" removed) + "/" + app path + "/jc.asp?yanzheng=gengxin&s=" + id.
std::string UpdateNotesAddress(const BuildSettings& settings);

// Fills the members of the transfer record that the update sets for the
// download of address into localFile (five workers, its time-outs and block
// size); the others, the notification routine among them, stay as they are.
void FillUpdateTransferTask(TransferTask& task, const std::string& address,
                            const std::string& localFile);

// The replacement script for the executable file name x (UTF-8): seven lines
// joined by CR LF, none after the last. Every file name is quoted and start
// gets an empty title, so that a name with a blank or "&" cannot delete or
// run the wrong thing, and every "%" is doubled so that cmd cannot expand it.
std::string ReplacementScript(const std::string& x);

// The same steps for systems without cmd.exe, as a /bin/sh script; the
// running old program is oldProcess.
std::string ReplacementShellScript(const std::string& x, std::int64_t oldProcess);

// The progress bar's position: d / total x 100, halves away from zero; 0
// while the total is unknown (0).
int ProgressPosition(std::int64_t done, double total);

// "稍等一下，程序已更新了：" + position + "%".
std::string ProgressLine(int position);

// Whether signatureBase64 (base64 of a 64-byte Ed25519 detached signature)
// signs data under the public key (64 hexadecimal digits). Any malformed
// part, or no key at all, is a failed check.
bool VerifyUpdateSignature(std::string_view data, std::string_view signatureBase64,
                           std::string_view publicKeyHex);

// Signs data with a 32-byte seed (64 hexadecimal digits); base64 signature.
std::optional<std::string> SignUpdate(std::string_view data, std::string_view seedHex);
// The public key (hex) of a seed (hex).
std::optional<std::string> PublicKeyOfSeed(std::string_view seedHex);
// A new random seed (hex).
std::string NewSigningSeed();
