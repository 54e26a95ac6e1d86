/*
 * Deciphers Base64 texts with AES in CBC mode, under a key held in the app globals, and offers an
 * MD5 helper. decipherWithKey() hands its input back unchanged when a step fails, so callers get
 * no separate error. localCipher() picks the key, and setSessionKey() takes a session key out of
 * such a text and stores it for later calls.
 */
#include "base/local_cipher.h"

#include "base/app_globals.h"
#include "base/crypto_library.h"

#include <QCryptographicHash>
#include <QStringList>

QString decipherWithKey(const QString &text, const QString &keyText)
{
    const QByteArray key = keyText.toUtf8();
    // Sixteen characters must also be 16 bytes: a non-ASCII one among them makes the UTF-8 longer,
    // and the size check below then returns the text.
    const QByteArray iv = keyText.left(16).toUtf8();
    const CryptoLibrary::Functions *crypto = CryptoLibrary::functions();
    if (!crypto)
        return text;
    const EVP_CIPHER *cipher = nullptr;
    switch (key.size()) {
    case 16:
        cipher = crypto->aes128Cbc();
        break;
    case 24:
        cipher = crypto->aes192Cbc();
        break;
    case 32:
        cipher = crypto->aes256Cbc();
        break;
    default:
        return text;
    }
    if (iv.size() != 16 || text.isEmpty())
        return text;

    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Base64 is ASCII; any other character makes the text unreadable.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    // CBC works on whole blocks of 16 bytes, so any other length cannot be cipher text.
    if (!ascii || !decoded || decoded.decoded.isEmpty() || decoded.decoded.size() % 16 != 0)
        return text;

    const CryptoLibrary::CipherContext ctx = CryptoLibrary::newContext();
    // OpenSSL asks for room for one block beyond the input when deciphering.
    QByteArray plain(decoded.decoded.size() + 16, Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    auto *out = reinterpret_cast<unsigned char *>(plain.data());
    if (!ctx
        || crypto->decryptInit(ctx.get(), cipher, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                               reinterpret_cast<const unsigned char *>(iv.constData())) != 1
        || crypto->decryptUpdate(ctx.get(), out, &length,
                                 reinterpret_cast<const unsigned char *>(decoded.decoded.constData()),
                                 int(decoded.decoded.size())) != 1
        || crypto->decryptFinal(ctx.get(), out + length, &finalLength) != 1)
        return text;
    // The final step strips the padding: 32 bytes with 6 of padding shrink to 26.
    plain.resize(length + finalLength);

    const QString result = QString::fromUtf8(plain);
    // The first four characters are not part of the result. Exactly four give an empty text, fewer
    // give back the input.
    if (result.size() < 4)
        return text;
    return result.mid(4);
}

QString localCipher(const QString &text, bool useSessionKey)
{
    const QString &key = useSessionKey ? globals().sessionKey : globals().builtinKey();
    return decipherWithKey(text, key);
}

QJsonValue localCipher(const QJsonValue &value, bool useSessionKey)
{
    if (!value.isString())
        return value;
    return localCipher(value.toString(), useSessionKey);
}

bool setSessionKey(const QString &uniKey)
{
    // Six parts mean exactly five underscores; the second part becomes the key.
    const QStringList parts = localCipher(uniKey).split(u'_');
    if (parts.size() != 6)
        return false;
    globals().storeSessionKey(parts.at(1));
    return true;
}

QString md5Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
