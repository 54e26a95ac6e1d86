#pragma once

#include "base/secret_box.h"

#include <QCoroTask>
#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QString>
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

    QFuture<bool> setString(const QString &key, const QString &value);
    QFuture<bool> setInt(const QString &key, qint64 value);
    QFuture<bool> setBool(const QString &key, bool value);
    QFuture<bool> remove(const QString &key);
    // Removes every key; the result says whether the file was written.
    QFuture<bool> clear();

    // The protected form of a secret kept inside a stored record (a password in a JSON text).
    QString protect(const QString &plain) const { return m_secrets.protect(plain); }
    // The plain text of a protected secret; a text that was never protected comes back as is,
    // one that cannot be opened comes back empty.
    QString unprotect(const QString &text) const;

    QString filePath() const { return m_filePath; }
    // Waits until every queued write has reached the file.
    void flush();

private:
    QFuture<bool> save();

    QString m_folder;
    QString m_filePath;
    QJsonObject m_values;
    SecretBox m_secrets;
    QThreadPool m_writer;
};

// Clears the cache: every key goes but access_token, which is written back (the empty text when
// none was stored). False when the file could not be written.
QCoro::Task<bool> clearCache(SettingsStore &store);
