#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

class SettingsStore;

// Whether the service at backendBaseUrl is known to be this client's own back-end.
enum class BackendTrust {
    Unchecked, // no back-end start in this run (a screen tested alone): requests go as ever
    Checking,  // the start is making sure: only its own calls go, without the token
    Own,       // the started back-end answered as this client's own: requests go as ever
    Foreign    // the start failed: nothing is sent to that port any more
};

// Process-wide values. Only the user-interface thread touches them.
class AppGlobals final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppGlobals)

public:
    static AppGlobals &instance();

    SettingsStore *settings = nullptr;
    // The session token of this run, which callBackend sends as access_token (none: no such
    // field). The settings keep a copy for the next start only when they could seal it, so a
    // token they refused still serves this run. Sign-in and sign-out change it through
    // keepSessionToken and dropSessionToken (session_token.h), which keep the settings in step.
    std::optional<QString> accessToken;
    // The session key derived at sign-in (empty before the authorisation). Change it through
    // storeSessionKey, so that the views that depend on it hear of it.
    QString sessionKey;
    QString startupError;
    // Set by the back-end start (backend_process.h); callBackend reads it.
    BackendTrust backendTrust = BackendTrust::Unchecked;
    QString backendBaseUrl;
    QString appVersion;
    QString latestVersion;
    QJsonObject homeStartState{{QStringLiteral("status"), false}, {QStringLiteral("time"), 0}};
    int menuIndex = 0;
    int menuSubIndex = 0;

    const QJsonObject &backendConfig() const { return m_backendConfig; }
    void setBackendConfig(const QJsonObject &config);
    const QJsonObject &adminInfo() const { return m_adminInfo; }
    void setAdminInfo(const QJsonObject &admin);
    // Sets sessionKey and emits sessionKeyChanged when it changed.
    void storeSessionKey(const QString &key);
    // The text the back-end's configuration holds under key, or the empty text.
    QString configText(const QString &key) const;
    // A configuration flag: true only when the key holds true (or a true-like value).
    bool configFlag(const QString &key) const;

    // The built-in cipher key (the build's value unless a test replaced it).
    const QString &builtinKey() const { return m_builtinKey; }
    void setBuiltinKeyForTesting(const QString &key) { m_builtinKey = key; }

    // Makes store the settings of the run and the token it holds the run's token (at start,
    // once the store is opened).
    void useSettings(SettingsStore *store);

    // Back to the values at process start (tests only).
    void resetForTesting();

signals:
    void backendConfigChanged();
    void adminInfoChanged();
    void sessionKeyChanged();

private:
    AppGlobals();

    QJsonObject m_backendConfig;
    QJsonObject m_adminInfo{{QStringLiteral("id"), 0}};
    QString m_builtinKey;
};

inline AppGlobals &globals()
{
    return AppGlobals::instance();
}

// The back-end's base address: http://127.0.0.1:16898, or the port BRIVELLO_BACKEND_PORT names.
QString defaultBackendBaseUrl();
// The port the back-end listens on (the same setting).
quint16 backendPort();
