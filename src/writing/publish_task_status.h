#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The key of a publishing task in the back-end's publishing log: the first 16 hexadecimal
// digits of the MD5 of id + "_" + title (the task's group name, never the article's title) +
// "_" + article_id.
QString publishLogKey(qint64 id, const QString &title, qint64 articleId);
QString publishLogKey(const QJsonObject &task);

// What the status line of a publishing task card shows.
struct PublishTaskStatus
{
    enum class Icon { None, Spinner, Error, Done };

    Icon icon = Icon::None;
    // The message shown; empty: the option tags show instead.
    QString message;
    // "翻译", "插入图片", "插入代码" as the task's options say (shown only without a message).
    QStringList tags;
    // The message reports an error: it can be copied, and retry, back to drafts and delete
    // buttons follow it.
    bool failed = false;

    bool operator==(const PublishTaskStatus &) const = default;
};

// Works out a task's status line at a redraw: its log message (from log, keyed by
// publishLogKey) when the log holds one; "准备发布文章到网站" when it then has none and its
// send_time, read as local time, has passed (a time that cannot be read is not due yet);
// "发布完成" once published. The message found is stored in the task's msg, as the card keeps it.
PublishTaskStatus applyPublishTaskStatus(QJsonObject &task, const QJsonObject &log, const QDateTime &now);

// The status line of a task whose message has been worked out.
PublishTaskStatus publishTaskStatus(const QJsonObject &task, const QString &message);

// The message applyPublishTaskStatus stores, from the task's log key and read send_time given
// (the costly parts, which a long list keeps per task).
QString publishTaskMessage(const QJsonObject &task, const QJsonObject &log, const QDateTime &now,
                           const QString &logKey, const QDateTime &due);

// A send_time as local time; invalid when it cannot be read.
QDateTime readSendTime(const QString &text);
