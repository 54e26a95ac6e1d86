#include "base/settings_store.h"

#include "build_config.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(kOwnerOnly);
    if (file.write(bytes) != bytes.size())
        return false;
    if (!file.commit())
        return false;
    QFile::setPermissions(path, kOwnerOnly);
    return true;
}
} // namespace

bool SettingsStore::isProtectedKey(const QString &key)
{
    return key == u"access_token";
}

QString SettingsStore::defaultFolder()
{
    const QString override = qEnvironmentVariable("BRIVELLO_SETTINGS_DIR");
    if (!override.isEmpty())
        return override;
    // The per-user (roaming on Windows) application-data folder of the client.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QLatin1String(BuildConfig::appName));
}

SettingsStore::SettingsStore(const QString &folder, QObject *parent)
    : QObject(parent), m_folder(folder), m_filePath(QDir(folder).filePath(kFileName)), m_secrets(folder)
{
    m_writer.setMaxThreadCount(1);
    m_writer.setExpiryTimeout(-1);
    if (QDir().mkpath(folder))
        QFile::setPermissions(folder, kOwnerOnly | QFileDevice::ExeOwner);

    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (file.open(QIODevice::ReadOnly)) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        file.close();
        if (error.error == QJsonParseError::NoError && document.isObject()) {
            const QJsonObject stored = document.object();
            for (auto it = stored.begin(); it != stored.end(); ++it) {
                if (isProtectedKey(it.key())) {
                    // Only a text can be a protected value: anything else reads as absent.
                    if (!it.value().isString())
                        continue;
                    if (const auto plain = m_secrets.unprotect(it.value().toString()))
                        m_values.insert(it.key(), *plain);
                } else {
                    m_values.insert(it.key(), it.value());
                }
            }
            return;
        }
    }
    const QString aside = m_filePath + QStringLiteral(".unreadable-")
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QFile::rename(m_filePath, aside);
}

SettingsStore::~SettingsStore()
{
    flush();
}

std::optional<QString> SettingsStore::getString(const QString &key) const
{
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
    m_values.insert(key, value);
    return save();
}

QFuture<bool> SettingsStore::setInt(const QString &key, qint64 value)
{
    m_values.insert(key, value);
    return save();
}

QFuture<bool> SettingsStore::setBool(const QString &key, bool value)
{
    m_values.insert(key, value);
    return save();
}

QFuture<bool> SettingsStore::remove(const QString &key)
{
    m_values.remove(key);
    return save();
}

QFuture<bool> SettingsStore::clear()
{
    m_values = QJsonObject();
    return save();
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
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (isProtectedKey(it.key()) && it.value().isString())
            it.value() = m_secrets.protect(it.value().toString());
    }
    const QByteArray bytes = QJsonDocument(stored).toJson(QJsonDocument::Indented);
    return QtConcurrent::run(&m_writer, writeFile, m_filePath, bytes);
}

QCoro::Task<bool> clearCache(SettingsStore &store)
{
    const QString token = store.getString(QStringLiteral("access_token")).value_or(QString());
    QPointer<SettingsStore> guard(&store);
    const bool cleared = co_await store.clear();
    if (!cleared || !guard)
        co_return false;
    const bool written = co_await guard->setString(QStringLiteral("access_token"), token);
    co_return written;
}
