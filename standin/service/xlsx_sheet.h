#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The one-sheet Excel workbooks (.xlsx) of the batch SQL screen: the template the stand-in
// writes and the filled-in file it reads back. Only cell texts and numbers are kept.
namespace XlsxSheet {

using Rows = QList<QStringList>;

// Writes the rows as the first sheet of a new workbook; false when the file cannot be written.
bool write(const QString &path, const Rows &rows, const QString &sheetName = QStringLiteral("Sheet1"));
// The cells of the workbook's first sheet by row and column (missing cells empty); none when
// the file is not a workbook this reader understands.
std::optional<Rows> read(const QString &path);

} // namespace XlsxSheet
