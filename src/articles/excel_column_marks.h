#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The marks of an Excel sheet's columns in the article import: one ExcelColumnMark per column,
// -1 (not marked) or the article field the column holds, 0 title to 8 publishing time. A field
// is held by one column at most.
namespace ExcelColumnMarks {

inline constexpr int unmarked = -1;
inline constexpr int title = 0;
inline constexpr int content = 2;

// The choices of a column's dropdown, in order: maps {id, name}, from -1 "请标记当前字段" on.
QJsonArray choices();
// One mark per header: the last choice (in table order) whose text contains the header, unless
// the header is empty or that mark is held by an earlier column already; -1 otherwise.
QList<int> automatic(const QStringList &headers);
// What choosing mark for column makes of the marks: -1 unmarks it; a field another column holds
// is refused (none) and the caller leaves the column unmarked.
std::optional<QList<int>> choose(const QList<int> &marks, int column, int mark);
// The refusal of an import with these marks ("请标记文章标题", then "请标记文章内容"), or none.
std::optional<QString> missingMark(const QList<int> &marks);

} // namespace ExcelColumnMarks
