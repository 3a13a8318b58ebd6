#include "transportcipher.h"

#include <array>
#include <cstdint>
#include <utility>

namespace transport_detail {

namespace {

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // The service only sends digits; anything else keeps the value the
    // original lookup gave it, so that such text decodes as it always did.
    return -2;
}

} // namespace

std::string hexToBytes(std::string_view text)
{
    std::string out;
    out.reserve(text.size() / 2 + 1);
    for (std::size_t pos = 0; pos < text.size(); pos += 2) {
        const std::size_t len = std::min<std::size_t>(2, text.size() - pos);
        int sum = 0;
        for (std::size_t k = 0; k < len; ++k)
            sum += digitValue(text[pos + k]) * (len - k - 1 == 1 ? 16 : 1);
        out.push_back(char(std::uint8_t(sum & 0xFF)));
    }
    return out;
}

void applyKeystream(std::string& data, std::string_view key)
{
    std::array<std::uint8_t, 256> s{};
    std::array<std::uint8_t, 256> k{};
    for (int n = 0; n < 256; ++n) {
        s[std::size_t(n)] = std::uint8_t(n);
        // A short key repeats; only the first 256 bytes of a long one count.
        k[std::size_t(n)] = key.empty() ? 0 : std::uint8_t(key[std::size_t(n) % key.size()]);
    }

    // The carried j is one more than the position just swapped: this is what
    // sets the service's cipher apart from the textbook one.
    unsigned j = 0;
    for (unsigned i = 0; i < 256; ++i) {
        const unsigned x = (j + s[i] + k[i]) % 256;
        std::swap(s[i], s[x]);
        j = x + 1;
    }

    unsigned gi = 0;
    unsigned gj = 0;
    for (char& byte : data) {
        const unsigned x = (gi + 1) % 256;
        gi = x + 1;
        const unsigned y = (gj + s[x]) % 256;
        gj = y + 1;
        std::swap(s[x], s[y]);
        byte = char(std::uint8_t(byte) ^ s[(s[x] + s[y]) % 256]);
    }
}

} // namespace transport_detail

std::string decodeTransportText(std::string_view encoded, std::string_view key,
                                bool use_given_key, std::string_view default_transport_key)
{
    std::string bytes = transport_detail::hexToBytes(encoded);
    transport_detail::applyKeystream(bytes, use_given_key ? key : default_transport_key);
    if (const auto zero = bytes.find('\0'); zero != std::string::npos)
        bytes.resize(zero);
    return bytes;
}

std::string encodeTransportText(std::string_view text, std::string_view key)
{
    std::string bytes(text);
    transport_detail::applyKeystream(bytes, key);
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = std::uint8_t(c);
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
    return out;
}
