#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QWidget>

class EmptyStateView;
class QScrollArea;
class QVBoxLayout;

// "商品分类" ("/product/cate"): the top-level product categories as cards; a tap expands a card
// into the chips of its sub-categories, asked of the back-end at each expansion, and a tap on
// an expanded card collapses it. A sub-category opens the product list filtered by it.
class ProductCategoriesPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductCategoriesPage)

public:
    explicit ProductCategoriesPage(QWidget *parent = nullptr);

    const QJsonArray &topLevel() const { return m_top; }
    // The sub-categories by their parent's uni_key: a key is held exactly while its card is
    // expanded.
    const QHash<QString, QJsonArray> &expanded() const { return m_expanded; }
    bool isLoading() const { return m_busy; }

private:
    QCoro::Task<> open();
    QCoro::Task<BackendReply> loadLevel(QString parentKey);
    QCoro::Task<> toggle(QString key);
    QWidget *makeCard(const QJsonObject &category);
    void redraw();

    QJsonArray m_top;
    QHash<QString, QJsonArray> m_expanded;
    bool m_busy = false;

    EmptyStateView *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_cards = nullptr;
};
