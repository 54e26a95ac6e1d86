/*
 * Composes display texts from JSON records, without state or side effects.
 */
#include "products/product_texts.h"

#include "base/json_read.h"

#include <QStringList>

namespace ProductTexts {

QString priceText(const QJsonObject &product)
{
    const QString min = JsonRead::text(product.value(QStringLiteral("min_price")));
    const QString max = JsonRead::text(product.value(QStringLiteral("max_price")));
    QString text = JsonRead::text(product.value(QStringLiteral("currency"))) + u' ' + min;
    // The bounds are compared as texts: "5" and "9" in USD give "USD 5~9", two equal ones just
    // "USD 5".
    if (min != max)
        text += u'~' + max;
    return text;
}

QString categoryLabel(const QJsonObject &category)
{
    QStringList parts = JsonRead::textList(category.value(QStringLiteral("path")));
    // A path that is not an array is discarded, leaving the name alone.
    if (!category.value(QStringLiteral("path")).isArray())
        parts.clear();
    parts.append(JsonRead::text(category.value(QStringLiteral("name"))));
    return parts.join(QStringLiteral(" > "));
}

QString domainsLine(const QJsonObject &website)
{
    return QStringLiteral("域名:") + JsonRead::textList(website.value(QStringLiteral("domain"))).join(u' ');
}

QString mainDomain(const QJsonObject &website)
{
    // value(0) yields an empty string for an empty list, where at(0) would be out of range.
    return JsonRead::textList(website.value(QStringLiteral("domain"))).value(0);
}

} // namespace ProductTexts
