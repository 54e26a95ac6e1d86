/*
 * Seals texts for storage and opens them again. On Windows the system's data protection does both
 * and key() stays unused; elsewhere key() loads or makes a key file and caches its bytes, and a
 * sealed value holds the nonce, the ciphertext and the tag in that order. protect() and
 * unprotect() must agree on this layout and on the prefix, or stored values can no longer be
 * opened. A failure gives no value, which keeps it apart from an empty text.
 */
#include "base/secret_box.h"

#include "base/crypto_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_WIN
#include <windows.h>
#include <dpapi.h>
#endif

namespace {
constexpr char kPrefix[] = "enc1:";
constexpr int kKeySize = 32;
constexpr int kIvSize = 12;
constexpr int kTagSize = 16;
const QString kKeyFileName = QStringLiteral("secret.key");
} // namespace

SecretBox::SecretBox(QString folder) : m_folder(std::move(folder)) {}

bool SecretBox::isProtected(const QString &text)
{
    return text.startsWith(QLatin1String(kPrefix));
}

// Takes the key from memory, else from its file, else makes one. An empty result means there is
// none, which callers see by its size; it is not cached, so the next call tries again.
QByteArray SecretBox::key() const
{
#ifdef Q_OS_WIN
    return {};
#else
    if (!m_key.isEmpty())
        return m_key;
    const QString path = QDir(m_folder).filePath(kKeyFileName);
    // Whatever stands at the key's place is never replaced: a key that cannot be read now (too
    // many open files, a permission) may be read at the next use, and a fresh key would lose
    // every value sealed under it for good. Only where there is nothing is a key made.
    const QFileInfo existing(path);
    // exists() follows links and is false for a link whose target is missing, hence the second
    // test.
    if (existing.exists() || existing.isSymLink()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // One byte more than a key is asked for, so that a longer file is refused instead of being
        // cut to size.
        const QByteArray bytes = file.read(kKeySize + 1);
        if (bytes.size() != kKeySize)
            return {};
        m_key = bytes;
        return m_key;
    }
    const CryptoLibrary::Functions *crypto = CryptoLibrary::functions();
    QByteArray fresh(kKeySize, Qt::Uninitialized);
    if (!crypto || crypto->randomBytes(reinterpret_cast<unsigned char *>(fresh.data()), kKeySize) != 1)
        return {};
    QDir().mkpath(m_folder);
    // The bytes go to a temporary file that takes the final name only in commit(). A failed write
    // therefore leaves no short key file behind, which every later call would refuse.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    // Narrowed before the first key byte is written, not only once the file has its final name.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(fresh);
    if (!out.commit())
        return {};
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Kept only after the file is in place: values sealed under a key that was never stored could
    // not be opened after a restart.
    m_key = fresh;
    return m_key;
#endif
}

