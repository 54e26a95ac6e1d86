#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

// One node of a category tree view: the entry's key and name and the nodes of the entries whose
// parent key is its key, in list order. The whole tree is shown open.
struct CategoryTreeNode
{
    QString key;
    QString label;
    QList<CategoryTreeNode> children;
    bool expanded = true;

    bool isParent() const { return !children.isEmpty(); }
    bool operator==(const CategoryTreeNode &) const = default;
};

// The nodes of parentKey ("" for the top level) over a flat category list (cate_list), in list
// order. An entry with an empty uni_key takes no place in the tree, and one whose parent key
// matches no entry is not shown at all.
QList<CategoryTreeNode> buildCategoryTree(const QJsonArray &categories, const QString &parentKey = {});
