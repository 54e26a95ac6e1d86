/*
 * Turns secrets into text enciphered under a key text and back again, handing back the text it was
 * given when that fails. Enciphering goes through ClientCipher; deciphering decodes the Base64,
 * decrypts with OpenSSL and then checks that the bytes read as text. The reply and request helpers
 * wrap these two directions and pass the text through when there is no session key.
 */
#include "standin_cipher.h"

#include "core/client_cipher.h"

#include <QByteArray>
#include <QStringDecoder>

#include <openssl/evp.h>

#include <memory>
#include <optional>

namespace StandinCipher {

namespace {
const EVP_CIPHER *cipherFor(const QByteArray &key)
{
    switch (key.size()) {
    case 16:
        return EVP_aes_128_cbc();
    case 24:
        return EVP_aes_192_cbc();
    case 32:
        return EVP_aes_256_cbc();
    default:
        return nullptr;
    }
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::optional<QByteArray> run(bool encrypt, const QByteArray &input, const QString &keyText)
{
    const QByteArray key = keyText.toUtf8();
    // The IV is cut by characters but must come to 16 bytes, so a key text with a non-ASCII
    // character among its first 16 is refused below: one two-byte character already makes 17.
    const QByteArray iv = keyText.left(16).toUtf8();
    const EVP_CIPHER *cipher = cipherFor(key);
    if (!cipher || iv.size() != 16)
        return std::nullopt;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // When 32 bytes are decrypted, Update holds back the last block until Final has checked and
    // stripped its padding, so the real size is the sum of both lengths.
    QByteArray out(input.size() + 32, Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    auto *bytes = reinterpret_cast<unsigned char *>(out.data());
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *ivBytes = reinterpret_cast<const unsigned char *>(iv.constData());
    const auto *in = reinterpret_cast<const unsigned char *>(input.constData());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, keyBytes, ivBytes, encrypt ? 1 : 0) != 1 ||
        EVP_CipherUpdate(ctx.get(), bytes, &length, in, int(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), bytes + length, &finalLength) != 1)
        return std::nullopt;
    out.resize(length + finalLength);
    return out;
}

} // namespace

QString encipher(const QString &plain, const QString &keyText)
{
    const QString sealed = ClientCipher::encipher(plain, keyText);
    return sealed.isEmpty() ? plain : sealed;
}

QString decipher(const QString &text, const QString &keyText)
{
    if (text.isEmpty())
        return text;
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toUtf8(), QByteArray::AbortOnBase64DecodingErrors);
    // A typed secret can be valid Base64 by chance: "password" decodes to 6 bytes, which is not a
    // whole number of 16-byte blocks, so it is returned as it came.
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() % 16 != 0)
        return text;
    const auto plain = run(false, decoded.decoded, keyText);
    if (!plain)
        return text;
    // The wrong key passes the padding check about once in 256 texts; what it gives is no text.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The conversion takes place in this assignment, so hasError has nothing to report before it.
    const QString result = utf8(*plain);
    return utf8.hasError() || result.size() < 4 ? text : result.mid(4);
}

QString forReply(const QString &plain, const QString &sessionKey)
{
    // An empty secret (a server that logs in with a key pair) stays empty.
    return sessionKey.isEmpty() || plain.isEmpty() ? plain : encipher(plain, sessionKey);
}

QString fromRequest(const QString &text, const QString &sessionKey)
{
    return sessionKey.isEmpty() ? text : decipher(text, sessionKey);
}

} // namespace StandinCipher
