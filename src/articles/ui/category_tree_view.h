#pragma once

#include "articles/category_tree.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QStackedLayout;
class QTreeWidget;
class QTreeWidgetItem;
class TextLabel;

// A category tree, shown wholly open, with the node of the selected key highlighted; a tap on
// any node (with children or without) runs the owner's action with its key. With no node to
// show it shows "暂无分类" instead (object name "emptyCategories").
class CategoryTreeView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryTreeView)

public:
    explicit CategoryTreeView(std::function<void(const QString &key)> onTap, QWidget *parent = nullptr);

    // The owner's update: the top-level nodes and the key to highlight ("" or a key no node has:
    // none).
    void setTree(const QList<CategoryTreeNode> &nodes, const QString &selectedKey);
    // Highlights the node of key, keeping the nodes.
    void setSelectedKey(const QString &key);

    bool isTreeShown() const;
    QTreeWidget *treeWidget() const { return m_tree; }
    // The item of a key (the first one), or none.
    QTreeWidgetItem *itemOf(const QString &key) const;
    // The labels in display order, each indented by two blanks per level (for tests).
    QStringList shownLines() const;

private:
    void addNodes(QTreeWidgetItem *parent, const QList<CategoryTreeNode> &nodes);

    std::function<void(const QString &)> m_onTap;
    QStackedLayout *m_stack = nullptr;
    QTreeWidget *m_tree = nullptr;
    TextLabel *m_empty = nullptr;
};
