#include "writing/api_account_requests.h"

#include "base/backend_link.h"

QCoro::Task<BackendReply> searchApiAccounts(QString type)
{
    Request request{{"method", "api.account.search"}, {"type", type}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}
