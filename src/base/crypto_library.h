#pragma once

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

// The few functions of the system's OpenSSL library the ciphers use, resolved when first asked
// for instead of at start-up: the library is among the largest the client would otherwise map
// and relocate before its first frame, and most starts need no cipher until later.
namespace CryptoLibrary {

struct Functions
{
    decltype(&EVP_CIPHER_CTX_new) cipherContextNew;
    decltype(&EVP_CIPHER_CTX_free) cipherContextFree;
    decltype(&EVP_CIPHER_CTX_ctrl) cipherContextControl;
    decltype(&EVP_aes_128_cbc) aes128Cbc;
    decltype(&EVP_aes_192_cbc) aes192Cbc;
    decltype(&EVP_aes_256_cbc) aes256Cbc;
    decltype(&EVP_aes_256_gcm) aes256Gcm;
    decltype(&EVP_EncryptInit_ex) encryptInit;
    decltype(&EVP_EncryptUpdate) encryptUpdate;
    decltype(&EVP_EncryptFinal_ex) encryptFinal;
    decltype(&EVP_DecryptInit_ex) decryptInit;
    decltype(&EVP_DecryptUpdate) decryptUpdate;
    decltype(&EVP_DecryptFinal_ex) decryptFinal;
    decltype(&RAND_bytes) randomBytes;
};

// The functions, loaded on the first call (from any thread); none when the library or one of
// them cannot be found, and every cipher step then fails as it would on a cipher error.
const Functions *functions();

struct ContextFree
{
    void operator()(EVP_CIPHER_CTX *context) const;
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

// A new cipher context, empty when the library is missing or out of memory.
CipherContext newContext();

} // namespace CryptoLibrary
