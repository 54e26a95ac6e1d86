/*
 * Turns the list's arguments, tab and search text into the values that searches and bulk actions
 * send. Searches take their states from searchStatus, while appendBulk writes the selection and
 * the filter into a request together. The two differ in how they number the states and in what
 * they make of an empty text.
 */
#include "articles/article_filter.h"

#include "base/json_read.h"

ArticleFilter ArticleFilter::fromArguments(const QJsonObject &arguments)
{
    ArticleFilter filter;
    filter.cate_id = JsonRead::integer(arguments.value(QStringLiteral("cate_id")), 0);
    filter.keyword_id = JsonRead::integer(arguments.value(QStringLiteral("keyword_id")), 0);
    const qint64 status = JsonRead::integer(arguments.value(QStringLiteral("status")), 0);
    // The range is checked before narrowing to int, so a huge number cannot wrap round into a
    // valid tab. A status of 2 gives tab 2; 3 or -1 gives tab 0.
    filter.tab = status >= 0 && status <= 2 ? int(status) : 0;
    return filter;
}

QList<qint64> ArticleFilter::searchStatus(int tab)
{
    switch (tab) {
    case 1:
        return {2};
    case 2:
        return {3};
    default:
        return {0, 1};
    }
}

QStringList ArticleFilter::searchKeywords(const QString &text)
{
    if (text.isEmpty())
        return {};
    return text.split(u' ', Qt::KeepEmptyParts);
}

QStringList ArticleFilter::bulkKeywords(const QString &text)
{
    return text.split(u' ', Qt::KeepEmptyParts);
}

void ArticleFilter::appendBulk(Request &request, const SelectionState &selection,
                               const std::optional<ArticleFilter> &filter)
{
    const ArticleFilter scope = filter.value_or(ArticleFilter{});
    // The default filter's tab 0 would yield 1 through bulkStatus, so the case without a filter
    // needs its own 0.
    request.set("status", filter ? scope.bulkStatus() : qint64(0));
    request.set("check_all", selection.check_all);
    request.set("check_ids", SelectionState::idList(selection.check_ids));
    request.set("uncheck_ids", SelectionState::idList(selection.uncheck_ids));
    request.set("cate_id", scope.cate_id);
    request.set("keyword_id", scope.keyword_id);
    request.set("keywords", RequestValue::textList(bulkKeywords(scope.keywords)));
}

QList<qint64> ArticleFilter::integers(const QJsonValue &list)
{
    QList<qint64> out;
    for (const QJsonValue &item : JsonRead::array(list)) {
        if (const std::optional<qint64> number = JsonRead::integer(item))
            out.append(*number);
    }
    return out;
}
