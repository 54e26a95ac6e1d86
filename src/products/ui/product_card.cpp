/*
 * Shows one product and is made to be reused for others. The constructor builds the widgets once
 * with empty texts; setProduct() then fills them and setTicked() sets the box, each as often as
 * the list rebinds the card. Handlers read m_id when they run, so a tick is reported for the
 * product bound last, and the id is 0 until the first setProduct(). The card reports ticks and
 * chip taps through m_actions, where an unset callback is skipped.
 */
#include "products/ui/product_card.h"

#include "base/json_read.h"
#include "common/style/bordered_box.h"
#include "common/forms/labelled_checkbox.h"
#include "common/pictures/package_picture.h"
#include "common/lists/record_list.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "products/product_texts.h"
#include "products/ui/product_chip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
constexpr int kPictureSize = 100;
// The size of "(>_<)" on a card without a picture.
constexpr int kPlaceholderSize = 24;
constexpr int kChipLineHeight = 23;
constexpr int kFactGap = 50;
constexpr int kFactMaxWidth = 160;

QString textOf(const QJsonObject &product, const char *key)
{
    return JsonRead::text(product.value(QLatin1String(key)));
}

// A fact that stays whole on its line (the price, the stock) up to a width.
void setWholeFact(TextLabel *label, const QString &text)
{
    label->setText(text);
    // The style sheet's font is applied when a widget is polished, which may not have happened
    // before its first show. Without this the width would be measured in the wrong font.
    label->ensurePolished();
    // The label may not shrink below its text plus 2 pixels of slack, but the claim ends at 160. A
    // text 80 wide gets a minimum of 82, and one 200 wide gets 160, so a long value cannot push
    // the others off the line.
    label->setMinimumWidth(qMin(kFactMaxWidth, label->fontMetrics().horizontalAdvance(text) + 2));
}
} // namespace

ProductCard::ProductCard(ProductCardActions actions, QWidget *parent) : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("productCard"));

    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 10, 0);
    row->setSpacing(0);

    m_strip = new QWidget;
    m_strip->setObjectName(QStringLiteral("productStrip"));
    m_strip->setAttribute(Qt::WA_StyledBackground);
    m_strip->setCursor(Qt::PointingHandCursor);
    // The strip is a plain QWidget, so its mouse releases are caught in eventFilter() without a
    // class of its own.
    m_strip->installEventFilter(this);
    auto *stripLayout = new QVBoxLayout(m_strip);
    stripLayout->setContentsMargins(10, 0, 10, 0);
    m_box = new LabelledCheckbox({
        .onChange =
            [this](bool value) {
                if (m_actions.onTick)
                    m_actions.onTick(m_id, value);
            },
        // The box shows the selection of the product bound at every update.
        .followsEveryUpdate = true,
    });
    m_box->setObjectName(QStringLiteral("productBox"));
    stripLayout->addWidget(m_box, 0, Qt::AlignCenter);
    row->addWidget(m_strip);

    m_picture = new PackagePicture(QString());
    m_picture->setObjectName(QStringLiteral("productPicture"));
    m_picture->setRadius(2);
    m_picture->setPlaceholderSize(kPlaceholderSize);
    m_picture->setFixedSize(kPictureSize, kPictureSize);
    row->addWidget(m_picture, 0, Qt::AlignVCenter);
    row->addSpacing(10);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 10, 0, 8);
    column->setSpacing(4);
    m_title = UiHelpers::boldText(QString());
    m_title->setObjectName(QStringLiteral("productTitle"));
    column->addWidget(m_title);

    auto *facts = new QHBoxLayout;
    facts->setSpacing(kFactGap);
    // The card has room for one line of facts: the price and the stock stay whole, a long SKU
    // is cut with an ellipsis.
    const auto fact = [&](const QString &name, bool keepWhole) {
        TextLabel *label = UiHelpers::plainText(QString(), {}, keepWhole ? 2 : 1);
        label->setObjectName(name);
        facts->addWidget(label);
        return label;
    };
    m_price = fact(QStringLiteral("productPrice"), true);
    m_stock = fact(QStringLiteral("productStock"), true);
    m_sku = fact(QStringLiteral("productSku"), false);
    facts->addStretch(1);
    column->addLayout(facts);
    m_categories = chipLine(QStringLiteral("分类："), QStringLiteral("categoryLine"));
    column->addWidget(m_categories);
    m_tags = chipLine(QStringLiteral("标签："), QStringLiteral("tagLine"));
    column->addWidget(m_tags);
    column->addStretch(1);
    row->addLayout(column, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BorderedBox(content, 0.5));
}

