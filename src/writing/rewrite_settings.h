#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The rules of the rewrite settings dialog that do not need its widgets: which rows a caller's
// title shows, the parts to rewrite and the categories that the caller's keys come to.
namespace RewriteSettings {

// The rows beyond the model and the instruction panel, and the dialog's height, by title.
struct Layout
{
    bool rewriteParts = false; // "改写项"
    bool categories = false;   // "分类"
    bool publishing = false;   // "发布"
    int height = 600;
};
Layout layoutFor(const QString &title);

// ["title", "keywords", "description", "content"].
QJsonArray defaultParts();
// A part toggled: taken out when it is there, else put at the end.
QJsonArray toggled(const QJsonArray &parts, const QString &part);

// The categories after the reply to the caller's keys: the reply's categories whose uni_key is
// among the keys, in reply order, then the ones chosen meanwhile (in chosen, a map with
// cate_keys and cate_list) that are not among them. Returns chosen with both lists replaced.
QJsonObject withCallerCategories(const QJsonObject &chosen, const QJsonArray &replyList, const QJsonArray &callerKeys);

} // namespace RewriteSettings
