#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A website ad code (AdCode): id, name, base (its kind), setup (text, image and link, each a
// list of two texts, box 0 then box 1, and file for a replacement file) and script. Box 0 is the
// only box of a sidebar ad and the left box of a couplet ad; box 1 is the couplet's right box.
namespace AdCode {

inline const QString leftSidebar = QStringLiteral("左侧栏广告");
inline const QString rightSidebar = QStringLiteral("右侧栏广告");
inline const QString couplet = QStringLiteral("对联广告");
inline const QString custom = QStringLiteral("自定义");
inline const QString replaceFile = QStringLiteral("替换文件");
// The hint of the file path field, also shown when the path is refused.
inline const QString filePathHint = QStringLiteral("相对于网站根目录的文件路径，以/开头。比如：/index.php");

// The record of a new code: id 0, a left sidebar ad, empty fields and no script.
QJsonObject newRecord();
// A code as the back-end sends it (an item of code.web.get): setup as a map or as JSON text,
// each of its lists padded with empty texts to two entries, file a text.
QJsonObject fromItem(const QJsonObject &item);

// One entry of a setup list ("text", "image", "link") of box 0 or 1.
QString entry(const QJsonObject &code, const QString &key, int box);
QJsonObject withEntry(QJsonObject code, const QString &key, int box, const QString &value);
QString base(const QJsonObject &code);
QString filePath(const QJsonObject &code);
QJsonObject withFilePath(QJsonObject code, const QString &path);

// Rewrites script from base and setup: the sidebar or couplet template filled with the ad's
// values (each inserted as a JavaScript string, element ids drawn afresh), or the empty text for
// the kinds without a template.
void buildAdScript(QJsonObject &code);

// Whether the kind box is offered: an existing replacement-file code offers only that kind, any
// other existing code every kind but it; a new code offers all five.
bool offersKind(qint64 codeId, const QString &currentBase, const QString &kind);

// Why a replacement file path is refused (the field's hint), or none: it starts with "/" and
// holds no ".." segment, backslash or control character.
std::optional<QString> filePathProblem(const QString &path);
// The first failing save check's message, or none (an ad text is never required).
std::optional<QString> saveProblem(const QJsonObject &code);

// What a save or delete asks first, from the code's id and the number of websites carrying it
// (unfiltered by the carrying-sites search).
enum class SaveFlow {
    Direct,       // saves and stays on the page
    ConfirmSync,  // asks, saves and opens the websites' task tab
};
SaveFlow saveFlow(qint64 codeId, qint64 carriedTotal);
enum class DeleteFlow {
    RemoveEverywhere, // "删除代码并从已插入网站移除当前代码？", closes with {"is_delete": true}
    LocalOnly,        // a carried replacement file: opens the websites' task tab
};
DeleteFlow deleteFlow(qint64 carriedTotal, const QString &base);

} // namespace AdCode
