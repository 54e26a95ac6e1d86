#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Keeps the stand-in's own secrets (tokens, session keys, the copies of passwords its replies
// must carry) enciphered in its saved records: AES-256-GCM under a random key in a file of the
// data folder that only its user can read.
class StandinSeal
{
public:
    explicit StandinSeal(QString folder);

    // "seal1:" and Base64 of nonce, ciphertext and tag; the empty text when sealing fails.
    QString seal(const QString &plain) const;
    // Whether the text carries the sealed form's prefix (it may still fail to open).
    static bool isSealed(const QString &text);
    // The plain text, or none when the text was not sealed under this folder's key.
    std::optional<QString> open(const QString &sealed) const;

private:
    QByteArray key() const;

    QString m_folder;
    mutable QByteArray m_key;
};
