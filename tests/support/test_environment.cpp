#include "test_environment.h"

#include "base/app_globals.h"
#include "base/open_replies.h"
#include "base/settings_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

TestEnvironment::TestEnvironment()
{
    globals().resetForTesting();
    qputenv("BRIVELLO_SETTINGS_DIR", m_dir.filePath(QStringLiteral("settings")).toUtf8());
    qputenv("BRIVELLO_STANDIN_DIR", m_dir.filePath(QStringLiteral("standin")).toUtf8());
}

TestEnvironment::~TestEnvironment()
{
    // The network managers end while the event loop can still run: their replies end with the
    // transport failure and Qt's network thread closes its kept connections now, not in the
    // application object's destructor, after the event dispatcher has gone.
    releaseNetworkManagers();
    if (globals().settings == m_settings.get())
        globals().settings = nullptr;
}

SettingsStore *TestEnvironment::openSettings()
{
    if (globals().settings == m_settings.get())
        globals().settings = nullptr;
    m_settings.reset();
    m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings")));
    // As at start: the token the settings hold becomes the run's.
    globals().useSettings(m_settings.get());
    return m_settings.get();
}

QString TestEnvironment::keyFilePath() const
{
    return m_dir.filePath(QStringLiteral("settings/secret.key"));
}

QByteArray TestEnvironment::openSettingsWithoutKey()
{
    if (m_settings)
        m_settings->flush();
    QByteArray key;
    QFile file(keyFilePath());
    if (file.open(QIODevice::ReadOnly))
        key = file.readAll();
    file.close();
    QFile::remove(keyFilePath());
    QDir().mkpath(keyFilePath());
    openSettings();
    return key;
}

void TestEnvironment::openSettingsWithKey(const QByteArray &key)
{
    if (m_settings)
        m_settings->flush();
    QDir().rmdir(keyFilePath());
    QFile file(keyFilePath());
    if (file.open(QIODevice::WriteOnly))
        file.write(key);
    file.close();
    openSettings();
}

void flushDeferredDeletes()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}
