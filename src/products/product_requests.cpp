/*
 * Turns each typed call into a request whose "method" entry names the back-end operation, then
 * awaits requestBackend. The reply is passed on unread, so judging success and reading the content
 * is up to the caller.
 */
#include "products/product_requests.h"

#include "base/backend_link.h"
#include "base/selection_state.h"

QCoro::Task<BackendReply> searchProducts(qint64 cateId, qint64 page, qint64 tagId)
{
    // The page size is fixed here, so a caller that works out page counts must reckon with 10.
    Request request{
        {"method", "product.search"}, {"page", page}, {"limit", 10}, {"cate_id", cateId}, {"tag_id", tagId},
    };
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

// Ids and lists alternate in the parameters. Category and tag are both qint64, so swapping them
// compiles and silently changes the filter.
QCoro::Task<BackendReply> deleteProducts(qint64 productCate, QList<qint64> productCheck, qint64 productTag,
                                         QList<qint64> productUnCheck)
{
    // Both lists are sent even when empty, and an empty check list selects by filter: category 3
    // with nothing checked and 8 unchecked means all of category 3 except product 8.
    Request request{
        {"method", "product.delete"},
        {"product_cate", productCate},
        {"product_tag", productTag},
        {"product_check", SelectionState::idList(productCheck)},
        {"product_un_check", SelectionState::idList(productUnCheck)},
    };
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> searchPublishableSites(QList<qint64> status)
{
    // Group and server go as explicit nulls, not as absent keys.
    Request request{
        {"method", "web.search"},
        {"status", SelectionState::idList(status)},
        {"gid", nullptr},
        {"host_id", nullptr},
        {"keyword", QString()},
    };
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> addProductTask(QString type, QList<qint64> webList, ProductTaskOptions options)
{
    // An absent priceList is sent as an empty map, whereas a present one goes through textList
    // even when it has no entries. The two cases are therefore kept apart by the optional, not by
    // the list's length.
    Request request{
        {"method", "product.cron.add"},
        {"type", type},
        {"web_list", SelectionState::idList(webList)},
        {"price_list", options.priceList ? RequestValue::textList(*options.priceList) : RequestValue(Request())},
        {"product_cate", options.productCate},
        {"product_tag", options.productTag},
        {"product_check", SelectionState::idList(options.productCheck)},
        {"product_un_check", SelectionState::idList(options.productUnCheck)},
    };
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> searchImportLogs()
{
    // The type is fixed, so logs of publishing tasks are not asked for.
    Request request{{"method", "product.cron.log.search"}, {"type", "import"}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> importProductsCsv(FilePart file)
{
    // The file part is moved into the request; the parameter must not be used after this.
    Request request{{"method", "product.import.csv"}, {"file", RequestValue(std::move(file))}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> searchProductTasks()
{
    Request request{{"method", "product.cron.search"}, {"type", "publish"}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> closeProductTask(qint64 cronId)
{
    Request request{{"method", "product.cron.close"}, {"cron_id", cronId}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> searchProductCategories(QString parentKey)
{
    Request request{{"method", "product.cate.search"}, {"parent_key", parentKey}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> searchProductTags()
{
    // Neither page nor limit goes along, since the tags are wanted in one reply.
    Request request{{"method", "product.tag.search"}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}
