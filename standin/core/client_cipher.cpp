/*
 * Encrypts text with AES in CBC mode through OpenSSL and returns it as Base64. encipher draws a
 * random four-character prefix and passes it to encipherWithPrefix, which gives a repeatable
 * result for a given prefix. Failures show as an empty result, so callers have to test for that.
 */
#include "client_cipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace ClientCipher {

QString encipherWithPrefix(const QString &plain, const QString &keyText, const QString &prefix)
{
    const QByteArray key = keyText.toUtf8();
    const QByteArray iv = keyText.left(16).toUtf8();
    const EVP_CIPHER *cipher = nullptr;
    // The size is counted in UTF-8 bytes, not characters, and picks the AES variant: 32 bytes give
    // AES-256. Any other length than these three is refused.
    switch (key.size()) {
    case 16:
        cipher = EVP_aes_128_cbc();
        break;
    case 24:
        cipher = EVP_aes_192_cbc();
        break;
    case 32:
        cipher = EVP_aes_256_cbc();
        break;
    default:
        return {};
    }
    if (iv.size() != 16)
        return {};

    const QByteArray input = (prefix + plain).toUtf8();
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    // Padding adds 1 to 16 bytes, so 16 spare bytes are enough. An input of 20 bytes gets a buffer
    // of 36 and fills 32 of them, which the resize below cuts to.
    QByteArray output(input.size() + 16, Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    auto *out = reinterpret_cast<unsigned char *>(output.data());
    // The order matters: the context is tested before use, and the final step writes the padded
    // last block right after the bytes of the update.
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), cipher, nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()),
                           reinterpret_cast<const unsigned char *>(iv.constData())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out, &length, reinterpret_cast<const unsigned char *>(input.constData()),
                          int(input.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out + length, &finalLength) != 1)
        return {};
    output.resize(length + finalLength);
    return QString::fromLatin1(output.toBase64());
}

QString encipher(const QString &plain, const QString &keyText)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QByteArray random = randomBytes(4);
    if (random.size() != 4)
        return {};
    QString prefix;
    // The cast keeps a byte above 127 from becoming negative where char is signed, and the minus 1
    // leaves out the closing zero of the array. Byte 200 gives 200 % 62 = 14, the letter O.
    for (char byte : random)
        prefix.append(QChar::fromLatin1(alphabet[static_cast<unsigned char>(byte) % (sizeof(alphabet) - 1)]));
    return encipherWithPrefix(plain, keyText, prefix);
}

// A count of 0 or less and a failed generator both give an empty array, so callers compare the
// size.
QByteArray randomBytes(int count)
{
    if (count <= 0)
        return {};
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        return {};
    return bytes;
}

QString randomHex(int count)
{
    // Rounded up for odd counts: 5 takes 3 bytes, which make 6 hex digits, cut to 5.
    const QByteArray bytes = randomBytes((count + 1) / 2);
    return QString::fromLatin1(bytes.toHex()).left(count);
}

} // namespace ClientCipher
