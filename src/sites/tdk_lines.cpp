/*
 * Splits and checks the text of the batch TDK box and cuts its lines into batches. split keeps
 * empty lines so that the line number firstRefusal reports, a position in that list, matches the
 * line in the box.
 */
#include "sites/tdk_lines.h"

#include "base/json_read.h"

namespace TdkLines {

namespace {
const QString kSeparator = QStringLiteral("||");
QString exampleLine()
{
    return QStringLiteral("www.example.com||网站标题||网站副标题||网站关键词||网站描述");
}
} // namespace

QString join(const QJsonArray &tdkList)
{
    QStringList lines;
    for (const QJsonValue &value : tdkList)
        lines.append(JsonRead::text(value));
    return lines.join(u'\n');
}

QStringList split(const QString &text)
{
    return text.split(u'\n', Qt::KeepEmptyParts);
}

std::optional<QString> firstRefusal(const QStringList &lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // An empty field still needs its separators: "a.com||T||||K||" has five fields and passes,
        // while "a.com||T" has two and is refused.
        if (line.split(kSeparator, Qt::KeepEmptyParts).size() != 5)
            return QStringLiteral("第") + QString::number(i + 1) + QStringLiteral("行:") + line +
                   QStringLiteral("设置出错请检查后重试！");
    }
    return std::nullopt;
}

QList<QStringList> batches(const QStringList &lines, int size)
{
    QList<QStringList> out;
    // A size of 0 or less would keep the loop from advancing, so it is raised to 1.
    const int step = qMax(size, 1);
    // mid stops at the end of the list: 250 lines at size 100 give batches of 100, 100 and 50, and
    // an empty list gives none.
    for (qsizetype i = 0; i < lines.size(); i += step)
        out.append(lines.mid(i, step));
    return out;
}

std::optional<QString> textRefusal(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("请输入执行脚本");
    return std::nullopt;
}

QString hintText()
{
    return QStringLiteral("请按格式批量输入网站tdk信息，一行一个；举例：\n") + exampleLine();
}

QString barText(qsizetype websiteCount)
{
    return QStringLiteral("已选") + QString::number(websiteCount) + QStringLiteral("个网站，格式：") +
           exampleLine();
}

} // namespace TdkLines
