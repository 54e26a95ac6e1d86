/*
 * Decides what the home screen shows after authorisation: an update notice, the usage agreement or
 * neither. Versions are split into numbers and compared part by part, and the time of the last
 * check is held in homeStartState, so it lasts only as long as the process. The agreement is
 * instead remembered in the settings under the version that was accepted.
 */
#include "account/startup_checks.h"

#include "base/app_globals.h"
#include "base/json_read.h"
#include "base/settings_store.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>

namespace {
const QString kAgree = QStringLiteral("agree");

// Gives none for text such as "1..2", "1.2-beta" or an empty string, which splits into one empty
// part.
std::optional<QList<quint64>> versionParts(const QString &version)
{
    const QStringList texts = version.split(u'.');
    QList<quint64> parts;
    for (const QString &text : texts) {
        // Digits only: no sign, no blanks, no empty parts.
        if (text.isEmpty() ||
            !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return std::nullopt;
        bool ok = false;
        const quint64 value = text.toULongLong(&ok);
        // Digits alone can still exceed 64 bits; such a part makes the whole version unreadable
        // instead of wrapping.
        if (!ok)
            return std::nullopt;
        parts.append(value);
    }
    return parts;
}
} // namespace

std::optional<int> compareVersions(const QString &a, const QString &b)
{
    const auto left = versionParts(a);
    const auto right = versionParts(b);
    if (!left || !right)
        return std::nullopt;
    const qsizetype count = std::max(left->size(), right->size());
    for (qsizetype i = 0; i < count; ++i) {
        // "1.2" against "1.2.1" compares 0 with 1 in the third place and gives -1. "1.10" against
        // "1.9" gives 1, because parts are numbers and not text.
        const quint64 l = i < left->size() ? left->at(i) : 0;
        const quint64 r = i < right->size() ? right->at(i) : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

bool checkForUpdate(bool startedBefore, qint64 now)
{
    AppGlobals &g = globals();
    bool show = false;
    const qint64 last = JsonRead::integer(g.homeStartState.value(QStringLiteral("time")), 0);
    // An age of exactly 300 seconds still counts as recent; 301 checks again. The time is stored
    // before comparing, so a check that shows nothing also starts a new interval.
    if (!startedBefore || now - last > updateCheckIntervalSeconds) {
        g.homeStartState.insert(QStringLiteral("time"), now);
        const auto order = compareVersions(g.appVersion, g.latestVersion);
        // An unreadable version on either side leaves order empty, and no notice shows.
        show = order && *order < 0 && g.configFlag(QStringLiteral("auto_upgrade"));
    }
    g.homeStartState.insert(QStringLiteral("status"), true);
    return show;
}

bool checkForUpdate(bool startedBefore)
{
    return checkForUpdate(startedBefore, QDateTime::currentSecsSinceEpoch());
}

QString updateNoticeText(const QString &text)
{
    if (!text.isEmpty())
        return text;
    return QStringLiteral("已发布最新版 v") + globals().latestVersion +
           QStringLiteral("，请到官网下载升级。");
}

QString updateDownloadUrl(bool forced)
{
    return globals().configText(QStringLiteral("site_url")) + QStringLiteral("?must=") +
           (forced ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral("&old=") +
           globals().appVersion;
}

bool needsUsageAgreement()
{
    SettingsStore *settings = globals().settings;
    // The comparison is for equality, so any change of version, even to an older one, asks again.
    // Without a settings store the question comes up each time.
    return !settings || settings->getString(kAgree) != globals().appVersion;
}

void acceptUsageAgreement()
{
    if (SettingsStore *settings = globals().settings)
        settings->setString(kAgree, globals().appVersion);
}
