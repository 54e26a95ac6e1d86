#pragma once

#include "base/backend_reply.h"
#include "base/request.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The back-end methods of the product catalogue, one request function each.

// "product.search": one page of 10 products of a category and tag filter (0 = any).
QCoro::Task<BackendReply> searchProducts(qint64 cateId, qint64 page, qint64 tagId);
// "product.delete": the products of a selection within the filter. An empty check list means
// every product of the filter but the unchecked ones.
QCoro::Task<BackendReply> deleteProducts(qint64 productCate, QList<qint64> productCheck, qint64 productTag,
                                         QList<qint64> productUnCheck);

// "web.search" as the product dialogs send it: the websites of these states, every group and
// server, no search text and no page size (the back-end answers every match).
QCoro::Task<BackendReply> searchPublishableSites(QList<qint64> status);

// The named values of addProductTask; each left out has the default the back-end expects.
struct ProductTaskOptions
{
    // One "id-diff-rate" text per website; none sends an empty map.
    std::optional<QStringList> priceList{};
    QList<qint64> productCheck{};
    QList<qint64> productUnCheck{};
    qint64 productCate = 0;
    qint64 productTag = 0;
};
// "product.cron.add": a product task of a type ("publish", "import") for these websites.
QCoro::Task<BackendReply> addProductTask(QString type, QList<qint64> webList, ProductTaskOptions options = {});

// "product.cron.log.search": the running imports, keyed by website id as text.
QCoro::Task<BackendReply> searchImportLogs();
// "product.import.csv": the products of one CSV file.
QCoro::Task<BackendReply> importProductsCsv(FilePart file);
// "product.cron.search": the publishing tasks.
QCoro::Task<BackendReply> searchProductTasks();
// "product.cron.close": stops and removes a task.
QCoro::Task<BackendReply> closeProductTask(qint64 cronId);

// "product.cate.search": the categories below a parent key ("" for the top level).
QCoro::Task<BackendReply> searchProductCategories(QString parentKey);
// "product.tag.search": every tag.
QCoro::Task<BackendReply> searchProductTags();
