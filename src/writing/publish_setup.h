#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The publishing setup (PublishSetup) that the publishing task dialog edits and its openers send
// on as JSON text: gid (the task group, set at every confirmation), title, one2more, only
// (deduplication), web (the chosen websites: gid, keyword, check_all, check_ids, uncheck_ids),
// insert_img, insert_code, trans (empty for off) and cron, the daily schedule (open,
// start_time, end_time, every in minutes, max a day).
namespace PublishSetup {

// The schedule kept between openings, and the whole setup last confirmed.
inline const QString cronSettingsKey = QStringLiteral("publish_article_cron2");
inline const QString setupSettingsKey = QStringLiteral("article_publish_setup");

QJsonObject defaultCron();
QJsonObject defaultWeb();
QJsonObject defaultSetup();

// A schedule as the dialog works on it: each key that is missing or of the wrong type takes its
// default, as does an every below 1; a max below 1 counts as 1.
QJsonObject cronFrom(const QJsonObject &given);
// A setup to edit: each key that is missing or of the wrong type takes its default (the web
// and cron maps key by key).
QJsonObject setupFrom(const QJsonObject &given);
// The map kept as JSON text under a settings key; the empty map when there is none.
QJsonObject storedMap(const QString &settingsKey);
// The stored schedule; none when none is kept or it is no JSON map.
std::optional<QJsonObject> storedCron();

// How many websites the footer counts: with check_all, total less the unticked; the ticked ones
// instead whenever some are ticked one by one.
qint64 chosenCount(const QJsonObject &web, qint64 total);
// "任务_" and a number from 1000 to 9998.
QString randomTitle();
// The task group id: the time now in microseconds since the epoch.
qint64 newGroupId();

} // namespace PublishSetup

// What checking a schedule came to.
struct ScheduleCheck
{
    enum class Toast { None, Info, Error };
    bool passed = false;
    // The message to show, in the info or error toast.
    Toast toast = Toast::None;
    QString message{};
    // The schedule as checked, its max lowered to the slots the window holds when it was above.
    QJsonObject cron{};
};

// Whether the daily window holds the interval and the daily maximum: times as "H:MM" or
// "HH:MM" (hours 0 to 23), the end after the start, the interval no longer than the window; a
// maximum above the slots of the window is lowered to them (with a message) and passes.
ScheduleCheck checkPublishSchedule(const QJsonObject &cron);
