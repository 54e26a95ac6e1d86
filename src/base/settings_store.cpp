/*
 * Keeps the settings in memory and rewrites the whole JSON file after a change, on a thread of its
 * own. m_values holds the plain values and m_protected the sealed file form of the protected ones;
 * the constructor fills both from the file. Setters change the maps on the calling thread and then
 * call save(), which turns a snapshot into bytes and queues them for writeFile(). The maps have no
 * lock, so the writer gets copies and touches no member. clearCache() builds on this and repairs
 * the memory when its write fails.
 */
#include "base/settings_store.h"

#include "base/app_globals.h"
#include "build_config.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace {
const QString kFileName = QStringLiteral("settings.json");
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so each early
    // return leaves the previous settings file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Narrowed before the first byte goes in, not after the content is already there.
    file.setPermissions(kOwnerOnly);
    // A short write counts as a failure too, not only the -1 of an error.
    if (file.write(bytes) != bytes.size())
        return false;
    if (!file.commit())
        return false;
    // Applied once more to the final path, now that commit() has put the new file there; its
    // outcome does not change the result.
    QFile::setPermissions(path, kOwnerOnly);
    return true;
}
} // namespace

bool SettingsStore::isProtectedKey(const QString &key)
{
    // The same literal stands in clearCache() and in session_token.cpp; a new name has to be
    // changed in all three, or the token would be stored as plain text.
    return key == u"access_token";
}

QString SettingsStore::defaultFolder()
{
    // The override is used as it is: the application name is not appended to it.
    const QString override = qEnvironmentVariable("BRIVELLO_SETTINGS_DIR");
    if (!override.isEmpty())
        return override;
    // The per-user application-data folder of the client: the roaming one on Windows (Qt's
    // generic data folder is the local one there), ~/.local/share elsewhere.
#ifdef Q_OS_WIN
    QString base = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA"));
    if (base.isEmpty()) {
        // AppDataLocation is <roaming>/<application name>: its parent is the roaming folder.
        base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        base = QFileInfo(base).path();
    }
#else
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
    return QDir(base).filePath(QLatin1String(BuildConfig::appName));
}

SettingsStore::SettingsStore(const QString &folder, QObject *parent)
    : QObject(parent), m_folder(folder), m_filePath(QDir(folder).filePath(kFileName)), m_secrets(folder)
{
    // A single thread runs the queued writes in the order they were queued; with two, an older
    // snapshot could land after a newer one.
    m_writer.setMaxThreadCount(1);
    m_writer.setExpiryTimeout(-1);
    // A folder needs the execute right to be entered, which a file does not.
    if (QDir().mkpath(folder))
        QFile::setPermissions(folder, kOwnerOnly | QFileDevice::ExeOwner);

    QFile file(m_filePath);
    // A first start: there is nothing to read and nothing to set aside.
    if (!file.exists())
        return;
    if (file.open(QIODevice::ReadOnly)) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        file.close();
        // Valid JSON that is no object, such as an array, is treated like a parse error and
        // reaches the rename below.
        if (error.error == QJsonParseError::NoError && document.isObject()) {
            const QJsonObject stored = document.object();
            for (auto it = stored.begin(); it != stored.end(); ++it) {
                if (isProtectedKey(it.key())) {
                    // Only a text can be a protected value: anything else reads as absent.
                    if (!it.value().isString())
                        continue;
                    // A sealed text that cannot be opened enters neither map, so the key reads as
                    // absent and the next save() writes the file without it.
                    if (const auto plain = m_secrets.unprotect(it.value().toString())) {
                        m_values.insert(it.key(), *plain);
                        // The sealed text is kept as read, so saving some other key writes it back
                        // unchanged.
                        m_protected.insert(it.key(), it.value().toString());
                    }
                } else {
                    m_values.insert(it.key(), it.value());
                }
            }
            return;
        }
    }
    // Reached when the file exists but could not be opened, parsed or read as an object. Moving it
    // away keeps its content from being overwritten by the next save().
    const QString aside = m_filePath + QStringLiteral(".unreadable-")
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QFile::rename(m_filePath, aside);
}

SettingsStore::~SettingsStore()
{
    // Blocks until the queued writes have run, so a change made just before the store goes still
    // gets its write.
    flush();
}

