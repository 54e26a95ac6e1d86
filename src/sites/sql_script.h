#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The batch SQL screen's text rules.
namespace SqlScript {

// CR LF, then every remaining CR, become LF (scripts from replies and Excel conversions may
// carry either).
QString normaliseLineEnds(const QString &script);
// The pieces a run sends, one request each: the script (line ends normalised) split at every
// "\n\n"; empty pieces are skipped, so three empty lines between two statements still give two
// pieces, while statements on single line breaks stay together.
QStringList pieces(const QString &script);

// Why a drop on the Excel area is refused, or an empty text when it is taken: more than one
// file gives "每次最多只能导入一个文档"; a file whose name (QFileInfo::fileName) does not end in
// ".xlsx" in any case gives "请检查EXCEL文档类型是否正确".
QString dropRefusal(const QStringList &localPaths);

// The SQL box's check: "请输入执行脚本" for an empty text.
std::optional<QString> scriptRefusal(const QString &script);

// The SQL box's hint for either mode.
QString hintText(bool allSame);
// "已选" + count + "个网站，" + ("统一" or "分别") + "执行脚本".
QString barText(qsizetype websiteCount, bool allSame);
// The success text of the template download: "已保存至 " + path.
QString templateSavedText(const QString &excelPath);

} // namespace SqlScript
