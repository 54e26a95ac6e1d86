#include "writing/publish_task_status.h"

#include "base/json_read.h"
#include "base/local_cipher.h"

namespace {
constexpr int kLogKeyLength = 16;
const QString kError = QStringLiteral("error");
} // namespace

QString publishLogKey(qint64 id, const QString &title, qint64 articleId)
{
    const QString text = QString::number(id) + u'_' + title + u'_' + QString::number(articleId);
    return md5Hex(text).left(kLogKeyLength);
}

QString publishLogKey(const QJsonObject &task)
{
    return publishLogKey(JsonRead::integer(task.value(QStringLiteral("id")), 0),
                         JsonRead::text(task.value(QStringLiteral("title"))),
                         JsonRead::integer(task.value(QStringLiteral("article_id")), 0));
}

QDateTime readSendTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (const QString &format : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm"),
                                  QStringLiteral("yyyy-MM-ddTHH:mm:ss"), QStringLiteral("yyyy-MM-dd")}) {
        QDateTime time = QDateTime::fromString(trimmed, format);
        if (time.isValid()) {
            time.setTimeSpec(Qt::LocalTime);
            return time;
        }
    }
    return {};
}

QString publishTaskMessage(const QJsonObject &task, const QJsonObject &log, const QDateTime &now,
                           const QString &logKey, const QDateTime &due)
{
    if (JsonRead::integer(task.value(QStringLiteral("status")), 0) == 1)
        return QStringLiteral("发布完成");
    const auto logged = log.constFind(logKey);
    QString message = JsonRead::text(logged != log.constEnd() ? logged.value() : task.value(QStringLiteral("msg")));
    if (message.isEmpty() && due.isValid() && due < now)
        message = QStringLiteral("准备发布文章到网站");
    return message;
}

PublishTaskStatus applyPublishTaskStatus(QJsonObject &task, const QJsonObject &log, const QDateTime &now)
{
    const QString message = publishTaskMessage(task, log, now, publishLogKey(task),
                                               readSendTime(JsonRead::text(task.value(QStringLiteral("send_time")))));
    task.insert(QStringLiteral("msg"), message);
    return publishTaskStatus(task, message);
}

PublishTaskStatus publishTaskStatus(const QJsonObject &task, const QString &message)
{
    const qint64 status = JsonRead::integer(task.value(QStringLiteral("status")), 0);
    PublishTaskStatus shown;
    shown.message = message;
    const bool reportsError = message.contains(kError);
    if (status == 1 || message == QStringLiteral("发布完成"))
        shown.icon = PublishTaskStatus::Icon::Done;
    else if (status == -1 || reportsError)
        shown.icon = PublishTaskStatus::Icon::Error;
    else if (!message.isEmpty())
        shown.icon = PublishTaskStatus::Icon::Spinner;
    shown.failed = reportsError;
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
