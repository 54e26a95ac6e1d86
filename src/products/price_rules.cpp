/*
 * Holds no rules itself: each Rule is put together on request from the tick and the drafts of a
 * website's row. Because priceList() walks the result of webList(), entry n of one belongs to
 * entry n of the other.
 */
#include "products/price_rules.h"

#include "base/list_rows.h"

#include <QJsonValue>
#include <QRegularExpression>

namespace {
// One digit is enough to keep the value as typed: "-5" and "5." stay, "-." becomes empty.
QString sentValue(const QString &value)
{
    for (const QChar ch : value) {
        if (ch.isDigit())
            return value;
    }
    return QString();
}
} // namespace

bool PriceRules::lists(qint64 siteId) const
{
    return siteId > 0 && m_websites.contains(siteId);
}

std::optional<PriceRules::Rule> PriceRules::rule(qint64 siteId) const
{
    if (!lists(siteId))
        return std::nullopt;
    Rule rule{.siteId = siteId, .check = m_websites.isTicked(siteId)};
    // A draft that is not a string leaves the default "0" or "1" in place. An emptied input is a
    // string, so it replaces the default with the empty text.
    const QJsonValue diff = m_websites.draft(siteId, diffDraft);
    if (diff.isString())
        rule.diff = diff.toString();
    const QJsonValue rate = m_websites.draft(siteId, rateDraft);
    if (rate.isString())
        rule.rate = rate.toString();
    return rule;
}

void PriceRules::setChecked(qint64 siteId, bool check)
{
    if (lists(siteId))
        m_websites.setTicked(siteId, check);
}

void PriceRules::type(qint64 siteId, const QString &draft, const QString &text)
{
    if (!lists(siteId))
        return;
    // The text first: whoever shows the tick then finds it in place.
    m_websites.setDraft(siteId, draft, text);
    m_websites.setTicked(siteId, !text.isEmpty());
}

void PriceRules::typeDiff(qint64 siteId, const QString &text)
{
    type(siteId, diffDraft, text);
}

void PriceRules::typeRate(qint64 siteId, const QString &text)
{
    type(siteId, rateDraft, text);
}

QList<qint64> PriceRules::webList() const
{
    QList<qint64> out;
    for (int row = 0; row < m_websites.rowCount(); ++row) {
        const qint64 id = m_websites.keyAt(row);
        if (id > 0 && m_websites.isTicked(id))
            out.append(id);
    }
    return out;
}

QStringList PriceRules::priceList() const
{
    QStringList out;
    // webList() yields only listed ids above 0, which is what lists() asks for, so rule(id) has a
    // value to dereference.
    for (const qint64 id : webList())
        out.append(ruleText(*rule(id)));
    return out;
}

QRegularExpression PriceRules::inputPattern()
{
    // Each part is optional so that half-typed numbers pass: "-", "." and "12." match like "12.5",
    // but "+1" and "1e3" do not.
    return QRegularExpression(QStringLiteral("^-?[0-9]*(\\.[0-9]*)?$"));
}

bool PriceRules::acceptsInput(const QString &text)
{
    static const QRegularExpression number = inputPattern();
    return number.match(text).hasMatch();
}

QString PriceRules::ruleText(const Rule &rule)
{
    // Site 7 with diff "-5" and rate "." gives "7--5-".
    return QString::number(rule.siteId) + u'-' + sentValue(rule.diff) + u'-' + sentValue(rule.rate);
}
