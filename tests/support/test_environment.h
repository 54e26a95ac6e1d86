#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class SettingsStore;

// Deletes what was closed with deleteLater (a few rounds: a deletion may post another), as the
// event loop would before the next thing a person does.
void flushDeferredDeletes();

// Gives a test its own settings folder and fresh globals. Keep it alive for the whole test; when
// it goes, the network managers end with it (their replies cancelled), so a later one starts anew.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    QString folder() const { return m_dir.path(); }
    // A settings store in this environment's folder, installed as globals().settings with the
    // token it holds as the run's session token (what a start does).
    SettingsStore *openSettings();
    // Opens the settings again with a folder in the key file's place, so that they can seal no
    // secret (as when the key can be neither read nor made); answers the key the file held.
    QByteArray openSettingsWithoutKey();
    // Puts key back in the key file and opens the settings again.
    void openSettingsWithKey(const QByteArray &key);

private:
    QString keyFilePath() const;

    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
};
