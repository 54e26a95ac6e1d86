#include "articles/category_tree.h"

#include "articles/article_category.h"
#include "base/json_read.h"

#include <QHash>

namespace {

// The entries' indices per parent key, in list order.
using ChildIndex = QHash<QString, QList<qsizetype>>;

// A parent key is always shorter than its child's key, so the descent ends.
QList<CategoryTreeNode> nodesOf(const QJsonArray &categories, const ChildIndex &children, const QString &parentKey)
{
    QList<CategoryTreeNode> nodes;
    for (const qsizetype index : children.value(parentKey)) {
        const QJsonObject entry = JsonRead::object(categories.at(index));
        CategoryTreeNode node;
        node.key = ArticleCategory::keyOf(entry);
        node.label = JsonRead::text(entry.value(QStringLiteral("name")));
        node.children = nodesOf(categories, children, node.key);
        nodes.append(node);
    }
    return nodes;
}

} // namespace

QList<CategoryTreeNode> buildCategoryTree(const QJsonArray &categories, const QString &parentKey)
{
    ChildIndex children;
    for (qsizetype i = 0; i < categories.size(); ++i) {
        const QString key = ArticleCategory::keyOf(JsonRead::object(categories.at(i)));
        if (!key.isEmpty())
            children[ArticleCategory::parentKey(key)].append(i);
    }
    return nodesOf(categories, children, parentKey);
}
