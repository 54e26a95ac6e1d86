/*
 * Sends the requests for uploading files and importing articles. A sheet takes three steps in
 * order: uploadFile, then readExcelHead and importExcelArticles with the stored file's name from
 * the upload reply. Text files need no upload, as importTxtArticles passes their local paths on.
 * Each function returns the reply unexamined.
 */
#include "articles/article_import_requests.h"

#include "base/backend_link.h"

QCoro::Task<BackendReply> uploadFile(FilePart file, bool isCache)
{
    Request request{{"method", "file.upload"}, {"is_cache", isCache}, {"file", std::move(file)}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> readExcelHead(QString file)
{
    Request request{{"method", "file.excel.head"}, {"file", file}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> importExcelArticles(QString file, QList<int> marks)
{
    // The marks keep their order, since each one belongs to the column at the same position.
    std::vector<RequestValue> list;
    for (int mark : marks)
        list.emplace_back(mark);
    Request request{{"method", "article.import.excel"}, {"file", file}, {"mark", RequestValue(std::move(list))}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> importTxtArticles(QStringList paths, QStringList cateKeys)
{
    Request request{{"method", "article.import.txt"},
                    {"txt_list", RequestValue::textList(paths)},
                    {"cate_keys", RequestValue::textList(cateKeys)}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> saveArticleExcelDemo()
{
    Request request{{"method", "article.excel.demo"}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}
