#pragma once

#include <QJsonObject>
#include <QWidget>

#include <functional>

class LabelledCheckbox;

// What a product card tells its list.
struct ProductCardActions
{
    // The user ticked (true) or unticked the product, by its box or its strip.
    std::function<void(qint64 id, bool ticked)> onTick;
    // A category or tag chip was tapped ({id, name}).
    std::function<void(const QJsonObject &category)> onCategory;
    std::function<void(const QJsonObject &tag)> onTag;
};

// One product of the product list: its selection box on a white strip (a tap anywhere on the
// strip toggles it), its picture, its title, price, stock and SKU, and a line each of its
// category and tag chips.
class ProductCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductCard)

public:
    ProductCard(const QJsonObject &product, bool ticked, ProductCardActions actions, QWidget *parent = nullptr);

    qint64 productId() const { return m_id; }
    // Shows the box as the list's selection has it.
    void setTicked(bool ticked);
    bool showsTicked() const;
    LabelledCheckbox *box() const { return m_box; }
    QWidget *strip() const { return m_strip; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *chipLine(const QString &lead, const QJsonArray &entries,
                      const std::function<void(const QJsonObject &)> &onTap, const QString &name);

    qint64 m_id = 0;
    ProductCardActions m_actions;
    LabelledCheckbox *m_box = nullptr;
    QWidget *m_strip = nullptr;
};
