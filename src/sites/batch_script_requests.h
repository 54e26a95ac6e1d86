#pragma once

#include "base/backend_reply.h"
#include "sites/batch_target.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

// The batch SQL and TDK screens' requests. Each sends through callBackend and returns the
// decoded reply; none shows anything. The target's fields go out as the batch screens received
// them: tap, gid and host_id (empty when absent), keywords, check_all, check_ids, uncheck_ids.

// web.sql.make: tap, script, gid, host_id, keywords, check_all, check_ids, uncheck_ids.
// Reply: script (one block per chosen website), domain_list.
QCoro::Task<BackendReply> makeSqlScript(BatchTarget target, QString script);
// web.sql.run: tap, script (one piece), gid, host_id, keywords, check_all, check_ids,
// uncheck_ids, all_same.
QCoro::Task<BackendReply> runSql(BatchTarget target, QString script, bool allSame = false);
// web.sql.excel.demo: domain_list. Reply: excel_path (the template the back-end wrote).
QCoro::Task<BackendReply> makeSqlExcelDemo(QStringList domainList);
// web.sql.excel.make: excel_path, in the platform's native separators. Reply: script.
QCoro::Task<BackendReply> makeSqlFromExcel(QString excelPath);
// web.tdk.make: tap, gid, host_id, keywords, check_all, check_ids, uncheck_ids.
// Reply: tdk_list (one line per chosen website).
QCoro::Task<BackendReply> makeTdkLines(BatchTarget target);
// web.tdk.run: tdk_list (1 to 100 lines).
QCoro::Task<BackendReply> runTdk(QStringList lines);

// A whole SQL run: the script's pieces (SqlScript::pieces) sent one after another with runSql,
// stopping at the first refusal. Answers that refusal, or the last piece's reply (code 0); a
// script without pieces sends nothing and answers code 0.
QCoro::Task<BackendReply> runSqlPieces(BatchTarget target, QString script, bool allSame);
// A whole TDK run over lines already checked (TdkLines::firstRefusal): batches of 100 sent one
// after another with runTdk, stopping at the first refusal, which it answers; else the last
// batch's reply. No lines send nothing and answer code 0.
QCoro::Task<BackendReply> runTdkLines(QStringList lines);
