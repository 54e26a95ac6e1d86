/*
 * Carries a website filter and selection between the websites screen and the batch screens as JSON
 * route arguments. screenArguments() flattens the filter keys and selection into one map and nests
 * the original map under arg. fromArguments() reads the flat part back into a BatchTarget, while
 * websitesArguments() recovers the nested map, which reopenArguments() can then turn to another
 * tab.
 */
#include "sites/batch_target.h"

#include "base/json_read.h"

#include <QJsonArray>

namespace {
QList<qint64> idList(const QJsonValue &value)
{
    QList<qint64> ids;
    for (const QJsonValue &item : JsonRead::array(value)) {
        // Items that do not read as integers are skipped instead of becoming 0; order and
        // duplicates are kept.
        if (const auto id = JsonRead::integer(item))
            ids.append(*id);
    }
    return ids;
}

QJsonArray idArray(const QList<qint64> &ids)
{
    QJsonArray out;
    for (qint64 id : ids)
        out.append(id);
    return out;
}
} // namespace

QString BatchTarget::nothingSelectedText(Action action)
{
    switch (action) {
    case Action::Delete:
        return QStringLiteral("请勾选需要删除的站点");
    case Action::Tdk:
        return QStringLiteral("请勾选需要设置TDK的站点");
    case Action::Sql:
        return QStringLiteral("请勾选需要执行SQL的站点");
    case Action::AdCode:
        return QStringLiteral("请勾选需要插入代码的站点");
    case Action::LinkGroup:
        return QStringLiteral("请勾选需要插入内外链的站点");
    case Action::Ssl:
        return QStringLiteral("请勾选需要开启或续签HTTPS的站点");
    case Action::ClearTips:
        return QStringLiteral("请勾选需要清除消息的站点");
    }
    // Reached only for a value outside the enumerators, since each of them returns above.
    return {};
}

BatchTarget BatchTarget::fromArguments(const QJsonObject &arguments)
{
    BatchTarget target;
    target.filter = WebsiteFilter::fromArguments(arguments);
    target.selection.check_all = JsonRead::boolean(arguments.value(QStringLiteral("check_all")), false);
    target.selection.check_ids = idList(arguments.value(QStringLiteral("check_ids")));
    target.selection.uncheck_ids = idList(arguments.value(QStringLiteral("uncheck_ids")));
    return target;
}

QJsonObject BatchTarget::screenArguments(const QJsonObject &websitesArguments,
                                         const SelectionState &selection)
{
    QJsonObject out;
    for (const char *key : {"tap", "gid", "host_id", "keyword"}) {
        const QString name = QString::fromLatin1(key);
        // Copies a key only if it is there, so an absent filter stays distinguishable from one
        // that is set.
        if (websitesArguments.contains(name))
            out.insert(name, websitesArguments.value(name));
    }
    out.insert(QStringLiteral("check_all"), selection.check_all);
    out.insert(QStringLiteral("check_ids"), idArray(selection.check_ids));
    out.insert(QStringLiteral("uncheck_ids"), idArray(selection.uncheck_ids));
    // The whole map is kept as well, so keys beyond the four copied above survive until the
    // websites screen is reopened.
    out.insert(QStringLiteral("arg"), websitesArguments);
    return out;
}

QJsonObject BatchTarget::reopenArguments(QJsonObject websitesArguments, const QString &tab)
{
    // The map was passed by value, so the caller's own copy keeps its tap.
    websitesArguments.insert(QStringLiteral("tap"), tab);
    return websitesArguments;
}

QJsonObject BatchTarget::websitesArguments(const QJsonObject &screenArguments)
{
    return JsonRead::object(screenArguments.value(QStringLiteral("arg")));
}
