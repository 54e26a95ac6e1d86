// The stand-in back-end's product catalogue as the client's request functions meet it: a
// selection resolves to exactly the products it names (ticked, all of the filter, all but some,
// none) for both deleting and publishing, tasks are refused without websites or with a rule per
// website missing, tasks run on the service's clock a product at a time, and categories, tags, CSV imports and the
// dialogs' site list answer what the screens read.
#include "base/json_read.h"
#include "products/product_requests.h"
#include "sites/site_requests.h"
#include "support/standin_fixture.h"
#include "support/text_encodings.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTest>

namespace {
// waitFor runs an event loop until the task finishes, so a test can use a reply on the next line.
// The task is moved because it cannot be copied.
template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

QList<qint64> idsOf(const QJsonArray &records)
{
    QList<qint64> out;
    for (const QJsonValue &value : records)
        out.append(JsonRead::integer(value.toObject().value("id"), 0));
    return out;
}

// Every product of a filter, over all pages.
QList<qint64> allProducts(qint64 cateId = 0, qint64 tagId = 0)
{
    QList<qint64> out;
    // The loop ends at the first empty page, which costs one request past the last product. The
    // bound stops it after 19 pages, or 190 products at ten a page, should an empty page never
    // come.
    for (qint64 page = 1; page < 20; ++page) {
        const BackendReply reply = wait(searchProducts(cateId, page, tagId));
        const QJsonArray list = reply.records("product_list");
        out.append(idsOf(list));
        if (list.isEmpty())
            break;
    }
    return out;
}

// The ids are taken by value, so the caller's list stays whole. Those left keep their order, which
// lets the result be compared directly with allProducts().
QList<qint64> without(QList<qint64> ids, const QList<qint64> &gone)
{
    for (qint64 id : gone)
        ids.removeAll(id);
    return ids;
}

qint64 firstWebsite()
{
    // The first website with status 1 or 2 is used. An empty list gives 0 instead of failing here,
    // so the failure would appear later, in the test that uses the id.
    const BackendReply sites = wait(searchPublishableSites({1, 2}));
    return idsOf(sites.records("web_list")).value(0);
}

// Every product's title and lowest price, over all pages.
QStringList productsByTitle()
{
    // An entry reads like "帆布包=30". Products with the same title and price each get their own
    // entry, so the list also shows how many there are.
    QStringList out;
    for (qint64 page = 1; page < 100; ++page) {
        const QJsonArray list = wait(searchProducts(0, page, 0)).records("product_list");
        for (const QJsonValue &value : list)
            out.append(value.toObject().value("title").toString() + u'=' +
                       QString::number(value.toObject().value("min_price").toDouble()));
        if (list.isEmpty())
            break;
    }
    return out;
}
} // namespace

class TestProductsStandin final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pagesAndFilters();
    void selections_data();
    void selections();
    void refusedTasks_data();
    void refusedTasks();
    void publishTasksRunAndClose();
    void importFromWebsiteRunsAndEnds();
    void categoriesTagsAndCsv();
    void siteListWithoutLimitHoldsEverySite();
    void csvInEitherEncoding_data();
    void csvInEitherEncoding();
    void csvInNeitherEncodingIsNamed_data();
    void csvInNeitherEncodingIsNamed();
    void csvQuoting_data();
    void csvQuoting();
    void priceRuleTexts_data();
    void priceRuleTexts();
    void refusedPriceRuleTexts_data();
    void refusedPriceRuleTexts();

private:
    // Owned by the test object, but set only between init() and cleanup().
    std::unique_ptr<StandinFixture> m_standin;
};

void TestProductsStandin::init()
{
    m_standin = std::make_unique<StandinFixture>();
    // If the start fails here, Qt Test does not run the test function for that row, so no request
    // is made without a service.
    QVERIFY(m_standin->start());
}

void TestProductsStandin::cleanup()
{
    m_standin.reset();
}

