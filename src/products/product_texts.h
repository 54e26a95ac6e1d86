#pragma once

#include <QJsonObject>
#include <QString>

// The texts the product screens compose from the back-end's records.
namespace ProductTexts {

// currency, a blank and min_price; with a different max_price, "~" and max_price after it.
QString priceText(const QJsonObject &product);
// A category chip's label: the names of its path and then its own name, joined with " > ".
QString categoryLabel(const QJsonObject &category);
// "域名:" and every domain of a website, joined with single blanks.
QString domainsLine(const QJsonObject &website);
// The first domain of a website, or the empty text.
QString mainDomain(const QJsonObject &website);

} // namespace ProductTexts
