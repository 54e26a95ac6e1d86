#pragma once

#include "base/backend_reply.h"
#include "base/request.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

// file.upload: is_cache and the file as the part "file"; reply file, where the back-end keeps it.
QCoro::Task<BackendReply> uploadFile(FilePart file, bool isCache = true);
// file.excel.head of an uploaded sheet: reply excel {head (the column headers), example (the
// first row's values; may be shorter)}.
QCoro::Task<BackendReply> readExcelHead(QString file);
// article.import.excel: the uploaded sheet and one mark per column (ExcelColumnMarks).
QCoro::Task<BackendReply> importExcelArticles(QString file, QList<int> marks);
// article.import.txt: txt_list (local paths of txt files and folders) and cate_keys.
QCoro::Task<BackendReply> importTxtArticles(QStringList paths, QStringList cateKeys);
// article.excel.demo: the back-end saves the import template; reply excel_path.
QCoro::Task<BackendReply> saveArticleExcelDemo();