QWidget *ProductCard::chipLine(const QString &lead, const QString &name)
{
    // What does not fit the line is cut off.
    auto *line = new QWidget;
    line->setObjectName(name);
    line->setFixedHeight(kChipLineHeight);
    // Ignoring the width hint, together with the unconstrained layout below, keeps a product with
    // many chips from widening the card: the line takes the width it is given.
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(UiHelpers::smallWrapText(lead, {}, 1));
    // setChips() counts on this order: the lead at index 0, the chips after it and the stretch as
    // the last item.
    layout->addStretch(1);
    return line;
}

// Fills a line made by chipLine(). With three chips the layout counts 5 items and the chips sit at
// 1 to 3. Two entries relabel 1 and 2 and hide 3; four entries relabel all three, then insert a
// new chip at 4, just before the stretch.
void ProductCard::setChips(QWidget *line, const QJsonArray &entries, bool categories)
{
    // The chips stand between the lead and the closing stretch. Those there already show the new
    // product's entries; the ones left over are hidden and kept for a product with more, since
    // making a chip costs many times relabelling one. (A tap copies what it runs, so a chip may
    // be running its tap meanwhile.)
    auto *layout = static_cast<QHBoxLayout *>(line->layout());
    int at = 1;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const QString name = JsonRead::text(entry.value(QStringLiteral("name")));
        // The entry is captured by value, since the array it came from may be gone by the time of
        // the tap. The callback is chosen and tested at the tap as well.
        std::function<void()> onTap = [this, entry, categories] {
            const auto &tap = categories ? m_actions.onCategory : m_actions.onTag;
            if (tap)
                tap(entry);
        };
        if (at < layout->count() - 1) {
            auto *chip = static_cast<ProductChip *>(layout->itemAt(at)->widget());
            chip->setLabel(name);
            chip->setOnTap(std::move(onTap));
            // isHidden() tells the chip's own state. isVisible() would also be false while the
            // card itself is not on screen.
            if (chip->isHidden())
                chip->show();
        } else {
            layout->insertWidget(at, new ProductChip(name, std::move(onTap)));
        }
        ++at;
    }
    for (; at < layout->count() - 1; ++at) {
        auto *chip = static_cast<ProductChip *>(layout->itemAt(at)->widget());
        if (!chip->isHidden()) {
            chip->hide();
            // Releases the entry held by the old callback. A chip that is already hidden went
            // through this before and is passed over.
            chip->setOnTap({});
        }
    }
}

void ProductCard::setProduct(const QJsonObject &product)
{
    // Rebinding an unchanged product costs only this comparison. m_bound is needed because
    // m_product starts out empty: an empty object as the first product would compare equal and
    // leave the labels unfilled.
    if (m_bound && product == m_product)
        return;
    m_bound = true;
    m_product = product;
    m_id = RecordList::idOf(product);
    setProperty("productId", m_id);
    m_picture->setAddress(textOf(product, "image"));
    m_title->setText(textOf(product, "title"));
    setWholeFact(m_price, ProductTexts::priceText(product));
    setWholeFact(m_stock, QStringLiteral("库存：") + textOf(product, "stock_quantity"));
    m_sku->setText(QStringLiteral("SKU：") + textOf(product, "sku"));
    setChips(m_categories, JsonRead::records(product.value(QStringLiteral("cate_list"))), true);
    setChips(m_tags, JsonRead::records(product.value(QStringLiteral("tag_list"))), false);
}

void ProductCard::setTicked(bool ticked)
{
    m_box->setValue(ticked);
}

bool ProductCard::showsTicked() const
{
    return m_box->value();
}

bool ProductCard::eventFilter(QObject *watched, QEvent *event)
{
    // A release counts only with the left button and inside the strip, so a press dragged off it
    // does nothing.
    if (watched == m_strip && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && m_strip->rect().contains(mouse->position().toPoint()) &&
            m_actions.onTick) {
            // Reports the opposite of what the box shows without changing the box. It changes when
            // the list answers with setTicked(), which keeps the list's selection the one source.
            m_actions.onTick(m_id, !m_box->value());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
