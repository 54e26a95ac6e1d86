#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The one-sheet Excel workbooks (.xlsx) of the batch SQL screen and the article import: the
// templates the stand-in writes and the filled-in files it reads back. Only cell texts and
// numbers are kept. A file to read may come from anyone: reading it is bounded (see read).
namespace XlsxSheet {

using Rows = QList<QStringList>;

// The widest sheet read, and the most cells (a row counting up to its last non-empty cell).
constexpr int maxColumns = 1024;
constexpr qint64 maxCells = 10'000'000;

// Writes the rows as the first sheet of a new workbook; false when the file cannot be written.
bool write(const QString &path, const Rows &rows, const QString &sheetName = QStringLiteral("Sheet1"));
// The cells of the workbook's first sheet by row and column (missing cells empty, each row cut at
// its last non-empty cell); none when the file is not a workbook this reader understands, or
// when it is wider than maxColumns, holds more than maxCells or inflates past the zip limits.
std::optional<Rows> read(const QString &path);

} // namespace XlsxSheet
