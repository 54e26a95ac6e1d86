/*
 * Supplies the defaults of a publishing setup, turns incomplete or mistyped maps into complete
 * ones, and checks a daily schedule. cronFrom and setupFrom start from the defaults and take over
 * only values that fit, so code that reads their result finds each known key with a usable type.
 * storedCron and checkPublishSchedule both pass through cronFrom, while storedMap returns what was
 * kept without filling in defaults.
 */
#include "writing/publish_setup.h"

#include "base/app_globals.h"
#include "base/json_read.h"
#include "base/settings_store.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <chrono>
#include <cmath>

namespace {
const QString kOpen = QStringLiteral("open");
const QString kStart = QStringLiteral("start_time");
const QString kEnd = QStringLiteral("end_time");
const QString kEvery = QStringLiteral("every");
const QString kMax = QStringLiteral("max");
constexpr qint64 kDefaultEvery = 3;
constexpr qint64 kDefaultMax = 10;

// The given value when it has the default's type, else the default.
QJsonValue sameType(const QJsonValue &given, const QJsonValue &fallback)
{
    // A missing key reads as Undefined, which matches none of the defaults, so it is handled like
    // a wrong type. Only the type is compared: any string passes as start_time, and its form is
    // tested later in checkPublishSchedule.
    if (given.type() == fallback.type())
        return given;
    return fallback;
}

// A whole number kept as such (a JSON number without a fraction).
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    // JSON has one number type, so 3 and 3.0 both pass, while 3.5 and the string "3" give nothing.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number)
        return std::nullopt;
    return JsonRead::integer(value);
}

QJsonArray idList(const QJsonValue &value)
{
    QJsonArray ids;
    if (!value.isArray())
        return ids;
    for (const QJsonValue &item : value.toArray()) {
        // Unfit entries are dropped one by one: [7, "8", 2.5, 9] becomes [7, 9]. Order and
        // duplicates stay.
        if (const std::optional<qint64> id = wholeNumber(item))
            ids.append(*id);
    }
    return ids;
}

// Seconds since midnight of a time that matches the pattern.
std::optional<int> secondsOf(const QString &time)
{
    // The hour may have one digit but the minutes need two: "9:05" passes, "9:5" and "24:00" do
    // not.
    static const QRegularExpression pattern(QStringLiteral("^([01]?\\d|2[0-3]):[0-5]\\d$"));
    if (!pattern.match(time).hasMatch())
        return std::nullopt;
    const qsizetype colon = time.indexOf(u':');
    // For "07:30" this is 7 * 3600 + 30 * 60 = 27000.
    return time.left(colon).toInt() * 3600 + time.mid(colon + 1).toInt() * 60;
}
} // namespace

