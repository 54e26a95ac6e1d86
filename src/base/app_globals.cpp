/*
 * Keeps the process-wide state in one object created on first use, and works out the back-end's
 * port and address. The constructor fills its values through the same reset the tests use. Each
 * setter stores before it emits, so a slot that reads back sees the new value.
 */
#include "base/app_globals.h"

#include "base/json_read.h"
#include "base/settings_store.h"
#include "build_config.h"

AppGlobals &AppGlobals::instance()
{
    // Only the pointer is static, so no destructor runs at exit and late code can still use the
    // object.
    static AppGlobals *globals = new AppGlobals; // lives as long as the process
    return *globals;
}

AppGlobals::AppGlobals()
{
    resetForTesting();
}

void AppGlobals::useSettings(SettingsStore *store)
{
    settings = store;
    // A null store also clears the token.
    accessToken = store ? store->getString(QStringLiteral("access_token")) : std::nullopt;
}

// Leaves settings as it is and emits no signal, so connected views don't hear of the reset.
void AppGlobals::resetForTesting()
{
    accessToken.reset();
    sessionKey.clear();
    startupError.clear();
    backendTrust = BackendTrust::Unchecked;
    backendBaseUrl = defaultBackendBaseUrl();
    appVersion = QLatin1String(BuildConfig::appVersion);
    latestVersion.clear();
    homeStartState = QJsonObject{{QStringLiteral("status"), false}, {QStringLiteral("time"), 0}};
    menuIndex = 0;
    menuSubIndex = 0;
    m_backendConfig = QJsonObject();
    m_adminInfo = QJsonObject{{QStringLiteral("id"), 0}};
    m_builtinKey = QLatin1String(BuildConfig::builtinCipherKey);
}

void AppGlobals::setBackendConfig(const QJsonObject &config)
{
    m_backendConfig = config;
    emit backendConfigChanged();
}

void AppGlobals::setAdminInfo(const QJsonObject &admin)
{
    m_adminInfo = admin;
    emit adminInfoChanged();
}

void AppGlobals::storeSessionKey(const QString &key)
{
    // An unchanged key stays silent, unlike the two setters above, which emit every time.
    if (sessionKey == key)
        return;
    sessionKey = key;
    emit sessionKeyChanged();
}

QString AppGlobals::configText(const QString &key) const
{
    return JsonRead::text(m_backendConfig.value(key));
}

bool AppGlobals::configFlag(const QString &key) const
{
    return JsonRead::boolean(m_backendConfig.value(key), false);
}

quint16 backendPort()
{
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("BRIVELLO_BACKEND_PORT", &ok);
    // The range is tested before the narrowing: 70000 cast to quint16 would become 4464, but here
    // it gives the default port, as do 0 and a text that is no number.
    if (ok && port > 0 && port < 65536)
        return quint16(port);
    return BuildConfig::defaultBackendPort;
}

QString defaultBackendBaseUrl()
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(backendPort());
}
