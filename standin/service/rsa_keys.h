#pragma once

#include <QString>

#include <optional>

// SSH key pairs made and read with OpenSSL.
namespace RsaKeys {

struct Pair
{
    QString privateKey; // PEM ("-----BEGIN RSA PRIVATE KEY-----")
    QString publicKey;  // one OpenSSH line ("ssh-rsa AAAA... comment")
};

// A new RSA key pair; none when OpenSSL fails.
std::optional<Pair> generate(int bits = 2048);
// The OpenSSH public key line of a PEM RSA private key; none when the text is not one.
std::optional<QString> publicKeyOf(const QString &privateKeyPem);

} // namespace RsaKeys
