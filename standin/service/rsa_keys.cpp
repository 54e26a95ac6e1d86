#include "rsa_keys.h"

#include <QByteArray>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace RsaKeys {

namespace {
using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;
using Number = std::unique_ptr<BIGNUM, decltype(&BN_free)>;

const QString kComment = QStringLiteral("brivello");

void appendString(QByteArray &out, const QByteArray &bytes)
{
    const quint32 size = quint32(bytes.size());
    out.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
    out.append(bytes);
}

// An SSH mpint: big-endian, with a leading zero byte when the top bit is set.
QByteArray mpint(const BIGNUM *number)
{
    QByteArray bytes(BN_num_bytes(number), Qt::Uninitialized);
    BN_bn2bin(number, reinterpret_cast<unsigned char *>(bytes.data()));
    if (!bytes.isEmpty() && (uchar(bytes.at(0)) & 0x80))
        bytes.prepend('\0');
    return bytes;
}

std::optional<QString> openSshLine(EVP_PKEY *key)
{
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA)
        return std::nullopt;
    BIGNUM *n = nullptr;
    BIGNUM *e = nullptr;
    if (EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n) != 1)
        return std::nullopt;
    Number modulus(n, &BN_free);
    if (EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &e) != 1)
        return std::nullopt;
    Number exponent(e, &BN_free);
    QByteArray blob;
    appendString(blob, QByteArrayLiteral("ssh-rsa"));
    appendString(blob, mpint(exponent.get()));
    appendString(blob, mpint(modulus.get()));
    return QStringLiteral("ssh-rsa ") + QString::fromLatin1(blob.toBase64()) + u' ' + kComment;
}

std::optional<QString> privatePem(EVP_PKEY *key)
{
    Bio bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio ||
        PEM_write_bio_PrivateKey_traditional(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return std::nullopt;
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QString::fromLatin1(data, qsizetype(size));
}
} // namespace

std::optional<Pair> generate(int bits)
{
    Key key(EVP_RSA_gen(unsigned(bits)), &EVP_PKEY_free);
    if (!key)
        return std::nullopt;
    const auto privateKey = privatePem(key.get());
    const auto publicKey = openSshLine(key.get());
    if (!privateKey || !publicKey)
        return std::nullopt;
    return Pair{*privateKey, *publicKey};
}

std::optional<QString> publicKeyOf(const QString &privateKeyPem)
{
    const QByteArray pem = privateKeyPem.trimmed().toLatin1();
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), &BIO_free);
    if (!bio)
        return std::nullopt;
    // A passphrase-protected key is not read (no passphrase is asked for).
    Key key(PEM_read_bio_PrivateKey(
                bio.get(), nullptr, [](char *, int, int, void *) { return 0; }, nullptr),
            &EVP_PKEY_free);
    if (!key) {
        ERR_clear_error();
        return std::nullopt;
    }
    return openSshLine(key.get());
}

} // namespace RsaKeys
