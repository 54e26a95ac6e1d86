/*
 * Holds the text side of running SQL on many websites: cutting the script into pieces, refusing
 * unusable input and composing what the screen shows. The functions keep no state and send
 * nothing. The two refusals signal acceptance differently: dropRefusal by an empty string,
 * scriptRefusal by nullopt.
 */
#include "sites/sql_script.h"

#include <QFileInfo>

namespace SqlScript {

QString normaliseLineEnds(const QString &script)
{
    QString out = script;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

QStringList pieces(const QString &script)
{
    // Normalising first lets a blank line written as CR LF CR LF split too. An odd line feed stays
    // with the next piece: "A;\n\n\nB;" gives "A;" and "\nB;".
    return normaliseLineEnds(script).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
}

QString dropRefusal(const QStringList &localPaths)
{
    if (localPaths.size() > 1)
        return QStringLiteral("每次最多只能导入一个文档");
    // isEmpty is tested first because first() needs an element.
    if (localPaths.isEmpty() ||
        !QFileInfo(localPaths.first()).fileName().endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return QStringLiteral("请检查EXCEL文档类型是否正确");
    return {};
}

std::optional<QString> scriptRefusal(const QString &script)
{
    if (script.isEmpty())
        return QStringLiteral("请输入执行脚本");
    return std::nullopt;
}

QString hintText(bool allSame)
{
    const QString statements = QStringLiteral("UPDATE `table` SET `key`='value1' WHERE `id`=1;\n"
                                              "UPDATE `table` SET `key`='value2' WHERE `id`=2;");
    if (allSame)
        return QStringLiteral("请输入需要批量执行的sql语句，一行一条；举例：\n") + statements;
    return QStringLiteral("请输入sql语句一行一条，不同网站用两个换行符隔开；举例：\n") +
           QStringLiteral("www.example.com\n") + statements + QStringLiteral("\n\nwww.example.net\n") +
           statements;
}

QString barText(qsizetype websiteCount, bool allSame)
{
    return QStringLiteral("已选") + QString::number(websiteCount) + QStringLiteral("个网站，") +
           (allSame ? QStringLiteral("统一") : QStringLiteral("分别")) + QStringLiteral("执行脚本");
}

QString templateSavedText(const QString &excelPath)
{
    return QStringLiteral("已保存至 ") + excelPath;
}

} // namespace SqlScript
