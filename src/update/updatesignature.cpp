// The update's signatures: Ed25519 through libsodium, kept apart from the
// rest of the update logic so that builds without libsodium can use that.

#include "updatelogic.h"

#include <sodium.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The static makes sodium_init run once, even with several threads calling; a failed start is
// remembered and not tried again.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Takes exactly two digits per byte, so a 32-byte key needs 64. A wrong length, a non-hex
// character or a short decode gives nullopt, never a partly filled key.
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

// Null when libsodium did not start or the seed is not valid hex of the seed's length. The same
// seed gives the same pair each time.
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
    // sodium_bin2hex also writes a closing NUL, so 32 bytes need 65 characters; pop_back then
    // leaves the 64 digits.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, size);
    out.pop_back();
    return out;
}

} // namespace

static bool verifyRaw(std::string_view data, std::string_view signatureBase64,
                           std::string_view publicKeyHex)
{
    if (!sodiumReady())
        return false;
    const auto key = fromHex(publicKeyHex, crypto_sign_PUBLICKEYBYTES);
    if (!key)
        return false;
    // A signature read from a text file may end in a line break. The decoder is given no
    // characters to ignore and would refuse it, so the end is trimmed; blanks inside still fail.
    std::string trimmed(signatureBase64);
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r'
                                || trimmed.back() == ' '))
        trimmed.pop_back();
    unsigned char signature[crypto_sign_BYTES];
    std::size_t len = 0;
    // The buffer size refuses a signature that is too long, and the len check one that is too
    // short, which would leave part of the buffer unset.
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

static std::optional<std::string> signRaw(std::string_view data, std::string_view seedHex)
{
    // The pair lives only for this call, so its secret half is wiped on return.
    const auto keys = keyPairOfSeed(seedHex);
    if (!keys)
        return std::nullopt;
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(data.data()),
                         data.size(), keys->sk);
    // The encoded length counts the closing NUL: 64 signature bytes make 88 characters in a string
    // of 89, which the resize below cuts to 88.
    std::string out(sodium_base64_ENCODED_LEN(crypto_sign_BYTES, sodium_base64_VARIANT_ORIGINAL),
                    '\0');
    sodium_bin2base64(out.data(), out.size(), signature, sizeof signature,
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::optional<std::string> publicKeyOfSeed(std::string_view seedHex)
{
    const auto keys = keyPairOfSeed(seedHex);
    if (!keys)
        return std::nullopt;
    return toHex(keys->pk, sizeof keys->pk);
}

// The seed comes back as 64 lower-case hex digits, the form publicKeyOfSeed and signFor take.
std::string newSigningSeed()
{
    sodiumReady();
    unsigned char seed[crypto_sign_SEEDBYTES];
    randombytes_buf(seed, sizeof seed);
    std::string hex = toHex(seed, sizeof seed);
    sodium_memzero(seed, sizeof seed);
    return hex;
}

namespace {

// The context each role's signatures are made over, ahead of the text.
std::string signedMessage(SignedRole role, std::string_view text)
{
    // The role's line is part of the signed bytes, so a release signature does not verify as a
    // catalogue feed. Changing either line makes signatures already made for that role fail.
    std::string message = role == SignedRole::Release ? "kivo-launcher signed release v1\n"
                                                      : "kivo-launcher signed catalogue feed v1\n";
    message.append(text);
    return message;
}

} // namespace

bool verifySigned(SignedRole role, std::string_view text, std::string_view signatureBase64,
                  std::string_view publicKeyHex)
{
    return verifyRaw(signedMessage(role, text), signatureBase64, publicKeyHex);
}

std::optional<std::string> signFor(SignedRole role, std::string_view text, std::string_view seedHex)
{
    return signRaw(signedMessage(role, text), seedHex);
}

// Gives 64 lower-case digits, so a plain text comparison needs the other side in lower case too.
std::string sha256HexOf(std::string_view bytes)
{
    sodiumReady();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return toHex(digest, sizeof digest);
}