namespace PublishSetup {

QJsonObject defaultCron()
{
    return QJsonObject{{kOpen, false},
                       {kStart, QStringLiteral("00:00")},
                       {kEnd, QStringLiteral("23:59")},
                       {kEvery, kDefaultEvery},
                       {kMax, kDefaultMax}};
}

QJsonObject defaultWeb()
{
    return QJsonObject{{QStringLiteral("gid"), 0},
                       {QStringLiteral("keyword"), QString()},
                       {QStringLiteral("check_all"), false},
                       {QStringLiteral("check_ids"), QJsonArray()},
                       {QStringLiteral("uncheck_ids"), QJsonArray()}};
}

QJsonObject defaultSetup()
{
    // The types of these values also decide what setupFrom accepts, and the keys decide what it
    // keeps, so a new setup field has to be given a default here to survive it.
    return QJsonObject{{QStringLiteral("gid"), 0},
                       {QStringLiteral("title"), QString()},
                       {QStringLiteral("one2more"), false},
                       {QStringLiteral("only"), true},
                       {QStringLiteral("web"), defaultWeb()},
                       {QStringLiteral("insert_img"), QJsonObject()},
                       {QStringLiteral("insert_code"), QJsonObject()},
                       {QStringLiteral("trans"), QJsonObject()},
                       {QStringLiteral("cron"), defaultCron()}};
}

QJsonObject cronFrom(const QJsonObject &given)
{
    QJsonObject cron = defaultCron();
    cron.insert(kOpen, sameType(given.value(kOpen), cron.value(kOpen)));
    cron.insert(kStart, sameType(given.value(kStart), cron.value(kStart)));
    cron.insert(kEnd, sameType(given.value(kEnd), cron.value(kEnd)));
    // With an interval of 0 the window would hold endless slots.
    const std::optional<qint64> every = wholeNumber(given.value(kEvery));
    // An unfit every leaves the default of 3 in place.
    if (every && *every >= 1)
        cron.insert(kEvery, *every);
    // Unlike every, a max that is too small is raised, not replaced: 0 and -5 become 1, while a
    // missing or fractional one stays at 10.
    if (const std::optional<qint64> max = wholeNumber(given.value(kMax)))
        cron.insert(kMax, std::max<qint64>(*max, 1));
    return cron;
}

QJsonObject setupFrom(const QJsonObject &given)
{
    QJsonObject setup = defaultSetup();
    // The loop walks the keys of the defaults, so unknown keys in given are dropped. web and cron
    // are left out because sameType would accept a partial map whole; they are merged key by key
    // below.
    for (auto it = setup.begin(); it != setup.end(); ++it) {
        const QString key = it.key();
        if (key == u"gid") {
            // sameType would let 1.5 through as a number, so the id gets the stricter test.
            if (const std::optional<qint64> gid = wholeNumber(given.value(key)))
                it.value() = *gid;
        } else if (key != u"web" && key != u"cron") {
            it.value() = sameType(given.value(key), it.value());
        }
    }
    // A web that is missing or no map becomes an empty map here, and the lines below then leave
    // all of its defaults standing.
    const QJsonObject web = given.value(QStringLiteral("web")).toObject();
    QJsonObject chosen = defaultWeb();
    if (const std::optional<qint64> gid = wholeNumber(web.value(QStringLiteral("gid"))))
        chosen.insert(QStringLiteral("gid"), *gid);
    chosen.insert(QStringLiteral("keyword"), sameType(web.value(QStringLiteral("keyword")), QString()));
    chosen.insert(QStringLiteral("check_all"), sameType(web.value(QStringLiteral("check_all")), false));
    chosen.insert(QStringLiteral("check_ids"), idList(web.value(QStringLiteral("check_ids"))));
    chosen.insert(QStringLiteral("uncheck_ids"), idList(web.value(QStringLiteral("uncheck_ids"))));
    setup.insert(QStringLiteral("web"), chosen);
    setup.insert(QStringLiteral("cron"), cronFrom(given.value(QStringLiteral("cron")).toObject()));
    return setup;
}

QJsonObject storedMap(const QString &settingsKey)
{
    SettingsStore *store = globals().settings;
    // No settings store counts the same as no kept text.
    const std::optional<QString> text = store ? store->getString(settingsKey) : std::nullopt;
    return text ? JsonText::object(QJsonValue(*text)) : QJsonObject();
}

std::optional<QJsonObject> storedCron()
{
    SettingsStore *store = globals().settings;
    if (!store)
        return std::nullopt;
    const std::optional<QString> text = store->getString(cronSettingsKey);
    if (!text)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    // Unreadable text stays distinct from a kept {}: the first gives no schedule, the second one
    // made of defaults.
    if (!document.isObject())
        return std::nullopt;
    return cronFrom(document.object());
}

qint64 chosenCount(const QJsonObject &web, qint64 total)
{
    const QJsonArray checked = web.value(QStringLiteral("check_ids")).toArray();
    if (!checked.isEmpty())
        return checked.size();
    // With a total of 50 and 3 unticked ids this gives 47. The lower bound of 0 covers a total
    // smaller than the unticked list.
    if (web.value(QStringLiteral("check_all")).toBool())
        return std::max<qint64>(0, total - web.value(QStringLiteral("uncheck_ids")).toArray().size());
    return 0;
}

QString randomTitle()
{
    return QStringLiteral("任务_") + QString::number(1000 + QRandomGenerator::global()->bounded(8999));
}

qint64 newGroupId()
{
    using namespace std::chrono;
    // The count of microseconds has 16 digits and lies below 2^53, so it stays exact when a JSON
    // number holds it as a double.
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace PublishSetup

ScheduleCheck checkPublishSchedule(const QJsonObject &given)
{
    ScheduleCheck check;
    // Completing the map first ensures that every and max are at least 1 in the checks below. The
    // completed schedule is returned even when a check fails.
    check.cron = PublishSetup::cronFrom(given);
    const std::optional<int> start = secondsOf(check.cron.value(kStart).toString());
    if (!start) {
        check.toast = ScheduleCheck::Toast::Info;
        check.message = QStringLiteral("请输入正确的开始时间格式：00:00");
        return check;
    }
    const std::optional<int> end = secondsOf(check.cron.value(kEnd).toString());
    if (!end) {
        check.toast = ScheduleCheck::Toast::Info;
        check.message = QStringLiteral("请输入正确的结束时间格式：23:59");
        return check;
    }
    // Both times belong to one day, so a window across midnight such as 22:00 to 06:00 comes out
    // negative and is refused, as are two equal times.
    const qint64 window = *end - *start;
    if (window <= 0) {
        check.toast = ScheduleCheck::Toast::Error;
        check.message = QStringLiteral("结束时间应该晚于开始时间");
        return check;
    }
    const qint64 every = JsonRead::integer(check.cron.value(kEvery), kDefaultEvery);
    // The window is in seconds and every in minutes. From 09:00 to 09:10 there are 600 seconds, so
    // an interval of 15 minutes, 900 seconds, is refused and the message names 10 as the limit.
    if (window < every * 60) {
        check.toast = ScheduleCheck::Toast::Error;
        check.message = QStringLiteral("最少间隔时间请不要超过") + QString::number(window / 60) + QStringLiteral("分钟");
        return check;
    }
    // A started interval does not count: 08:00 to 10:00 with an interval of 50 minutes gives 7200
    // / 50 / 60 = 2.4, so 2 slots.
    const auto slotCount = qint64(std::floor(double(window) / double(every) / 60.0));
    if (slotCount < 1)
        return check;
    // This case still passes, so a caller has to look at toast even when passed is true. With the
    // 2 slots above, the default max of 10 is lowered to 2.
    if (JsonRead::integer(check.cron.value(kMax), kDefaultMax) > slotCount) {
        check.toast = ScheduleCheck::Toast::Info;
        check.message = QStringLiteral("如果最少间隔") + QString::number(every) +
                        QStringLiteral("分钟发1篇文章，那么最多发布数不能超过") + QString::number(slotCount) +
                        QStringLiteral("篇/天");
        check.cron.insert(kMax, slotCount);
    }
    check.passed = true;
    return check;
}