void TestProductsStandin::pagesAndFilters()
{
    const BackendReply first = wait(searchProducts(0, 1, 0));
    QVERIFY(first.ok());
    const qint64 total = first.integer("total");
    QVERIFY(total > 10);
    const QJsonArray list = first.records("product_list");
    // The total was found to be above 10, so the first page has to be full.
    QCOMPARE(list.size(), 10);
    // Walking the pages must give as many products as the total claims, which would fail if a page
    // were skipped or repeated.
    QCOMPARE(allProducts().size(), total);
    // Every product carries what its card reads; a picture is an address on the service's port.
    const QJsonObject product = list.first().toObject();
    for (const char *key : {"id", "image", "title", "min_price", "max_price", "currency", "stock_quantity", "sku",
                            "cate_list", "tag_list"})
        QVERIFY2(product.contains(key), key);
    QVERIFY(product.value("image").toString().startsWith(globals().backendBaseUrl));

    // A top-level category takes the products of the categories below it.
    const BackendReply top = wait(searchProductCategories(QString()));
    const QJsonObject clothes = top.records("cate_list").first().toObject();
    const QList<qint64> inClothes = allProducts(clothes.value("id").toInteger());
    QVERIFY(!inClothes.isEmpty());
    // Fewer than the total shows that the category really filters. Not empty alone would also hold
    // if the filter were ignored.
    QVERIFY(inClothes.size() < total);
    const BackendReply tags = wait(searchProductTags());
    const qint64 tagId = tags.records("tag_list").first().toObject().value("id").toInteger();
    for (const QJsonValue &value : wait(searchProducts(0, 1, tagId)).records("product_list")) {
        QVERIFY(idsOf(value.toObject().value("tag_list").toArray()).contains(tagId));
    }
}

void TestProductsStandin::selections_data()
{
    QTest::addColumn<bool>("publish");
    QTest::addColumn<QString>("kind");
    // Two actions by five kinds give ten rows, with names such as "delete ticked". The same
    // selection has to mean the same products for both actions.
    for (bool publish : {false, true}) {
        const char *what = publish ? "publish" : "delete";
        for (const char *kind : {"ticked", "all", "all but some", "all of a tag but one", "none"})
            QTest::addRow("%s %s", what, kind) << publish << QString::fromLatin1(kind);
    }
}

void TestProductsStandin::selections()
{
    QFETCH(bool, publish);
    QFETCH(QString, kind);

    const QList<qint64> every = allProducts();
    const qint64 tagId = JsonRead::integer(wait(searchProductTags()).records("tag_list").first().toObject().value("id"), 0);
    const QList<qint64> tagged = allProducts(0, tagId);
    QList<qint64> check;
    QList<qint64> uncheck;
    qint64 tag = 0;
    // Nothing ticked and nothing excepted names every product of the filter.
    QList<qint64> named = every;
    if (kind == u"ticked") {
        // The two ids are not neighbours, so a selection that took a range or only the first entry
        // would be noticed.
        check = {every.at(1), every.at(4)};
        named = check;
    } else if (kind == u"all but some") {
        uncheck = {every.at(0), every.at(2)};
        named = without(every, uncheck);
    } else if (kind == u"all of a tag but one") {
        // The tag has to go along with the exception. Without it, the request would name the whole
        // catalogue but one product, not the tagged ones but one.
        tag = tagId;
        uncheck = {tagged.first()};
        named = without(tagged, uncheck);
    }

    if (!publish) {
        const BackendReply reply = wait(deleteProducts(0, check, tag, uncheck));
        if (kind == u"none") {
            // Nothing named means every product: the client never sends that, but "all" does.
            QVERIFY(reply.ok());
            QVERIFY(allProducts().isEmpty());
            return;
        }
        QVERIFY2(reply.ok(), qPrintable(reply.msg()));
        // What is left must be the earlier list without the named products, in the same order. For
        // "all" that is an empty list.
        QCOMPARE(allProducts(), without(every, named));
        return;
    }
    const qint64 site = firstWebsite();
    // The task gets one price rule for its one website. With website 21 the text would be
    // "21--3-1.2": a diff of -3 and a factor of 1.2, read back from the task below.
    const BackendReply reply = wait(addProductTask(
        "publish", {site},
        {.priceList = QStringList{QString::number(site) + "--3-1.2"}, .productCheck = check,
         .productUnCheck = uncheck, .productTag = tag}));
    QVERIFY2(reply.ok(), qPrintable(reply.msg()));
    const QJsonArray tasks = wait(searchProductTasks()).records("web_list");
    QCOMPARE(tasks.size(), 1);
    const QJsonObject task = tasks.first().toObject();
    QCOMPARE(task.value("diff_price").toString(), "-3");
    QCOMPARE(task.value("rate_price").toString(), "1.2");
    // The task covers exactly the named products; nothing was deleted.
    QCOMPARE(m_standin->service().area("product_tasks").value("records").toArray().first().toObject().value("total").toInteger(),
             named.size());
    QCOMPARE(allProducts(), every);
}

