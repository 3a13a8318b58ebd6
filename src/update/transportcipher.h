#pragma once

// The update service's transport form: bytes enciphered with a keystream
// and written as hexadecimal digits. Texts are byte strings (GBK on the
// target systems) and end at their first zero byte.

#include <string>
#include <string_view>

// Turns the service's hexadecimal text back into plain text. With
// use_given_key false the key argument is ignored and default_transport_key
// is used. Never fails: any input decodes into some bytes.
std::string decodeTransportText(std::string_view encoded, std::string_view key,
                                bool use_given_key, std::string_view default_transport_key);

// The inverse: enciphers text with the key and writes each byte as two
// upper-case hexadecimal digits. Decoding the result with the same key
// gives text back, up to its first zero byte.
std::string encodeTransportText(std::string_view text, std::string_view key);

namespace transport_detail {
// Hexadecimal text to bytes, two characters a byte (an odd last character
// alone makes one byte). A character outside the digits counts as -2; each
// group keeps the low 8 bits of its sum.
std::string hexToBytes(std::string_view text);
// XORs data in place with the keystream of key.
void applyKeystream(std::string& data, std::string_view key);
} // namespace transport_detail
