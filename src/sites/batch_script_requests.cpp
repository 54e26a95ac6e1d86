/*
 * Turns a batch target, script or list of lines into back-end requests and hands back the reply.
 * The single-request functions build a Request, await requestBackend and return the reply without
 * examining it. The two run-all functions split their input and call runSql or runTdk for one part
 * at a time, testing each reply before they send the next. Parameters are taken by value, so they
 * live in the coroutine frame while a call is suspended.
 */
#include "sites/batch_script_requests.h"

#include "base/backend_link.h"
#include "sites/request_scope.h"
#include "sites/sql_script.h"
#include "sites/tdk_lines.h"

#include <QDir>

namespace {
// Used where tap is already in the request ahead of script. Tap::Left keeps the filter from adding
// it a second time.
void appendScopeAfterTap(Request &request, const BatchTarget &target)
{
    RequestScope::appendFilter(request, target.filter, RequestScope::Tap::Left);
    target.selection.appendTo(request);
}

// A filter without a tap gives an empty value, so the field is still sent.
RequestValue tapOf(const BatchTarget &target)
{
    return target.filter.tap ? RequestValue(*target.filter.tap) : RequestValue();
}
} // namespace

QCoro::Task<BackendReply> makeSqlScript(BatchTarget target, QString script)
{
    Request request{{"method", "web.sql.make"}, {"tap", tapOf(target)}, {"script", script}};
    appendScopeAfterTap(request, target);
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> runSql(BatchTarget target, QString script, bool allSame)
{
    Request request{{"method", "web.sql.run"}, {"tap", tapOf(target)}, {"script", script}};
    appendScopeAfterTap(request, target);
    request.set("all_same", allSame);
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> makeSqlExcelDemo(QStringList domainList)
{
    Request request{{"method", "web.sql.excel.demo"}, {"domain_list", RequestValue::textList(domainList)}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> makeSqlFromExcel(QString excelPath)
{
    // On Windows "C:/a/b.xlsx" goes out with backslashes; on Unix systems the path is unchanged.
    Request request{{"method", "web.sql.excel.make"}, {"excel_path", QDir::toNativeSeparators(excelPath)}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> makeTdkLines(BatchTarget target)
{
    Request request{{"method", "web.tdk.make"}};
    RequestScope::append(request, target.filter, target.selection);
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> runTdk(QStringList lines)
{
    Request request{{"method", "web.tdk.run"}, {"tdk_list", RequestValue::textList(lines)}};
    auto reply = co_await requestBackend(std::move(request));
    co_return reply;
}

QCoro::Task<BackendReply> runSqlPieces(BatchTarget target, QString script, bool allSame)
{
    // This code 0 reply is what the caller gets when the script has no pieces and the loop never
    // runs.
    BackendReply last = BackendReply::failure(0, QString());
    const QStringList pieces = SqlScript::pieces(script);
    for (const QString &piece : pieces) {
        auto reply = co_await runSql(target, piece, allSame);
        // With three pieces and a refusal of the second, the third is never sent. The first has
        // already been run, and nothing here undoes it.
        if (!reply.ok())
            co_return reply;
        last = reply;
    }
    co_return last;
}

QCoro::Task<BackendReply> runTdkLines(QStringList lines)
{
    BackendReply last = BackendReply::failure(0, QString());
    // Lines are split because one web.tdk.run takes at most 100: 250 lines need three requests, of
    // 100, 100 and 50.
    const QList<QStringList> batches = TdkLines::batches(lines);
    for (const QStringList &batch : batches) {
        auto reply = co_await runTdk(batch);
        if (!reply.ok())
            co_return reply;
        // Only the latest reply is kept, so a full run answers for its last batch and does not
        // combine the earlier replies.
        last = reply;
    }
    co_return last;
}