// A publishing task needs exactly one rule for each website, so with one website both no rule and
// two rules are refused.
void TestProductsStandin::refusedTasks_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("withSite");
    QTest::addColumn<int>("rules");
    QTest::newRow("publish without websites") << "publish" << false << 0;
    QTest::newRow("publish without rules") << "publish" << true << 0;
    QTest::newRow("publish with a rule too many") << "publish" << true << 2;
    QTest::newRow("import without websites") << "import" << false << 0;
    // This row has a website and a matching rule, so only the type can be the reason for the
    // refusal.
    QTest::newRow("an unknown type") << "spider" << true << 1;
}

void TestProductsStandin::refusedTasks()
{
    QFETCH(QString, type);
    QFETCH(bool, withSite);
    QFETCH(int, rules);
    const qint64 site = firstWebsite();
    ProductTaskOptions options;
    if (rules > 0) {
        QStringList list;
        // The same rule is repeated for the same website, so with two rules the count is wrong
        // although each text is well formed.
        for (int i = 0; i < rules; ++i)
            list.append(QString::number(site) + "-0-1");
        options.priceList = list;
    }
    const BackendReply reply =
        wait(addProductTask(type, withSite ? QList<qint64>{site} : QList<qint64>{}, options));
    QVERIFY(!reply.ok());
    QVERIFY(!reply.msg().isEmpty());
    // A refusal must leave no task behind, not even one that never starts.
    QVERIFY(wait(searchProductTasks()).records("web_list").isEmpty());
}

void TestProductsStandin::publishTasksRunAndClose()
{
    const qint64 site = firstWebsite();
    const QList<qint64> every = allProducts();
    // One product: a task takes as long as the products it publishes.
    QVERIFY(wait(addProductTask("publish", {site},
                                {.priceList = QStringList{QString::number(site) + "-0-1"}, .productCheck = {every.at(1)}}))
                .ok());
    // The task is read once before it ends. Its id is kept for the two close requests below.
    const QJsonObject task = wait(searchProductTasks()).records("web_list").first().toObject();
    QCOMPARE(task.value("type").toString(), "publish");
    QVERIFY(task.value("title").toString().startsWith("发布商品到"));
    // The expression is evaluated again on each try, so every round asks the service for the
    // task's current message, for up to ten seconds.
    QTRY_COMPARE_WITH_TIMEOUT(JsonRead::text(wait(searchProductTasks()).records("web_list").first().toObject().value("msg")),
                              QStringLiteral("发布完成，共发布 1 个商品"), 10000);
    // Publishing tasks are not imports.
    QCOMPARE(wait(searchImportLogs()).object("log_list"), QJsonObject());
    // A finished publishing task stays in the list until it is closed. Closing it a second time is
    // refused, since the id no longer names a task.
    QVERIFY(wait(closeProductTask(task.value("id").toInteger())).ok());
    QVERIFY(wait(searchProductTasks()).records("web_list").isEmpty());
    QVERIFY(!wait(closeProductTask(task.value("id").toInteger())).ok());
}

