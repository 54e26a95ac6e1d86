#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class SettingsStore;

// Deletes what was closed with deleteLater (a few rounds: a deletion may post another), as the
// event loop would before the next thing a person does.
void flushDeferredDeletes();

// Gives a test its own settings folder and fresh globals. Keep it alive for the whole test.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    QString folder() const { return m_dir.path(); }
    // A settings store in this environment's folder, installed as globals().settings.
    SettingsStore *openSettings();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
};
