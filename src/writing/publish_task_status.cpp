/*
 * Works out the message, icon and tags a publishing task shows from its own fields, the log map
 * and the current time. applyPublishTaskStatus runs the whole chain: log key, send time, message,
 * then the look derived from that message. The steps can also be called one by one, with the key
 * and the due time passed in, so a caller may compute those once and reuse them.
 */
#include "writing/publish_task_status.h"

#include "base/json_read.h"
#include "base/local_cipher.h"

#include <optional>

namespace {
constexpr int kLogKeyLength = 16;
const QString kError = QStringLiteral("error");
} // namespace

QString publishLogKey(qint64 id, const QString &title, qint64 articleId)
{
    // The key finds a task's entry in the log map, so the order of the parts and the underscores
    // must stay as they are. Id 5, title "a" and article 9 are hashed as "5_a_9"; a changed title
    // gives another key.
    const QString text = QString::number(id) + u'_' + title + u'_' + QString::number(articleId);
    return md5Hex(text).left(kLogKeyLength);
}

QString publishLogKey(const QJsonObject &task)
{
    return publishLogKey(JsonRead::integer(task.value(QStringLiteral("id")), 0),
                         JsonRead::text(task.value(QStringLiteral("title"))),
                         JsonRead::integer(task.value(QStringLiteral("article_id")), 0));
}

namespace {
// "yyyy-MM-dd HH:mm:ss", the form the back-end writes, read without QDateTime's general parser
// (a long list reads thousands of them); nothing when the text has another form.
std::optional<QDateTime> readPlainSendTime(const QString &text)
{
    // The length is tested first because at() needs an index inside the text.
    if (text.size() != 19 || text.at(4) != u'-' || text.at(7) != u'-' || text.at(10) != u' ' || text.at(13) != u':' ||
        text.at(16) != u':')
        return std::nullopt;
    const auto number = [&text](int from, int length) {
        int value = 0;
        for (int i = from; i < from + length; ++i) {
            const char16_t digit = text.at(i).unicode();
            if (digit < u'0' || digit > u'9')
                return -1;
            value = value * 10 + (digit - u'0');
        }
        return value;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    // A text of the right form can still name no real day, such as 2024-02-30; readSendTime then
    // goes on to its list of formats.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::LocalTime);
}
} // namespace

QDateTime readSendTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (const std::optional<QDateTime> plain = readPlainSendTime(trimmed))
        return *plain;
    // The formats are tried in turn and the first valid result wins. A date alone matches the last
    // one and means midnight.
    for (const QString &format : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm"),
                                  QStringLiteral("yyyy-MM-ddTHH:mm:ss"), QStringLiteral("yyyy-MM-dd")}) {
        QDateTime time = QDateTime::fromString(trimmed, format);
        if (time.isValid()) {
            time.setTimeSpec(Qt::LocalTime);
            return time;
        }
    }
    // An invalid QDateTime stands for no readable time.
    return {};
}

QString publishTaskMessage(const QJsonObject &task, const QJsonObject &log, const QDateTime &now,
                           const QString &logKey, const QDateTime &due)
{
    // A finished task ignores the log, so an older entry cannot hide that it is done.
    if (JsonRead::integer(task.value(QStringLiteral("status")), 0) == 1)
        return QStringLiteral("发布完成");
    const auto logged = log.constFind(logKey);
    // An entry found in the log wins even when its text is empty; msg is read only when the key is
    // absent.
    QString message = JsonRead::text(logged != log.constEnd() ? logged.value() : task.value(QStringLiteral("msg")));
    // Validity is tested before the comparison, so a task without a readable send time never
    // counts as due.
    if (message.isEmpty() && due.isValid() && due < now)
        message = QStringLiteral("准备发布文章到网站");
    return message;
}

PublishTaskStatus applyPublishTaskStatus(QJsonObject &task, const QJsonObject &log, const QDateTime &now)
{
    const QString message = publishTaskMessage(task, log, now, publishLogKey(task),
                                               readSendTime(JsonRead::text(task.value(QStringLiteral("send_time")))));
    // Storing the message means that a later call whose log has no entry for this task falls back
    // to this text.
    task.insert(QStringLiteral("msg"), message);
    return publishTaskStatus(task, message);
}

PublishTaskStatus publishTaskStatus(const QJsonObject &task, const QString &message)
{
    const qint64 status = JsonRead::integer(task.value(QStringLiteral("status")), 0);
    PublishTaskStatus shown;
    shown.message = message;
    // The search is case-sensitive, so "Error" does not count.
    const bool reportsError = message.contains(kError);
    // The order matters: status 1 shows Done even if the message contains "error". The failed flag
    // below follows the text alone, so status -1 without that word gives the Error icon with
    // failed false.
    if (status == 1 || message == QStringLiteral("发布完成"))
        shown.icon = PublishTaskStatus::Icon::Done;
    else if (status == -1 || reportsError)
        shown.icon = PublishTaskStatus::Icon::Error;
    else if (!message.isEmpty())
        shown.icon = PublishTaskStatus::Icon::Spinner;
    shown.failed = reportsError;
    // Tags appear only while there is no message. An img_every of 0 still gives the image tag when
    // img_replace is true.
    if (message.isEmpty()) {
        if (!JsonRead::text(task.value(QStringLiteral("trans_name"))).isEmpty())
            shown.tags.append(QStringLiteral("翻译"));
        if (JsonRead::integer(task.value(QStringLiteral("img_every")), 0) > 0 ||
            JsonRead::boolean(task.value(QStringLiteral("img_replace")), false))
            shown.tags.append(QStringLiteral("插入图片"));
        if (JsonRead::integer(task.value(QStringLiteral("code_every")), 0) > 0)
            shown.tags.append(QStringLiteral("插入代码"));
    }
    return shown;
}
