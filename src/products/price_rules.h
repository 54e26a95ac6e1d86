#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

class ListRows;

// The price rule of each website of the publishing dialog: whether the website receives the
// products, the amount added to a product's base price (diff, 0 until typed) and the factor
// applied to it (rate, 1 until typed). The rules live in the dialog's rows of websites, so they
// stay with their website whatever card shows it: the tick in the rows' selection, what was
// typed in the row's drafts. Every listed website with an id has a rule, and the rules follow
// the rows' order (the order in which their websites were first listed).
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

    // The drafts that hold what was typed into each input.
    static inline const QString diffDraft = QStringLiteral("diff");
    static inline const QString rateDraft = QStringLiteral("rate");

    explicit PriceRules(ListRows &websites) : m_websites(websites) {}

    // None for a website that is not listed.
    std::optional<Rule> rule(qint64 siteId) const;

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
    bool lists(qint64 siteId) const;
    void type(qint64 siteId, const QString &draft, const QString &text);

    ListRows &m_websites;
};