void TestProductsStandin::importFromWebsiteRunsAndEnds()
{
    const qint64 site = firstWebsite();
    const qint64 before = wait(searchProducts(0, 1, 0)).integer("total");
    // An import takes no price rules, so the options are left out.
    QVERIFY(wait(addProductTask("import", {site})).ok());
    const QJsonObject logs = wait(searchImportLogs()).object("log_list");
    // The logs are an object keyed by the website's id as text, not a list, so the one import must
    // appear under this site's key.
    QCOMPARE(logs.keys(), QStringList{QString::number(site)});
    QVERIFY(logs.value(QString::number(site)).toObject().value("id").toInteger() > 0);
    QVERIFY(!logs.value(QString::number(site)).toObject().value("msg").toString().isEmpty());
    // Three products, one a second, and then the task is gone.
    QTRY_VERIFY_WITH_TIMEOUT(wait(searchImportLogs()).object("log_list").isEmpty(), 6000);
    // The total is compared only after the log has gone, because products may still be arriving
    // until then. The wait of six seconds leaves room for the three that the import takes.
    QCOMPARE(wait(searchProducts(0, 1, 0)).integer("total"), before + 3);
}

void TestProductsStandin::categoriesTagsAndCsv()
{
    const QJsonArray top = wait(searchProductCategories(QString())).records("cate_list");
    QVERIFY(top.size() >= 2);
    for (const QJsonValue &value : top) {
        QCOMPARE(value.toObject().value("uni_key").toString().size(), 6);
        // Top-level categories have no path at all, rather than an empty one.
        QVERIFY(!value.toObject().contains("path"));
    }
    const QJsonObject clothes = top.first().toObject();
    const QJsonArray below = wait(searchProductCategories(clothes.value("uni_key").toString())).records("cate_list");
    QVERIFY(!below.isEmpty());
    const QJsonObject child = below.first().toObject();
    // A key begins with its parent's key, so the first six characters of a child's key are those
    // of its top-level category.
    QCOMPARE(child.value("uni_key").toString().left(6), clothes.value("uni_key").toString());
    QCOMPARE(JsonRead::textList(child.value("path")), QStringList{clothes.value("name").toString()});
    const QJsonArray deeper = wait(searchProductCategories(child.value("uni_key").toString())).records("cate_list");
    // The path lists the names of the categories above, outermost first, without the category's
    // own name. At the third level it therefore has two entries.
    QCOMPARE(JsonRead::textList(deeper.first().toObject().value("path")),
             (QStringList{clothes.value("name").toString(), child.value("name").toString()}));
    QVERIFY(!wait(searchProductTags()).records("tag_list").isEmpty());

    const qint64 before = wait(searchProducts(0, 1, 0)).integer("total");
    // The file has three lines, but the first is the header, so two products are expected. The
    // second product has no max value and is imported all the same.
    const BackendReply imported = wait(importProductsCsv(
        FilePart{.fileName = "goods.csv",
                 .bytes = QByteArray("title,min,max,currency,stock,sku\n帆布包,30,45,CNY,12,BG-1\n雨伞,25,,CNY,4,UM-2\n")}));
    QVERIFY2(imported.ok(), qPrintable(imported.msg()));
    QCOMPARE(imported.msg(), QStringLiteral("成功导入2个商品"));
    QCOMPARE(wait(searchProducts(0, 1, 0)).integer("total"), before + 2);
    // A header without any product under it is refused instead of being reported as an import of
    // nothing.
    const BackendReply empty = wait(importProductsCsv(FilePart{.fileName = "empty.csv", .bytes = "title\n"}));
    QVERIFY(!empty.ok());
}

