// Fuzz target for the transport decoder: any input decodes without fault,
// the result never holds a zero byte nor more than one byte per two
// characters, and it survives an encode/decode round trip.
//
// Input layout: first byte = key length (mod 64), then the key, then the text.

#include "update/transportcipher.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t keyLength = std::min<std::size_t>(data[0] % 64, size - 1);
    const std::string_view key(reinterpret_cast<const char*>(data) + 1, keyLength);
    const std::string_view text(reinterpret_cast<const char*>(data) + 1 + keyLength,
                                size - 1 - keyLength);

    const std::string decoded = decodeTransportText(text, key, true, "");
    if (decoded.find('\0') != std::string::npos)
        std::abort();
    if (decoded.size() > (text.size() + 1) / 2)
        std::abort();
    if (decodeTransportText(encodeTransportText(decoded, key), key, true, "") != decoded)
        std::abort();
    return 0;
}
