// Makes the demo build's update signing key: prints a fresh random seed and
// its Ed25519 public key, both in hexadecimal.
#include <sodium.h>
#include <cstdio>

int main()
{
    unsigned char seed[crypto_sign_SEEDBYTES], pk[crypto_sign_PUBLICKEYBYTES],
        sk[crypto_sign_SECRETKEYBYTES];
    char seedHex[2 * sizeof seed + 1], pkHex[2 * sizeof pk + 1];
    if (sodium_init() < 0)
        return 1;
    randombytes_buf(seed, sizeof seed);
    crypto_sign_seed_keypair(pk, sk, seed);
    sodium_bin2hex(seedHex, sizeof seedHex, seed, sizeof seed);
    sodium_bin2hex(pkHex, sizeof pkHex, pk, sizeof pk);
    printf("%s %s", seedHex, pkHex);
    return 0;
}
