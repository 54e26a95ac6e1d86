#pragma once

#include <QString>

#include <optional>

// The steps of the home start sequence after a good authorisation: the update check and the
// usage agreement.

// Compares two versions as dotted numbers, part by part (missing parts count as 0): negative
// when a is older than b, 0 when equal, positive when newer. None when either is not made of
// dot-separated decimal numbers.
std::optional<int> compareVersions(const QString &a, const QString &b);

// The update step of a home screen (startedBefore as in AuthAttempt; now in whole seconds since
// the epoch). Unless the process started a home screen before and the last check is at most 300
// seconds old, it records now as homeStartState.time and answers whether the update notice
// shows: latestVersion is newer than appVersion and the configuration's auto_upgrade is true.
// Always sets homeStartState.status to true. The caller sets its attemptCount to 0 and, when
// the answer is true, opens the notice (not forced, updateNoticeText()).
bool checkForUpdate(bool startedBefore, qint64 now);
bool checkForUpdate(bool startedBefore);
inline constexpr qint64 updateCheckIntervalSeconds = 300;

// The update notice's description: text, or when empty "已发布最新版 v" + latestVersion +
// "，请到官网下载升级。".
QString updateNoticeText(const QString &text = {});
// The "马上下载" address: site_url + "?must=" + "true"/"false" + "&old=" + appVersion.
QString updateDownloadUrl(bool forced);

// Whether the usage agreement must be shown: the settings value agree is not appVersion.
bool needsUsageAgreement();
// "我同意本协议": stores appVersion under agree.
void acceptUsageAgreement();
