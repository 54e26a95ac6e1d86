/*
 * Draws nested category nodes as a permanently open tree and reports taps by key. The key stored
 * on each item is the one link between nodes and rows: taps read it, and highlighting searches for
 * it. An update rebuilds all items, then picks the tree or the empty text as the visible page,
 * then sets the highlight, which needs the new items to exist.
 */
#include "articles/ui/category_tree_view.h"

#include "common/pictures/icons.h"
#include "common/style/style.h"
#include "common/style/text_label.h"

#include <QHeaderView>
#include <QStackedLayout>
#include <QTreeWidget>

namespace {
constexpr int kKeyRole = Qt::UserRole;

QIcon nodeIcon(bool isParent)
{
    if (isParent)
        return commonIcon(QStringLiteral("folder"));
    return tintedSvgIcon(QStringLiteral(":/articles/icons/label.svg"), Style::grey);
}

// Writes an item before its children, so the lines follow the display order; an item at depth 2
// gets four blanks in front.
void collectLines(const QTreeWidgetItem *item, int depth, QStringList &lines)
{
    lines.append(QString(depth * 2, u' ') + item->text(0));
    for (int i = 0; i < item->childCount(); ++i)
        collectLines(item->child(i), depth + 1, lines);
}
} // namespace

CategoryTreeView::CategoryTreeView(std::function<void(const QString &key)> onTap, QWidget *parent)
    : QWidget(parent), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("categoryTreeView"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("categoryTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setIndentation(22);
    m_tree->setIconSize(QSize(20, 20));
    // These three settings keep the user from folding a branch; expandAll() in setTree() still
    // works because it does not go through user input.
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setItemsExpandable(false);
    m_tree->setRootIsDecorated(false);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setTextElideMode(Qt::ElideRight);
    m_tree->header()->setStretchLastSection(true);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (!item)
            return;
        // The key is copied out before the action runs, since an action that calls setTree()
        // deletes this item.
        const QString key = item->data(0, kKeyRole).toString();
        if (m_onTap)
            m_onTap(key);
    });
    m_stack->addWidget(m_tree);

    m_empty = new TextLabel(QStringLiteral("暂无分类"));
    m_empty->setObjectName(QStringLiteral("emptyCategories"));
    m_empty->setTextRole(QStringLiteral("plain"));
    m_empty->setColor(Style::grey);
    m_empty->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_empty);
    m_stack->setCurrentWidget(m_empty);
}

void CategoryTreeView::setTree(const QList<CategoryTreeNode> &nodes, const QString &selectedKey)
{
    // Deletes the old items, so a pointer got earlier from itemOf() must not be used after this
    // call.
    m_tree->clear();
    addNodes(nullptr, nodes);
    // Opens only the items present now, so it has to follow addNodes().
    m_tree->expandAll();
    m_stack->setCurrentWidget(nodes.isEmpty() ? static_cast<QWidget *>(m_empty) : m_tree);
    setSelectedKey(selectedKey);
}

void CategoryTreeView::setSelectedKey(const QString &key)
{
    QTreeWidgetItem *item = itemOf(key);
    m_tree->clearSelection();
    if (item) {
        m_tree->setCurrentItem(item);
        item->setSelected(true);
    } else {
        // Clearing the selection alone would leave the old item as the current one.
        m_tree->setCurrentItem(nullptr);
    }
}

bool CategoryTreeView::isTreeShown() const
{
    return m_stack->currentWidget() == m_tree;
}

QTreeWidgetItem *CategoryTreeView::itemOf(const QString &key) const
{
    // Without this test an empty key, which means no highlight, would match a node whose own key
    // is empty.
    if (key.isEmpty())
        return nullptr;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->data(0, kKeyRole).toString() == key)
            return *it;
    }
    return nullptr;
}

QStringList CategoryTreeView::shownLines() const
{
    QStringList lines;
    if (!isTreeShown())
        return lines;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        collectLines(m_tree->topLevelItem(i), 0, lines);
    return lines;
}

// Adds the nodes in list order, each followed by its whole subtree; a null parent puts them at the
// top level. The tree owns the items through their parents.
void CategoryTreeView::addNodes(QTreeWidgetItem *parent, const QList<CategoryTreeNode> &nodes)
{
    for (const CategoryTreeNode &node : nodes) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        // A name longer than any row shows is laid out only as far as it can be seen.
        item->setText(0, TextLabel::shownPart(node.label));
        // Must use the same column and role as the tap handler and itemOf().
        item->setData(0, kKeyRole, node.key);
        item->setIcon(0, nodeIcon(node.isParent()));
        addNodes(item, node.children);
    }
}