std::optional<QString> SettingsStore::getString(const QString &key) const
{
    // An absent key gives an undefined value, which is no string either, so one test covers both
    // cases here and in the two getters below.
    const QJsonValue value = m_values.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> SettingsStore::getInt(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    if (!value.isDouble())
        return std::nullopt;
    // A JSON number with a fraction passes the test above but has no integer form: 1.5 comes back
    // as 0, not as none.
    return value.toInteger();
}

std::optional<bool> SettingsStore::getBool(const QString &key) const
{
    const QJsonValue value = m_values.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

bool SettingsStore::containsKey(const QString &key) const
{
    return m_values.contains(key);
}

QFuture<bool> SettingsStore::setString(const QString &key, const QString &value)
{
    if (isProtectedKey(key)) {
        // Sealing comes before either map is touched, so a failure has nothing to undo.
        const std::optional<QString> sealed = m_secrets.protect(value);
        if (!sealed)
            return QtFuture::makeReadyFuture(false);
        m_protected.insert(key, *sealed);
    }
    m_values.insert(key, value);
    return save();
}

QFuture<bool> SettingsStore::setInt(const QString &key, qint64 value)
{
    // A number is written to the file as it is, even under a protected key, so a sealed text left
    // from an earlier string would be stale.
    m_protected.remove(key);
    m_values.insert(key, value);
    return save();
}

QFuture<bool> SettingsStore::setBool(const QString &key, bool value)
{
    m_protected.remove(key);
    m_values.insert(key, value);
    return save();
}

QFuture<bool> SettingsStore::remove(const QString &key)
{
    m_protected.remove(key);
    m_values.remove(key);
    return save();
}

QFuture<bool> SettingsStore::clear(const QStringList &kept)
{
    // Both maps are rebuilt from the kept keys and then replaced together. A kept key that is not
    // held is skipped, not created; with no kept keys the file becomes an empty object.
    QJsonObject values;
    QHash<QString, QString> sealed;
    for (const QString &key : kept) {
        if (m_values.contains(key))
            values.insert(key, m_values.value(key));
        if (m_protected.contains(key))
            sealed.insert(key, m_protected.value(key));
    }
    m_values = values;
    m_protected = sealed;
    return save();
}

void SettingsStore::restoreMissing(const QJsonObject &earlier)
{
    for (auto it = earlier.begin(); it != earlier.end(); ++it) {
        // A value set since then wins: if earlier holds a and b and a was set again meanwhile,
        // only b comes back.
        if (m_values.contains(it.key()))
            continue;
        if (isProtectedKey(it.key()) && it.value().isString()) {
            // clear() dropped the sealed form along with the value, so it is made anew; without it
            // save() would write an empty text for this key.
            const std::optional<QString> sealed = m_secrets.protect(it.value().toString());
            if (!sealed)
                continue;
            m_protected.insert(it.key(), *sealed);
        }
        m_values.insert(it.key(), it.value());
    }
}

QString SettingsStore::unprotect(const QString &text) const
{
    if (!SecretBox::isProtected(text))
        return text;
    return m_secrets.unprotect(text).value_or(QString());
}

void SettingsStore::flush()
{
    m_writer.waitForDone();
}

QFuture<bool> SettingsStore::save()
{
    // The snapshot is made here, on the caller's thread; the single writer thread keeps the
    // writes in order, so the file always ends with the latest state.
    QJsonObject stored = m_values;
    // stored is a copy, so the swap to the sealed form leaves the plain text in m_values. Only
    // strings are swapped, matching what setString() seals.
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (isProtectedKey(it.key()) && it.value().isString())
            it.value() = m_protected.value(it.key());
    }
    const QByteArray bytes = QJsonDocument(stored).toJson(QJsonDocument::Indented);
    // The task gets its own copies of the path and the bytes.
    return QtConcurrent::run(&m_writer, writeFile, m_filePath, bytes);
}

QCoro::Task<bool> clearCache(SettingsStore &store)
{
    const QString tokenKey = QStringLiteral("access_token");
    // clear() keeps only keys that are held, so the empty text has to be in place first. This
    // write is not awaited; it is queued ahead of the one below.
    if (!store.getString(tokenKey))
        store.setString(tokenKey, QString());
    // A copy, taken before clear() empties the memory, for restoreMissing() to work from.
    const QJsonObject before = store.values();
    QPointer<SettingsStore> guard(&store);
    // One write: the file holds either everything as before or the token alone.
    const QStringList kept{tokenKey};
    const bool cleared = co_await store.clear(kept);
    // The store may be destroyed during the wait, so from here on it is reached through guard and
    // no longer through the reference.
    if (!guard)
        co_return false;
    if (!cleared) {
        guard->restoreMissing(before);
        co_return false;
    }
    // Without a token before, the run's settings now hold the empty text, and the run sends it
    // too; a token the run holds stays as it was.
    if (globals().settings == guard.data() && !globals().accessToken)
        globals().accessToken = QString();
    co_return true;
}
