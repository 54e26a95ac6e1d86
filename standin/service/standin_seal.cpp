/*
 * Seals single texts for storage and opens them again, with a key that is read from the data
 * folder, or made there, on first use and then kept in memory. Sealing and opening both fetch that
 * key first and fail without a usable one: sealing gives an empty text, opening gives no value.
 * The nonce and the tag travel inside the sealed text, so the key file is all that is needed to
 * open it later.
 */
#include "standin_seal.h"

#include "core/client_cipher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/evp.h>

#include <memory>

namespace {
constexpr char kPrefix[] = "seal1:";
// These sizes fix the layout of the sealed text, so changing one makes the records already saved
// impossible to open.
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
const QString kKeyFileName = QStringLiteral("standin.key");
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
} // namespace

StandinSeal::StandinSeal(QString folder) : m_folder(std::move(folder)) {}

// Gives an empty array when no key can be had, which callers detect by its size. A failure is not
// remembered, so the next call starts over.
QByteArray StandinSeal::key() const
{
    if (!m_key.isEmpty())
        return m_key;
    const QString path = QDir(m_folder).filePath(kKeyFileName);
    // A key file that exists is never replaced, whatever keeps it from being read now: the next
    // use tries it again, and a fresh key would lose every sealed record for good.
    const QFileInfo existing(path);
    // exists() follows links and is false for a link whose target is missing; the second test
    // keeps such a link from being taken for a free name.
    if (existing.exists() || existing.isSymLink()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Asking for one byte more than a key holds tells a longer file apart: 33 bytes read means
        // this is not a key file.
        const QByteArray bytes = file.read(kKeySize + 1);
        if (bytes.size() != kKeySize)
            return {};
        m_key = bytes;
        return m_key;
    }
    const QByteArray fresh = ClientCipher::randomBytes(kKeySize);
    if (fresh.size() != kKeySize)
        return {};
    QDir().mkpath(m_folder);
    // The bytes go to a temporary file that commit renames into place, so an interrupted write
    // leaves no short key behind. A failed write also makes commit fail, which is why write itself
    // is not checked.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.setPermissions(kOwnerOnly);
    out.write(fresh);
    if (!out.commit())
        return {};
    QFile::setPermissions(path, kOwnerOnly);
    // Kept only after the commit: records sealed under a key that never reached the disk could not
    // be opened by a later run.
    m_key = fresh;
    return m_key;
}

QString StandinSeal::seal(const QString &plain) const
{
    const QByteArray keyBytes = key();
    // GCM must not meet the same nonce twice under one key, so each call draws a new one; sealing
    // the same text twice therefore gives different results.
    const QByteArray nonce = ClientCipher::randomBytes(kNonceSize);
    if (keyBytes.size() != kKeySize || nonce.size() != kNonceSize)
        return {};
    const QByteArray input = plain.toUtf8();
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray output(input.size() + 16, Qt::Uninitialized);
    QByteArray tag(kTagSize, Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    auto *out = reinterpret_cast<unsigned char *>(output.data());
    // The order matters: the cipher is chosen first, then the nonce length, then key and nonce are
    // set, and the tag can be fetched only after Final.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr,
                           reinterpret_cast<const unsigned char *>(keyBytes.constData()),
                           reinterpret_cast<const unsigned char *>(nonce.constData())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out, &length, reinterpret_cast<const unsigned char *>(input.constData()),
                          int(input.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out + length, &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) != 1)
        return {};
    output.resize(length + finalLength);
    // A 10-byte secret gives 12 + 10 + 16 = 38 bytes, which is 52 Base64 characters, or 58 with
    // the prefix.
    return QLatin1String(kPrefix) + QString::fromLatin1(QByteArray(nonce + output + tag).toBase64());
}

bool StandinSeal::isSealed(const QString &text)
{
    return text.startsWith(QLatin1String(kPrefix));
}

std::optional<QString> StandinSeal::open(const QString &sealed) const
{
    if (!isSealed(sealed))
        return std::nullopt;
    // sizeof counts the terminating null of the prefix, so 7 - 1 skips its 6 characters.
    const auto decoded = QByteArray::fromBase64Encoding(sealed.mid(int(sizeof(kPrefix)) - 1).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray keyBytes = key();
    // Exactly 28 bytes, a nonce and a tag with nothing between them, pass this test: that is the
    // sealed form of an empty text.
    if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize || keyBytes.size() != kKeySize)
        return std::nullopt;
    const QByteArray &bytes = decoded.decoded;
    const QByteArray nonce = bytes.left(kNonceSize);
    const QByteArray body = bytes.mid(kNonceSize, bytes.size() - kNonceSize - kTagSize);
    // Not const, because the OpenSSL control call below takes a pointer to writable data.
    QByteArray tag = bytes.right(kTagSize);

    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray output(body.size() + 16, Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    auto *out = reinterpret_cast<unsigned char *>(output.data());
    // The tag has to be set before Final, which compares it. Update already writes plain bytes to
    // the output, but they count for nothing until Final succeeds; a different key or a changed
    // byte ends here with no value.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr,
                           reinterpret_cast<const unsigned char *>(keyBytes.constData()),
                           reinterpret_cast<const unsigned char *>(nonce.constData())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out, &length, reinterpret_cast<const unsigned char *>(body.constData()),
                          int(body.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), out + length, &finalLength) != 1)
        return std::nullopt;
    output.resize(length + finalLength);
    return QString::fromUtf8(output);
}
