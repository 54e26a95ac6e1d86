#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The batch TDK screen's lines: domain||title||subtitle||keywords||description.
namespace TdkLines {

inline constexpr int batchSize = 100;

// The tdk_list of web.tdk.make joined by single line feeds (none after the last).
QString join(const QJsonArray &tdkList);
// The text split at every line feed (empty lines kept: they are refused).
QStringList split(const QString &text);
// The first line that does not split at "||" into exactly five fields (nothing is trimmed;
// an empty line is one field), as the error text "第" + n + "行:" + line + "设置出错请检查后重试！"
// with n counted from 1; none when every line passes.
std::optional<QString> firstRefusal(const QStringList &lines);
// The lines in order, in batches of at most size lines.
QList<QStringList> batches(const QStringList &lines, int size = batchSize);

// The TDK box's check: "请输入执行脚本" for an empty text.
std::optional<QString> textRefusal(const QString &text);
// The box's hint and the bar over it ("已选" + count + "个网站，格式：" + the example line).
QString hintText();
QString barText(qsizetype websiteCount);

} // namespace TdkLines