std::optional<QString> SecretBox::protect(const QString &plain) const
{
    if (plain.isEmpty())
        return plain;
    const QByteArray input = plain.toUtf8();
#ifdef Q_OS_WIN
    DATA_BLOB in{DWORD(input.size()), reinterpret_cast<BYTE *>(const_cast<char *>(input.data()))};
    DATA_BLOB out{};
    // With prompts forbidden the call fails instead of showing a dialog.
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    const QByteArray sealed(reinterpret_cast<const char *>(out.pbData), int(out.cbData));
    // The system allocated this buffer, so it is freed here once its bytes are copied.
    LocalFree(out.pbData);
    return QLatin1String(kPrefix) + QString::fromLatin1(sealed.toBase64());
#else
    const CryptoLibrary::Functions *crypto = CryptoLibrary::functions();
    const QByteArray secret = key();
    if (!crypto || secret.size() != kKeySize)
        return std::nullopt;
    // Each call draws a new nonce, because GCM must not use one twice under the same key. Sealing
    // the same text again therefore gives a different result.
    QByteArray iv(kIvSize, Qt::Uninitialized);
    if (crypto->randomBytes(reinterpret_cast<unsigned char *>(iv.data()), kIvSize) != 1)
        return std::nullopt;
    const CryptoLibrary::CipherContext ctx = CryptoLibrary::newContext();
    // GCM output is as long as its input; the extra bytes are spare room.
    QByteArray cipher(input.size() + kTagSize, Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(secret.constData());
    const auto *ivBytes = reinterpret_cast<const unsigned char *>(iv.constData());
    auto *outBytes = reinterpret_cast<unsigned char *>(cipher.data());
    if (!ctx || crypto->encryptInit(ctx.get(), crypto->aes256Gcm(), nullptr, keyBytes, ivBytes) != 1
        || crypto->encryptUpdate(ctx.get(), outBytes, &length,
                                 reinterpret_cast<const unsigned char *>(input.constData()), int(input.size())) != 1
        || crypto->encryptFinal(ctx.get(), outBytes + length, &finalLength) != 1)
        return std::nullopt;
    QByteArray tag(kTagSize, Qt::Uninitialized);
    // The tag can be fetched only after encryptFinal() has finished the message.
    if (crypto->cipherContextControl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) != 1)
        return std::nullopt;
    cipher.resize(length + finalLength);
    // A text of 10 bytes gives 12 + 10 + 16 = 38 bytes, which are 52 Base64 characters, or 57 with
    // the prefix.
    return QLatin1String(kPrefix) + QString::fromLatin1(QByteArray(iv + cipher + tag).toBase64());
#endif
}

std::optional<QString> SecretBox::unprotect(const QString &protectedText) const
{
    if (protectedText.isEmpty())
        return protectedText;
    if (!isProtected(protectedText))
        return std::nullopt;
    // sizeof counts the closing zero as well, so 6 - 1 = 5 characters are skipped.
    const QByteArray sealed =
        QByteArray::fromBase64(protectedText.mid(int(sizeof(kPrefix)) - 1).toLatin1());
#ifdef Q_OS_WIN
    DATA_BLOB in{DWORD(sealed.size()), reinterpret_cast<BYTE *>(const_cast<char *>(sealed.data()))};
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    const QByteArray plain(reinterpret_cast<const char *>(out.pbData), int(out.cbData));
    LocalFree(out.pbData);
    return QString::fromUtf8(plain);
#else
    const CryptoLibrary::Functions *crypto = CryptoLibrary::functions();
    const QByteArray secret = key();
    // Fewer than 28 bytes cannot hold nonce and tag, and the ciphertext length below would turn
    // negative. Exactly 28 bytes pass, with an empty ciphertext.
    if (!crypto || secret.size() != kKeySize || sealed.size() < kIvSize + kTagSize)
        return std::nullopt;
    const QByteArray iv = sealed.left(kIvSize);
    QByteArray tag = sealed.right(kTagSize);
    const QByteArray cipher = sealed.mid(kIvSize, sealed.size() - kIvSize - kTagSize);
    const CryptoLibrary::CipherContext ctx = CryptoLibrary::newContext();
    QByteArray plain(cipher.size() + kTagSize, Qt::Uninitialized);
    int length = 0;
    int finalLength = 0;
    auto *outBytes = reinterpret_cast<unsigned char *>(plain.data());
    // The tag must be set before decryptFinal(), which checks it. What decryptUpdate() wrote is
    // unverified until then, so a wrong key or an altered value ends in no result rather than in
    // garbled text.
    if (!ctx
        || crypto->decryptInit(ctx.get(), crypto->aes256Gcm(), nullptr,
                               reinterpret_cast<const unsigned char *>(secret.constData()),
                               reinterpret_cast<const unsigned char *>(iv.constData())) != 1
        || crypto->decryptUpdate(ctx.get(), outBytes, &length,
                                 reinterpret_cast<const unsigned char *>(cipher.constData()), int(cipher.size())) != 1
        || crypto->cipherContextControl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1
        || crypto->decryptFinal(ctx.get(), outBytes + length, &finalLength) != 1)
        return std::nullopt;
    plain.resize(length + finalLength);
    return QString::fromUtf8(plain);
#endif
}
