#include "products/price_rules.h"

#include "base/json_read.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace {
QString sentValue(const QString &value)
{
    for (const QChar ch : value) {
        if (ch.isDigit())
            return value;
    }
    return QString();
}
} // namespace

void PriceRules::addSites(const QJsonArray &websites)
{
    for (const QJsonValue &website : websites) {
        const std::optional<qint64> id = JsonRead::integer(JsonRead::object(website).value(QStringLiteral("id")));
        if (id && !find(*id))
            m_rules.push_back(Rule{.siteId = *id});
    }
}

std::optional<PriceRules::Rule> PriceRules::rule(qint64 siteId) const
{
    for (const Rule &rule : m_rules) {
        if (rule.siteId == siteId)
            return rule;
    }
    return std::nullopt;
}

PriceRules::Rule *PriceRules::find(qint64 siteId)
{
    for (Rule &rule : m_rules) {
        if (rule.siteId == siteId)
            return &rule;
    }
    return nullptr;
}

void PriceRules::setChecked(qint64 siteId, bool check)
{
    if (Rule *rule = find(siteId))
        rule->check = check;
}

void PriceRules::typeDiff(qint64 siteId, const QString &text)
{
    if (Rule *rule = find(siteId)) {
        rule->diff = text;
        rule->check = !text.isEmpty();
    }
}

void PriceRules::typeRate(qint64 siteId, const QString &text)
{
    if (Rule *rule = find(siteId)) {
        rule->rate = text;
        rule->check = !text.isEmpty();
    }
}

QList<qint64> PriceRules::webList() const
{
    QList<qint64> out;
    for (const Rule &rule : m_rules) {
        if (rule.check && !out.contains(rule.siteId))
            out.append(rule.siteId);
    }
    return out;
}

QStringList PriceRules::priceList() const
{
    QStringList out;
    for (const Rule &rule : m_rules) {
        if (rule.check)
            out.append(ruleText(rule));
    }
    return out;
}

QRegularExpression PriceRules::inputPattern()
{
    return QRegularExpression(QStringLiteral("^-?[0-9]*(\\.[0-9]*)?$"));
}

bool PriceRules::acceptsInput(const QString &text)
{
    static const QRegularExpression number = inputPattern();
    return number.match(text).hasMatch();
}

QString PriceRules::ruleText(const Rule &rule)
{
    return QString::number(rule.siteId) + u'-' + sentValue(rule.diff) + u'-' + sentValue(rule.rate);
}
