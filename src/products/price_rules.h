#pragma once

#include <QJsonArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The price rule of each website of the publishing dialog: whether the website receives the
// products, the amount added to a product's base price (diff, 0 until typed) and the factor
// applied to it (rate, 1 until typed). Rules keep the order in which their websites were first
// shown; a website never shown has no rule.
class PriceRules
{
public:
    struct Rule
    {
        qint64 siteId = 0;
        bool check = false;
        QString diff = QStringLiteral("0");
        QString rate = QStringLiteral("1");
    };

    // A rule with the defaults for every website of the list that has none yet, in list order.
    void addSites(const QJsonArray &websites);
    std::optional<Rule> rule(qint64 siteId) const;
    const std::vector<Rule> &rules() const { return m_rules; }

    // The box of a website changed.
    void setChecked(qint64 siteId, bool check);
    // The whole text of an input after a change: it becomes the value as typed, and the website
    // is ticked while the text is not empty.
    void typeDiff(qint64 siteId, const QString &text);
    void typeRate(qint64 siteId, const QString &text);

    // The ticked websites (each once) and their rule texts, in rule order.
    QList<qint64> webList() const;
    QStringList priceList() const;

    // What an input may hold: an optionally signed decimal number, or a start of one.
    static QRegularExpression inputPattern();
    static bool acceptsInput(const QString &text);
    // "id-diff-rate"; a value that holds no digit (a lone "-" or ".") goes as the empty text.
    static QString ruleText(const Rule &rule);

private:
    Rule *find(qint64 siteId);

    std::vector<Rule> m_rules;
};
