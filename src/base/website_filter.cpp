/*
 * Reads the websites filter from an argument map and writes it into a request, where the keyword
 * travels as a list of words.
 */
#include "base/website_filter.h"

#include "base/json_read.h"

WebsiteFilter WebsiteFilter::fromArguments(const QJsonObject &arguments)
{
    WebsiteFilter filter;
    const QJsonValue tap = arguments.value(QStringLiteral("tap"));
    // Another type leaves tap unset, which appendTo() turns into an empty field.
    if (tap.isString())
        filter.tap = tap.toString();
    if (arguments.contains(QStringLiteral("gid")))
        filter.gid = JsonRead::integer(arguments.value(QStringLiteral("gid")));
    if (arguments.contains(QStringLiteral("host_id")))
        filter.host_id = JsonRead::integer(arguments.value(QStringLiteral("host_id")));
    filter.keyword = JsonRead::text(arguments.value(QStringLiteral("keyword")));
    return filter;
}

QStringList WebsiteFilter::splitKeywords(const QString &keyword)
{
    if (keyword.isEmpty())
        return {};
    // "red  shoe" with two blanks gives "red", "" and "shoe".
    return keyword.split(u' ', Qt::KeepEmptyParts);
}

void WebsiteFilter::appendTo(Request &request) const
{
    // An unset value still sets its key, with a default RequestValue, so the order of the fields
    // does not depend on the filter.
    request.set("tap", tap ? RequestValue(*tap) : RequestValue());
    request.set("gid", gid ? RequestValue(*gid) : RequestValue());
    request.set("host_id", host_id ? RequestValue(*host_id) : RequestValue());
    request.set("keywords", RequestValue::textList(keywords()));
}
