#pragma once

#include "servers_ui/servers_ui_fixture.h"

#include "articles/ui/category_tree_view.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTreeWidget>

// A category as the back-end lists it.
inline QJsonObject category(qint64 id, const QString &name, const QString &key, qint64 parentId = 0)
{
    return QJsonObject{{"id", id}, {"name", name}, {"parent_id", parentId}, {"uni_key", key}};
}

// A small tree: 新闻 (国内 (北京), 国际), 体育; and 孤儿, whose parent is not in the list.
inline QJsonArray demoCategories()
{
    return QJsonArray{category(1, "新闻", "aaaaaa"),         category(2, "国内", "aaaaaabbbbbb", 1),
                      category(3, "北京", "aaaaaabbbbbbcccccc", 2), category(4, "国际", "aaaaaacccccc", 1),
                      category(5, "体育", "bbbbbb"),         category(6, "孤儿", "ddddddeeeeee", 9)};
}

// Taps the tree's node of key as the user clicks it.
inline bool tapNode(CategoryTreeView *view, const QString &key)
{
    QTreeWidgetItem *item = view ? view->itemOf(key) : nullptr;
    if (!item)
        return false;
    QTreeWidget *tree = view->treeWidget();
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    return true;
}

// The key of the highlighted node, or "" for none.
inline QString highlightedKey(CategoryTreeView *view)
{
    const QList<QTreeWidgetItem *> selected = view->treeWidget()->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(0, Qt::UserRole).toString();
}
