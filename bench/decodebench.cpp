// decodeTransportText throughput: a text of the given size is enciphered
// once, then decoded again and again; prints MB/s (10^6 bytes of encoded
// input a second) for each round.
//
//   bench-decode MEGABYTES ROUNDS

#include "update/transportcipher.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char* argv[])
{
    const long megabytes = argc > 1 ? std::max(1L, std::atol(argv[1])) : 8;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string key = "bench-transport-key";

    std::string text(std::size_t(megabytes) * 500000, '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = char('A' + (i * 7 + i / 13) % 26);
    const std::string encoded = encodeTransportText(text, key);

    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        const std::string decoded = decodeTransportText(encoded, key, true, {});
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (decoded != text) {
            std::fprintf(stderr, "bench-decode: the text did not come back\n");
            return 1;
        }
        std::printf("%.3f\n", double(encoded.size()) / 1e6 / seconds);
    }
    return 0;
}