void TestProductsStandin::siteListWithoutLimitHoldsEverySite()
{
    // More websites than one page of the websites list, publishable ones too.
    const int pageSize = 20;
    // The same statuses are asked for here and from the publishable sites below, so the two counts
    // can be compared.
    const BackendReply firstPage = wait(searchWebsites(pageSize, {.status = {1, 2}}));
    QCOMPARE(firstPage.records("web_list").size(), pageSize);
    const qint64 publishable = firstPage.integer("total");
    // The comparison proves something only if the websites do not fit on one page. With 20 or
    // fewer, a site list cut to a page would pass as well.
    QVERIFY2(publishable > pageSize, qPrintable(QString::number(publishable)));
    const BackendReply sites = wait(searchPublishableSites({1, 2}));
    QVERIFY(sites.ok());
    QCOMPARE(sites.records("web_list").size(), publishable);
}

void TestProductsStandin::csvInEitherEncoding_data()
{
    // The rows come from a shared helper and fill the "bytes" column. Each must decode to one
    // product, 帆布包 with a lowest price of 30, to pass the test below.
    TextEncodings::addReadableRows();
}

void TestProductsStandin::csvInEitherEncoding()
{
    QFETCH(QByteArray, bytes);
    const BackendReply imported = wait(importProductsCsv(FilePart{.fileName = "商品.csv", .bytes = bytes}));
    QVERIFY2(imported.ok(), qPrintable(imported.msg()));
    QCOMPARE(imported.msg(), QStringLiteral("成功导入1个商品"));
    // The message only gives a count, so the title is looked up too: text decoded wrongly would
    // still be counted, but under a garbled title.
    QVERIFY2(productsByTitle().contains("帆布包=30"), qPrintable(productsByTitle().join(u' ')));
}

void TestProductsStandin::csvInNeitherEncodingIsNamed_data()
{
    TextEncodings::addUnreadableRows();
}

void TestProductsStandin::csvInNeitherEncodingIsNamed()
{
    QFETCH(QByteArray, bytes);
    const QStringList before = productsByTitle();
    const BackendReply imported = wait(importProductsCsv(FilePart{.fileName = "乱码商品.csv", .bytes = bytes}));
    QCOMPARE(imported.code(), 1);
    QVERIFY2(imported.msg().contains("乱码商品.csv"), qPrintable(imported.msg()));
    // Titles and prices must be the same as before, so a file that cannot be read adds nothing,
    // not even some of its lines.
    QCOMPARE(productsByTitle(), before);
}

void TestProductsStandin::csvQuoting_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("added");
    QTest::newRow("a quoted title holding a comma")
        << QByteArray("title,min,max,currency,stock,sku\r\n\"帆布包,大号\",30,45,CNY,12,BG-1\r\n")
        << QStringList{"帆布包,大号=30"};
    // A quote that does not open the field is an ordinary character. The file has no header and
    // only two columns, so its first line counts as a product.
    QTest::newRow("a stray quote inside a title") << QByteArray("5\"屏手机,999\r\n雨伞,25\r\n")
                                                  << QStringList{"5\"屏手机=999", "雨伞=25"};
    // The first quote opens the field and each doubled quote inside stands for one, so the title
    // starts with "好". The line break belongs to the title and does not end the record.
    QTest::newRow("a quoted title holding a line break and quotes")
        << QByteArray("\"\"\"好\"\"物\r\n推荐\",8\r\n雨伞,25\r\n") << QStringList{"\"好\"物\r\n推荐=8", "雨伞=25"};
}

void TestProductsStandin::csvQuoting()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, added);
    const QStringList before = productsByTitle();
    const BackendReply imported = wait(importProductsCsv(FilePart{.fileName = "商品.csv", .bytes = csv}));
    QVERIFY2(imported.ok(), qPrintable(imported.msg()));
    QStringList now = productsByTitle();
    // One entry is removed for each product there before, so an added product stays visible even
    // if an equal one already existed: two entries of "雨伞=25" less one leave one.
    for (const QString &product : before)
        now.removeOne(product);
    // Both lists are sorted, since the test is about which products were added and not about where
    // the catalogue puts them.
    now.sort();
    added.sort();
    QCOMPARE(now, added);
}

