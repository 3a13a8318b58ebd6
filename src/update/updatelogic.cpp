#include "updatelogic.h"

#include <sodium.h>

#include <cmath>
#include <memory>
#include <cstring>
#include <vector>

namespace {

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::optional<std::vector<unsigned char>> fromHex(std::string_view hex, std::size_t bytes)
{
    std::vector<unsigned char> out(bytes);
    std::size_t len = 0;
    if (hex.size() != bytes * 2
        || sodium_hex2bin(out.data(), out.size(), hex.data(), hex.size(), nullptr, &len, nullptr)
               != 0
        || len != bytes)
        return std::nullopt;
    return out;
}

// A signing key pair made from its seed; the secret half is wiped when it goes.
struct KeyPair
{
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    KeyPair() = default;
    KeyPair(const KeyPair&) = delete;
    KeyPair& operator=(const KeyPair&) = delete;
    ~KeyPair() { sodium_memzero(sk, sizeof sk); }
};

std::optional<std::vector<unsigned char>> fromHex(std::string_view hex, std::size_t bytes);

std::unique_ptr<KeyPair> keyPairOfSeed(std::string_view seedHex)
{
    if (!sodiumReady())
        return nullptr;
    const auto seed = fromHex(seedHex, crypto_sign_SEEDBYTES);
    if (!seed)
        return nullptr;
    auto keys = std::make_unique<KeyPair>();
    crypto_sign_seed_keypair(keys->pk, keys->sk, seed->data());
    return keys;
}

std::string toHex(const unsigned char* data, std::size_t size)
{
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, size);
    out.pop_back();
    return out;
}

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

std::string UpdateNotesAddress(const BuildSettings& settings)
{
    std::string base = settings.update_base_address;
    if (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/" + settings.update_app_path + "/jc.asp?yanzheng=gengxin&s="
           + settings.software_id;
}

std::string ReplacementScript(const std::string& x)
{
    const std::string updated = std::string(UPDATED_PREFIX) + x;
    return "@echo off\r\n"
           "Taskkill /f /im \"" + updated + "\"\r\n"
           "Del \"" + x + "\"\r\n"
           "ren \"" + DOWNLOAD_FILE_NAME + "\" \"" + updated + "\"\r\n"
           "start \"\" \"" + updated + "\"\r\n"
           "Del %0\r\n"
           "Exit";
}

std::string ReplacementShellScript(const std::string& x)
{
    const std::string updated = std::string(UPDATED_PREFIX) + x;
    return "#!/bin/sh\n"
           "pkill -x " + shellQuote(updated.substr(0, 15)) + " 2>/dev/null\n"
           "rm -f -- " + shellQuote(x) + "\n"
           "mv -f -- " + shellQuote(DOWNLOAD_FILE_NAME) + " " + shellQuote(updated) + "\n"
           "chmod +x -- " + shellQuote(updated) + "\n"
           "nohup ./" + shellQuote(updated) + " >/dev/null 2>&1 &\n"
           "rm -f -- \"$0\"\n"
           "exit 0\n";
}

int ProgressPosition(std::int64_t done, double total)
{
    if (total == 0)
        return 0;
    return int(std::lround(double(done) / total * 100.0)); // halves away from zero
}

std::string ProgressLine(int position)
{
    return "稍等一下，程序已更新了：" + std::to_string(position) + "%";
}

bool VerifyUpdateSignature(std::string_view data, std::string_view signatureBase64,
                           std::string_view publicKeyHex)
{
    if (!sodiumReady())
        return false;
    const auto key = fromHex(publicKeyHex, crypto_sign_PUBLICKEYBYTES);
    if (!key)
        return false;
    std::string trimmed(signatureBase64);
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r'
                                || trimmed.back() == ' '))
        trimmed.pop_back();
    unsigned char signature[crypto_sign_BYTES];
    std::size_t len = 0;
    if (sodium_base642bin(signature, sizeof signature, trimmed.data(), trimmed.size(), nullptr,
                          &len, nullptr, sodium_base64_VARIANT_ORIGINAL)
            != 0
        || len != crypto_sign_BYTES)
        return false;
    return crypto_sign_verify_detached(signature,
                                       reinterpret_cast<const unsigned char*>(data.data()),
                                       data.size(), key->data())
           == 0;
}

std::optional<std::string> SignUpdate(std::string_view data, std::string_view seedHex)
{
    const auto keys = keyPairOfSeed(seedHex);
    if (!keys)
        return std::nullopt;
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(data.data()),
                         data.size(), keys->sk);
    std::string out(sodium_base64_ENCODED_LEN(crypto_sign_BYTES, sodium_base64_VARIANT_ORIGINAL),
                    '\0');
    sodium_bin2base64(out.data(), out.size(), signature, sizeof signature,
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::optional<std::string> PublicKeyOfSeed(std::string_view seedHex)
{
    const auto keys = keyPairOfSeed(seedHex);
    if (!keys)
        return std::nullopt;
    return toHex(keys->pk, sizeof keys->pk);
}

std::string NewSigningSeed()
{
    sodiumReady();
    unsigned char seed[crypto_sign_SEEDBYTES];
    randombytes_buf(seed, sizeof seed);
    std::string hex = toHex(seed, sizeof seed);
    sodium_memzero(seed, sizeof seed);
    return hex;
}
