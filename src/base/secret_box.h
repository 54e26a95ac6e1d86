#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Protects secrets kept in the settings file: on Windows with the user's data protection,
// elsewhere with AES-256-GCM under a random key in a file only its user can read.
class SecretBox
{
public:
    // folder: where the key file lives (created with owner-only permissions when missing).
    explicit SecretBox(QString folder);

    // "enc1:" and the protected bytes in Base64; the empty text stays empty. None when the
    // secret could not be protected (no key, no cipher).
    std::optional<QString> protect(const QString &plain) const;
    // The plain text, or none when the text is not protected by this box's key.
    std::optional<QString> unprotect(const QString &protectedText) const;
    static bool isProtected(const QString &text);

private:
    QByteArray key() const;

    QString m_folder;
    mutable QByteArray m_key;
};
