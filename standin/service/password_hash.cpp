/*
 * Turns a password into a text that describes itself, and checks a password against such a text.
 * Both directions share one derivation. The text carries its own round count and salt, so a check
 * repeats the work with the stored values, and changing the round count for new hashes leaves
 * older texts readable.
 */
#include "password_hash.h"

#include "core/client_cipher.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace PasswordHash {

namespace {
constexpr int kSaltSize = 16;
constexpr int kHashSize = 32;
const QString kScheme = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QString &password, const QByteArray &salt, int rounds)
{
    const QByteArray secret = password.toUtf8();
    QByteArray out(kHashSize, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), rounds,
                          EVP_sha256(), kHashSize, reinterpret_cast<unsigned char *>(out.data())) != 1)
        return {};
    return out;
}
} // namespace

QString hash(const QString &password)
{
    const QByteArray salt = ClientCipher::randomBytes(kSaltSize);
    if (salt.size() != kSaltSize)
        return {};
    const QByteArray derived = derive(password, salt, iterations);
    if (derived.isEmpty())
        return {};
    return kScheme + u'$' + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$' +
           QString::fromLatin1(derived.toBase64());
}

bool verify(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts.at(0) != kScheme)
        return false;
    bool ok = false;
    const int rounds = parts.at(1).toInt(&ok);
    // The bounds keep a damaged text from asking for no rounds at all, or for so many that one
    // check would run very long.
    if (!ok || rounds < 1 || rounds > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    if (salt.isEmpty() || expected.size() != kHashSize)
        return false;
    const QByteArray derived = derive(password, salt, rounds);
    // A failed derivation comes back empty, so the size is tested before kHashSize bytes are read
    // from it.
    return derived.size() == kHashSize &&
           CRYPTO_memcmp(derived.constData(), expected.constData(), kHashSize) == 0;
}

} // namespace PasswordHash
