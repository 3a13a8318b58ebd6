#!/usr/bin/env python3
"""Derives the known-answer vectors of tst_transportcipher.cpp.

Written from the description of the transport form, separately from the C++
code, so that the test compares two independent readings of it. Run it to
print the vectors: python3 tests/unit/vectors/transport_vectors.py

A hand check of the digit rules (no keystream involved):
  "3f" -> 3*16 + 15 = 63 = 0x3F;  "3F" -> the same
  "7"  (odd last character alone) -> 7
  "G1" -> -2*16 + 1 = -31 -> low 8 bits: 256 - 31 = 225 = 0xE1
  "zz" -> -2*16 + -2 = -34 -> 222 = 0xDE
"""


def digit(c):
    if c in "0123456789ABCDEFabcdef":
        return "0123456789ABCDEF".index(c.upper())
    return -2


def hex_to_bytes(text):
    out = []
    for start in range(0, len(text), 2):
        group = text[start:start + 2]
        total = 0
        for n, c in enumerate(group):
            total += digit(c) * 16 ** (len(group) - n - 1)
        out.append(total % 256)  # Python's % gives the low 8 bits of negatives too
    return out


def keystream_xor(data, key):
    S = list(range(256))
    K = [key[n % len(key)] if key else 0 for n in range(256)]
    j = 0
    for i in range(256):
        x = (j + S[i] + K[i]) % 256
        S[i], S[x] = S[x], S[i]
        j = x + 1
    i = j = 0
    out = []
    for b in data:
        x = (i + 1) % 256
        i = x + 1
        y = (j + S[x]) % 256
        j = y + 1
        S[x], S[y] = S[y], S[x]
        out.append(b ^ S[(S[x] + S[y]) % 256])
    return out


def encode(text_bytes, key):
    return "".join("%02X" % b for b in keystream_xor(list(text_bytes), key))


def decode(hex_text, key):
    out = bytes(keystream_xor(hex_to_bytes(hex_text), key))
    return out.split(b"\0", 1)[0]


if __name__ == "__main__":
    cases = [
        (b"KIVOLAUNCHERUPDATE,NOTESKY", "Hello".encode()),
        (b"KIVOLAUNCHERUPDATE,NOTESKY", "修复已知问题，提升稳定性".encode("gbk")),
        (b"A", b"abc"),
        (b"", b"zero key"),
        (bytes(range(1, 256)) + b"XYZ", b"long key"),
    ]
    for key, text in cases:
        print("key=%r text=%r\n  encoded=%s" % (key, text, encode(text, key)))
    # Decoding a fixed, partly non-hexadecimal input with the demo key.
    for raw in ["00", "3f", "3F", "7", "G1", "zz", "0G1zz7"]:
        print("decode %r -> %s" % (raw, decode(raw, b"KIVOLAUNCHERUPDATE,NOTESKY").hex().upper()))
    # The keystream itself: what encoding zero bytes shows.
    print("keystream A x8:", encode(bytes(8), b"A"))
    print("keystream empty x8:", encode(bytes(8), b""))
