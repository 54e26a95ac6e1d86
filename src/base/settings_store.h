#pragma once

#include "base/secret_box.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <optional>

// The per-user settings: one JSON file, read whole when opened and written back after every
// change. Getters answer from memory; setters change memory at once and return the completion
// of the file write, which a caller may await or ignore. Each key keeps one type: reading it
// with the getter of another type answers none.
class SettingsStore final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsStore)

public:
    // Keys whose value is kept protected in the file (a credential).
    static bool isProtectedKey(const QString &key);
    static QString defaultFolder();

    // Reads the file in folder (created when missing). An unreadable file is set aside under
    // another name and the store starts empty.
    explicit SettingsStore(const QString &folder, QObject *parent = nullptr);
    ~SettingsStore() override;

    std::optional<QString> getString(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    bool containsKey(const QString &key) const;

    // For a protected key the value is protected first; when that fails the old value stays
    // (in memory and in the file) and the result is false at once.
    QFuture<bool> setString(const QString &key, const QString &value);
    QFuture<bool> setInt(const QString &key, qint64 value);
    QFuture<bool> setBool(const QString &key, bool value);
    QFuture<bool> remove(const QString &key);
    // Removes every key but those kept, in one write; the result says whether the file was
    // written.
    QFuture<bool> clear(const QStringList &kept = {});

    // The protected form of a secret kept inside a stored record (a password in a JSON text);
    // none when it could not be protected (the caller keeps what it had).
    std::optional<QString> protect(const QString &plain) const { return m_secrets.protect(plain); }
    // The plain text of a protected secret; a text that was never protected comes back as is,
    // one that cannot be opened comes back empty.
    QString unprotect(const QString &text) const;

    QString filePath() const { return m_filePath; }
    // Every value as held in memory (protected keys in plain text).
    const QJsonObject &values() const { return m_values; }
    // Puts back into memory the keys of earlier that are absent now (after a change whose write
    // failed, so the file still holds them).
    void restoreMissing(const QJsonObject &earlier);
    // Waits until every queued write has reached the file.
    void flush();

private:
    QFuture<bool> save();

    QString m_folder;
    QString m_filePath;
    QJsonObject m_values;
    // The file form of each protected key held: made once when the value is set, so a write
    // never needs the cipher again and never stores an empty text in place of a secret.
    QHash<QString, QString> m_protected;
    SecretBox m_secrets;
    QThreadPool m_writer;
};

// Clears the cache: every key goes but access_token, which stays (the empty text when none was
// stored), in one write; when store is the run's settings and the run held no token, its token
// becomes the empty text too. False when the file could not be written; memory then keeps what
// it held and the file is unchanged.
QCoro::Task<bool> clearCache(SettingsStore &store);
