#include "test_environment.h"

#include "base/app_globals.h"
#include "base/settings_store.h"

#include <QCoreApplication>

TestEnvironment::TestEnvironment()
{
    globals().resetForTesting();
    qputenv("BRIVELLO_SETTINGS_DIR", m_dir.filePath(QStringLiteral("settings")).toUtf8());
    qputenv("BRIVELLO_STANDIN_DIR", m_dir.filePath(QStringLiteral("standin")).toUtf8());
}

TestEnvironment::~TestEnvironment()
{
    if (globals().settings == m_settings.get())
        globals().settings = nullptr;
}

SettingsStore *TestEnvironment::openSettings()
{
    if (globals().settings == m_settings.get())
        globals().settings = nullptr;
    m_settings.reset();
    m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings")));
    globals().settings = m_settings.get();
    return m_settings.get();
}

void flushDeferredDeletes()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}