// After the website's id and "-": the amount added, "-" and the factor; either may be empty
// or negative.
void TestProductsStandin::priceRuleTexts_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("diff");
    QTest::addColumn<QString>("rate");
    // The 21 in the row names is only an example. The test puts the real website id and a "-" in
    // front of the rule.
    QTest::newRow("21-0-1") << "0-1" << "0" << "1";
    QTest::newRow("21-5-1.2") << "5-1.2" << "5" << "1.2";
    QTest::newRow("21--3-1") << "-3-1" << "-3" << "1";
    // This cannot be a diff of -1, as no separator would be left for the rate. The "-" is the
    // separator, after an empty diff and before a rate of 1.
    QTest::newRow("21--1") << "-1" << "" << "1";
    QTest::newRow("21---0.8") << "--0.8" << "" << "-0.8";
    QTest::newRow("21-5--0.8") << "5--0.8" << "5" << "-0.8";
    QTest::newRow("21--5--0.8") << "-5--0.8" << "-5" << "-0.8";
    // Here the last "-" is the separator, so the first one is a sign: the diff is -1 and the rate
    // is empty.
    QTest::newRow("21--1-") << "-1-" << "-1" << "";
    QTest::newRow("21--") << "-" << "" << "";
    QTest::newRow("21-.5-2.") << ".5-2." << ".5" << "2.";
}

void TestProductsStandin::priceRuleTexts()
{
    QFETCH(QString, rule);
    QFETCH(QString, diff);
    QFETCH(QString, rate);
    const qint64 site = firstWebsite();
    const BackendReply reply = wait(addProductTask(
        "publish", {site}, {.priceList = QStringList{QString::number(site) + u'-' + rule}, .productCheck = {1}}));
    QVERIFY2(reply.ok(), qPrintable(reply.msg()));
    const QJsonArray tasks = wait(searchProductTasks()).records("web_list");
    QCOMPARE(tasks.size(), 1);
    // The parts come back as they were written, so ".5" and "2." are not turned into 0.5 and 2.
    QCOMPARE(tasks.first().toObject().value("diff_price").toString(), diff);
    QCOMPARE(tasks.first().toObject().value("rate_price").toString(), rate);
}

void TestProductsStandin::refusedPriceRuleTexts_data()
{
    QTest::addColumn<QString>("rule");
    QTest::newRow("letters") << "abc-1";
    QTest::newRow("no separator") << "5";
    // Splitting at either "-" leaves "2-3" or "1-2" on one side, and neither is a number.
    QTest::newRow("three numbers") << "1-2-3";
    // Wherever this is split, a sign without digits is left over. The service does not read that
    // as empty, whereas the client's PriceRules turns a lone sign into an empty part before
    // sending.
    QTest::newRow("a sign alone") << "---";
    QTest::newRow("two points") << "1.2.3-1";
    QTest::newRow("another website's rule") << "<other>-0-1";
}

void TestProductsStandin::refusedPriceRuleTexts()
{
    QFETCH(QString, rule);
    const qint64 site = firstWebsite();
    QString text = QString::number(site) + u'-' + rule;
    // The placeholder is seven characters long, so mid(7) leaves "-0-1". With website 21 the text
    // becomes "22-0-1", a well-formed rule that belongs to a website the task does not have.
    if (rule.startsWith("<other>"))
        text = QString::number(site + 1) + rule.mid(7);
    const BackendReply reply =
        wait(addProductTask("publish", {site}, {.priceList = QStringList{text}, .productCheck = {1}}));
    QCOMPARE(reply.code(), 1);
    // The message has to quote the whole rule text, website id included, so that the user can tell
    // which rule was refused.
    QVERIFY2(reply.msg().contains(text), qPrintable(reply.msg()));
    QVERIFY(wait(searchProductTasks()).records("web_list").isEmpty());
}

// This main creates a QCoreApplication, which gives wait() its event loop without needing a
// display. The include after it brings in the moc code that a Q_OBJECT class in a .cpp file needs.
QTEST_GUILESS_MAIN(TestProductsStandin)
#include "tst_products_standin.moc"
