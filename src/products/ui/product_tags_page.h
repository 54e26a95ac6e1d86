#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QWidget>

class EmptyStateView;
class FlowLayout;
class QScrollArea;

// "商品标签" ("/product/tag"): every product tag as a chip; a tap opens the product list filtered
// by the tag.
class ProductTagsPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductTagsPage)

public:
    explicit ProductTagsPage(QWidget *parent = nullptr);

    const QJsonArray &tags() const { return m_tags; }

private:
    QCoro::Task<> open();
    void redraw();

    QJsonArray m_tags;
    EmptyStateView *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    FlowLayout *m_flow = nullptr;
};
