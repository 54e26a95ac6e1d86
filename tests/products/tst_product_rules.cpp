// The rules of the product screens without a window: the price rules of the publishing dialog
// (what ticks a website, what each rule text reads), what a price input accepts, and the texts
// composed from products and categories.
#include "base/list_rows.h"
#include "products/price_rules.h"
#include "products/product_texts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
// Each row holds only an id and a title, in the order the ids are given. That order matters to
// rulesKeepTheirFirstOrder, which expects rules in the order of their rows.
QList<QJsonObject> sites(std::initializer_list<qint64> ids)
{
    QList<QJsonObject> out;
    for (qint64 id : ids)
        out.append(QJsonObject{{"id", id}, {"title", QStringLiteral("站点%1").arg(id)}});
    return out;
}

QJsonObject object(const char *json)
{
    // Text that does not parse gives a null document and so an empty object, so a typo in a row's
    // JSON shows up as a wrong text and not as a parse error.
    return QJsonDocument::fromJson(json).object();
}
} // namespace

// Qt Test runs a slot once for each row its "_data" partner adds. The slots build their own
// ListRows and PriceRules, so nothing typed or ticked in one row reaches the next.
class TestProductRules final : public QObject
{
    Q_OBJECT

private slots:
    void ruleEdits_data();
    void ruleEdits();
    void rulesKeepTheirFirstOrder();
    void inputAcceptance_data();
    void inputAcceptance();
    void texts_data();
    void texts();
};

// Each step is "box:1", "box:0", "diff:TEXT" or "rate:TEXT", applied to website 12 in turn.
void TestProductRules::ruleEdits_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("priceList");

    // The text is the website id, the amount added and the factor, joined by "-". An untouched
    // rule has 0 and 1, hence "12-0-1".
    QTest::newRow("untouched rule, ticked by its box") << QStringList{"box:1"} << QStringList{"12-0-1"};
    QTest::newRow("not ticked: nothing") << QStringList{} << QStringList{};
    QTest::newRow("typing ticks") << QStringList{"diff:5"} << QStringList{"12-5-1"};
    QTest::newRow("both inputs in one rule") << QStringList{"diff:5", "rate:1.2"} << QStringList{"12-5-1.2"};
    // The first "-" after 12 is the separator and the second is the sign of -3.
    QTest::newRow("negative diff") << QStringList{"diff:-3"} << QStringList{"12--3-1"};
    // The rate of 0.8 is still there after the diff is cleared, but the last edit decides the
    // tick, so nothing is sent.
    QTest::newRow("clearing unticks even with the other input set")
        << QStringList{"rate:0.8", "diff:5", "diff:"} << QStringList{};
    // A cleared diff does not fall back to 0: "12-", an empty diff, "-" and 0.8 make "12--0.8".
    QTest::newRow("ticked again by the box sends the empty diff")
        << QStringList{"rate:0.8", "diff:5", "diff:", "box:1"} << QStringList{"12--0.8"};
    QTest::newRow("a lone sign ticks and goes as empty") << QStringList{"diff:-"} << QStringList{"12--1"};
    // The rate is the last part, so an empty one leaves the text ending in its separator.
    QTest::newRow("a lone point goes as empty") << QStringList{"rate:."} << QStringList{"12-0-"};
    QTest::newRow("sign and point go as empty") << QStringList{"diff:-.", "rate:2"} << QStringList{"12--2"};
    QTest::newRow("unticked by the box keeps the typed values")
        << QStringList{"diff:7", "box:0"} << QStringList{};
}

void TestProductRules::ruleEdits()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, priceList);

    ListRows websites;
    websites.append(sites({12}));
    PriceRules rules(websites);
    for (const QString &step : std::as_const(steps)) {
        const QString kind = step.section(u':', 0, 0);
        // This takes all the text after the first colon, so "diff:" yields an empty value, which
        // is how a step clears an input.
        const QString value = step.section(u':', 1);
        if (kind == u"box")
            rules.setChecked(12, value == u"1");
        else if (kind == u"diff")
            rules.typeDiff(12, value);
        else
            rules.typeRate(12, value);
    }
    QCOMPARE(rules.priceList(), priceList);
    QCOMPARE(rules.webList(), priceList.isEmpty() ? QList<qint64>{} : QList<qint64>{12});
}

