/*
 * Loads OpenSSL's crypto library at run time and gathers the functions needed into one table.
 * functions() runs the load once and hands out the table or null, so callers must test it before
 * use. newContext() and ContextFree go through the same table, so a cipher context is made and
 * freed by the same library.
 */
#include "base/crypto_library.h"

#include <QLibrary>

#include <openssl/opensslv.h>

namespace CryptoLibrary {

namespace {

// The pointer type is deduced from the table field, so the cast follows the field's declaration; a
// missing symbol leaves the field null.
template <typename Function>
bool resolve(QLibrary &library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

const Functions *load()
{
    // The library the headers belong to; it stays loaded for the life of the process.
#ifdef Q_OS_WIN
    static QLibrary library(QStringLiteral("libcrypto-%1-x64").arg(OPENSSL_VERSION_MAJOR));
#else
    // Asking for the headers' major version keeps the loaded functions in line with the
    // declarations compiled against.
    static QLibrary library(QStringLiteral("crypto"), OPENSSL_VERSION_MAJOR);
#endif
    static Functions table{};
    if (!library.load())
        return nullptr;
    // The chain stops at the first missing symbol and leaves later fields null. The table is
    // therefore withheld as a whole: without EVP_aes_256_gcm even a caller that wants only
    // RAND_bytes gets null.
    const bool complete = resolve(library, "EVP_CIPHER_CTX_new", table.cipherContextNew)
                          && resolve(library, "EVP_CIPHER_CTX_free", table.cipherContextFree)
                          && resolve(library, "EVP_CIPHER_CTX_ctrl", table.cipherContextControl)
                          && resolve(library, "EVP_aes_128_cbc", table.aes128Cbc)
                          && resolve(library, "EVP_aes_192_cbc", table.aes192Cbc)
                          && resolve(library, "EVP_aes_256_cbc", table.aes256Cbc)
                          && resolve(library, "EVP_aes_256_gcm", table.aes256Gcm)
                          && resolve(library, "EVP_EncryptInit_ex", table.encryptInit)
                          && resolve(library, "EVP_EncryptUpdate", table.encryptUpdate)
                          && resolve(library, "EVP_EncryptFinal_ex", table.encryptFinal)
                          && resolve(library, "EVP_DecryptInit_ex", table.decryptInit)
                          && resolve(library, "EVP_DecryptUpdate", table.decryptUpdate)
                          && resolve(library, "EVP_DecryptFinal_ex", table.decryptFinal)
                          && resolve(library, "RAND_bytes", table.randomBytes);
    return complete ? &table : nullptr;
}

} // namespace

const Functions *functions()
{
    // A failed load is remembered too, and is not tried again in this process.
    static const Functions *const loaded = load();
    return loaded;
}

void ContextFree::operator()(EVP_CIPHER_CTX *context) const
{
    // A context from newContext() exists only if the table loaded, so functions() is not tested
    // for null here.
    if (context)
        functions()->cipherContextFree(context);
}

CipherContext newContext()
{
    const Functions *crypto = functions();
    // Empty both when the library is unavailable and when OpenSSL can't create a context, so one
    // test covers both.
    return CipherContext(crypto ? crypto->cipherContextNew() : nullptr);
}

} // namespace CryptoLibrary
