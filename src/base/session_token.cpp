#include "base/session_token.h"

#include "base/app_globals.h"
#include "base/settings_store.h"

#include <QCoroFuture>
#include <QPointer>

namespace {
const QString kAccessToken = QStringLiteral("access_token");
} // namespace

QCoro::Task<bool> keepSessionToken(QString token)
{
    globals().accessToken = token;
    QPointer<SettingsStore> settings = globals().settings;
    if (!settings)
        co_return true;
    const bool kept = co_await settings->setString(kAccessToken, token);
    if (kept || !settings)
        co_return kept;
    // A token that could not be sealed is not kept at all: an older one left in its place would
    // sign the next start in to a session this run has left.
    const bool removed = co_await settings->remove(kAccessToken);
    Q_UNUSED(removed);
    co_return false;
}

QCoro::Task<> dropSessionToken()
{
    globals().accessToken.reset();
    QPointer<SettingsStore> settings = globals().settings;
    if (!settings)
        co_return;
    const bool removed = co_await settings->remove(kAccessToken);
    Q_UNUSED(removed);
}