void TestProductRules::rulesKeepTheirFirstOrder()
{
    ListRows websites;
    // The rules are built while the list is still empty, so they have to pick up rows appended
    // afterwards.
    PriceRules rules(websites);
    websites.append(sites({3, 1}));
    // Websites listed later keep the rules already made, with what was typed into them.
    rules.typeDiff(1, "2");
    // Websites 1 and 3 are listed a second time and keep their places. Only 2 is new and goes
    // last, which gives 3, 1, 2.
    websites.append(sites({1, 2, 3}));
    rules.setChecked(2, true);
    rules.setChecked(3, true);
    QCOMPARE(rules.webList(), (QList<qint64>{3, 1, 2}));
    QCOMPARE(rules.priceList(), (QStringList{"3-0-1", "1-2-1", "2-0-1"}));
    // A website never listed has no rule and cannot be ticked.
    rules.setChecked(9, true);
    QVERIFY(!rules.rule(9));
    QCOMPARE(rules.webList().size(), 3);
}

void TestProductRules::inputAcceptance_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("integer") << "15" << true;
    QTest::newRow("decimal") << "1.25" << true;
    QTest::newRow("negative") << "-3.5" << true;
    // Half-typed texts must pass, or "-3.5" could not be typed one character at a time.
    QTest::newRow("lone sign while typing") << "-" << true;
    QTest::newRow("lone point while typing") << "." << true;
    QTest::newRow("trailing point while typing") << "2." << true;
    // A "-" is accepted only as a leading sign, because inside a number it would read as the
    // separator of the rule text.
    QTest::newRow("a rule separator") << "5-1" << false;
    QTest::newRow("letters") << "5a" << false;
    QTest::newRow("two points") << "1.2.3" << false;
    QTest::newRow("a blank") << "1 2" << false;
    QTest::newRow("an exponent") << "1e3" << false;
}

void TestProductRules::inputAcceptance()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(PriceRules::acceptsInput(text), accepted);
}

void TestProductRules::texts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QString>("text");

    QTest::newRow("one price") << "price" << object(R"({"currency":"USD","min_price":12,"max_price":12})")
                               << "USD 12";
    QTest::newRow("a range") << "price" << object(R"({"currency":"USD","min_price":12,"max_price":19.5})")
                             << "USD 12~19.5";
    QTest::newRow("prices as texts") << "price" << object(R"({"currency":"￥","min_price":"8","max_price":"8"})")
                                     << "￥ 8";
    // The two values differ in JSON type, so comparing them as raw JSON would give "8~8".
    QTest::newRow("a number and its text are one price")
        << "price" << object(R"({"currency":"CNY","min_price":8,"max_price":"8"})") << "CNY 8";
    // With no currency and no prices, only the blank between them is left.
    QTest::newRow("nothing sent") << "price" << QJsonObject() << " ";
    QTest::newRow("category with a path") << "category" << object(R"({"name":"C","path":["A","B"]})")
                                          << "A > B > C";
    QTest::newRow("category with an empty path") << "category" << object(R"({"name":"C","path":[]})") << "C";
    QTest::newRow("category without a path") << "category" << object(R"({"name":"C"})") << "C";
    QTest::newRow("domains joined by blanks")
        << "domains" << object(R"({"domain":["a.example.com","www.a.example.com"]})")
        << "域名:a.example.com www.a.example.com";
    QTest::newRow("no domains") << "domains" << QJsonObject() << "域名:";
}

void TestProductRules::texts()
{
    // Any kind other than "price" and "category" is taken as a domains row.
    QFETCH(QString, kind);
    QFETCH(QJsonObject, record);
    QFETCH(QString, text);
    if (kind == u"price")
        QCOMPARE(ProductTexts::priceText(record), text);
    else if (kind == u"category")
        QCOMPARE(ProductTexts::categoryLabel(record), text);
    else
        QCOMPARE(ProductTexts::domainsLine(record), text);
}

QTEST_GUILESS_MAIN(TestProductRules)
#include "tst_product_rules.moc"
