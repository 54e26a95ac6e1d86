#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

#include <functional>

class LabelledCheckbox;
class PackagePicture;
class TextLabel;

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
// category and tag chips. The list binds a card to one product after another as the person
// scrolls: every action goes to the product the card shows at that moment.
class ProductCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductCard)

public:
    explicit ProductCard(ProductCardActions actions, QWidget *parent = nullptr);

    qint64 productId() const { return m_id; }
    // Shows another product (or the same one as it now stands); a picture asked for the
    // product before never shows on it.
    void setProduct(const QJsonObject &product);
    // Shows the box as the list's selection has it.
    void setTicked(bool ticked);
    bool showsTicked() const;
    LabelledCheckbox *box() const { return m_box; }
    QWidget *strip() const { return m_strip; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *chipLine(const QString &lead, const QString &name);
    void setChips(QWidget *line, const QJsonArray &entries, bool categories);

    qint64 m_id = 0;
    QJsonObject m_product;
    bool m_bound = false;
    ProductCardActions m_actions;
    LabelledCheckbox *m_box = nullptr;
    QWidget *m_strip = nullptr;
    PackagePicture *m_picture = nullptr;
    TextLabel *m_title = nullptr;
    TextLabel *m_price = nullptr;
    TextLabel *m_stock = nullptr;
    TextLabel *m_sku = nullptr;
    QWidget *m_categories = nullptr;
    QWidget *m_tags = nullptr;
};
