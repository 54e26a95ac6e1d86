#include "codes/code_requests.h"

#include "base/backend_link.h"
#include "base/json_read.h"
#include "base/website_filter.h"

QCoro::Task<BackendReply> searchAdCodes(QString keyword)
{
    Request request{{"method", "code.web.search"},
                    {"keywords", RequestValue::textList(WebsiteFilter::splitKeywords(keyword))}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> searchLinks(QString keyword, qint64 gid)
{
    Request request{{"method", "code.link.search"},
                    {"gid", gid},
                    {"keywords", RequestValue::textList(WebsiteFilter::splitKeywords(keyword))}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

namespace LinkGroups {

QJsonArray pickerEntries(const QJsonArray &linkList)
{
    QJsonArray out;
    for (const QJsonValue &value : linkList) {
        QJsonObject entry = value.toObject();
        entry.insert(QStringLiteral("name"), JsonRead::text(entry.value(QStringLiteral("gid"))));
        out.append(entry);
    }
    return out;
}

} // namespace LinkGroups
