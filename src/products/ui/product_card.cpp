#include "products/ui/product_card.h"

#include "base/json_read.h"
#include "common/bordered_box.h"
#include "common/labelled_checkbox.h"
#include "common/package_picture.h"
#include "common/record_list.h"
#include "common/text_label.h"
#include "common/ui_helpers.h"
#include "products/product_texts.h"
#include "products/ui/product_chip.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonArray>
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
} // namespace

ProductCard::ProductCard(const QJsonObject &product, bool ticked, ProductCardActions actions, QWidget *parent)
    : QWidget(parent), m_id(RecordList::idOf(product)), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("productCard"));
    setProperty("productId", m_id);

    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 10, 0);
    row->setSpacing(0);

    m_strip = new QWidget;
    m_strip->setObjectName(QStringLiteral("productStrip"));
    m_strip->setAttribute(Qt::WA_StyledBackground);
    m_strip->setCursor(Qt::PointingHandCursor);
    m_strip->installEventFilter(this);
    auto *stripLayout = new QVBoxLayout(m_strip);
    stripLayout->setContentsMargins(10, 0, 10, 0);
    m_box = new LabelledCheckbox({
        .value = ticked,
        .onChange = [this](bool value) {
            if (m_actions.onTick)
                m_actions.onTick(m_id, value);
        },
    });
    m_box->setObjectName(QStringLiteral("productBox"));
    stripLayout->addWidget(m_box, 0, Qt::AlignCenter);
    row->addWidget(m_strip);

    auto *picture = new PackagePicture(textOf(product, "image"));
    picture->setObjectName(QStringLiteral("productPicture"));
    picture->setRadius(2);
    picture->setPlaceholderSize(kPlaceholderSize);
    picture->setFixedSize(kPictureSize, kPictureSize);
    row->addWidget(picture, 0, Qt::AlignVCenter);
    row->addSpacing(10);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 10, 0, 8);
    column->setSpacing(4);
    TextLabel *title = UiHelpers::boldText(textOf(product, "title"));
    title->setObjectName(QStringLiteral("productTitle"));
    column->addWidget(title);

    auto *facts = new QHBoxLayout;
    facts->setSpacing(kFactGap);
    const auto fact = [&](const QString &text, const QString &name, bool keepWhole) {
        // The card has room for one line of facts: a long SKU is cut with an ellipsis.
        TextLabel *label = UiHelpers::plainText(text, {}, keepWhole ? 2 : 1);
        label->setObjectName(name);
        // The price and the stock stay whole on their line.
        if (keepWhole) {
            label->ensurePolished();
            label->setMinimumWidth(qMin(kFactMaxWidth, label->fontMetrics().horizontalAdvance(text) + 2));
        }
        facts->addWidget(label);
    };
    fact(ProductTexts::priceText(product), QStringLiteral("productPrice"), true);
    fact(QStringLiteral("库存：") + textOf(product, "stock_quantity"), QStringLiteral("productStock"), true);
    fact(QStringLiteral("SKU：") + textOf(product, "sku"), QStringLiteral("productSku"), false);
    facts->addStretch(1);
    column->addLayout(facts);
    column->addWidget(chipLine(QStringLiteral("分类："), JsonRead::records(product.value(QStringLiteral("cate_list"))),
                               m_actions.onCategory, QStringLiteral("categoryLine")));
    column->addWidget(chipLine(QStringLiteral("标签："), JsonRead::records(product.value(QStringLiteral("tag_list"))),
                               m_actions.onTag, QStringLiteral("tagLine")));
    column->addStretch(1);
    row->addLayout(column, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BorderedBox(content, 0.5));
}

QWidget *ProductCard::chipLine(const QString &lead, const QJsonArray &entries,
                               const std::function<void(const QJsonObject &)> &onTap, const QString &name)
{
    // What does not fit the line is cut off.
    auto *line = new QWidget;
    line->setObjectName(name);
    line->setFixedHeight(kChipLineHeight);
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    TextLabel *leadLabel = UiHelpers::smallWrapText(lead, {}, 1);
    layout->addWidget(leadLabel);
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        auto *chip = new ProductChip(JsonRead::text(entry.value(QStringLiteral("name"))), [onTap, entry] {
            if (onTap)
                onTap(entry);
        });
        layout->addWidget(chip);
    }
    layout->addStretch(1);
    return line;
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
    if (watched == m_strip && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && m_strip->rect().contains(mouse->position().toPoint()) &&
            m_actions.onTick) {
            m_actions.onTick(m_id, !m_box->value());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
