// The stand-in's bulk requests, sent as their screens send them: each writes every area it
// changed once, when it ends, and what it wrote is all there when the service starts again.
#include "articles/article_import_requests.h"
#include "articles/article_requests.h"
#include "base/selection_state.h"
#include "products/product_requests.h"
#include "support/standin_fixture.h"
#include "writing/keyword_requests.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

namespace {
template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// Sends one bulk request (a folder of its own at hand for files).
using Send = BackendReply (*)(const QString &folder);

BackendReply importProducts(const QString &)
{
    QByteArray csv = "title,min_price,max_price,currency,stock,sku\n";
    for (int row = 1; row <= 300; ++row)
        csv += "Product " + QByteArray::number(row) + ",9.9,19.9,CNY,5,SKU-" + QByteArray::number(row) + '\n';
    return wait(importProductsCsv(FilePart{"products.csv", "text/csv", csv}));
}

BackendReply addKeywordLines(const QString &)
{
    QStringList lines;
    for (int n = 1; n <= 300; ++n)
        lines.append(QStringLiteral("批量关键词%1").arg(n));
    return wait(addKeywords(2, lines));
}

BackendReply importTxtFiles(const QString &folder)
{
    QStringList paths;
    for (int n = 1; n <= 40; ++n) {
        const QString path = QDir(folder).filePath(QStringLiteral("第%1篇.txt").arg(n));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return BackendReply::decode(QString());
        file.write(QStringLiteral("第%1篇的正文。\n").arg(n).toUtf8());
        paths.append(path);
    }
    return wait(importTxtArticles(paths, {}));
}

BackendReply importSheet(const QString &)
{
    QByteArray csv = "标题,内容\n";
    for (int row = 1; row <= 40; ++row)
        csv += "表格文章" + QByteArray::number(row) + ",<p>表格正文" + QByteArray::number(row) + "</p>\n";
    const BackendReply upload = wait(uploadFile(FilePart{"articles.csv", "text/csv", csv}));
    if (!upload.ok())
        return upload;
    return wait(importExcelArticles(upload.text("file"), {0, 2}));
}

BackendReply deleteSomeProducts(const QString &)
{
    return wait(deleteProducts(0, {1, 2, 3, 4, 5}, 0, {}));
}

BackendReply deleteSomeArticles(const QString &)
{
    return wait(deleteArticles(SelectionState{false, {1, 2, 3, 4, 5}, {}}));
}

BackendReply writeFromLibrary(const QString &)
{
    KeywordScope library{.gid = 2};
    library.selection.check_all = true;
    return wait(writeKeywordArticles(library, {.apiId = 3, .script = "{}", .cateKeys = {}, .publish = ""}));
}

qsizetype recordCount(StandinService &service, const QString &area)
{
    return service.area(area).value("records").toArray().size();
}
} // namespace

Q_DECLARE_METATYPE(Send)

class TestStandinBulk final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void writesEachAreaOnce_data();
    void writesEachAreaOnce();

private:
    std::unique_ptr<StandinFixture> m_standin;
};

void TestStandinBulk::init()
{
    m_standin = std::make_unique<StandinFixture>();
    QVERIFY(m_standin->start());
}

void TestStandinBulk::cleanup()
{
    m_standin.reset();
}

void TestStandinBulk::writesEachAreaOnce_data()
{
    QTest::addColumn<Send>("send");
    QTest::addColumn<QStringList>("areas"); // the areas it changes, in sorted order
    QTest::addColumn<int>("change");        // how many records the first one gains
    QTest::newRow("a product CSV of 300 rows") << Send(importProducts) << QStringList{"products"} << 300;
    QTest::newRow("300 keyword lines") << Send(addKeywordLines) << QStringList{"keywords"} << 300;
    QTest::newRow("a txt import of 40 files") << Send(importTxtFiles) << QStringList{"articles"} << 40;
    QTest::newRow("an article sheet of 40 rows") << Send(importSheet) << QStringList{"articles"} << 40;
    QTest::newRow("deleting 5 products") << Send(deleteSomeProducts) << QStringList{"products"} << -5;
    QTest::newRow("deleting 5 articles") << Send(deleteSomeArticles) << QStringList{"articles"} << -5;
    QTest::newRow("writing from every keyword of a library")
        << Send(writeFromLibrary) << QStringList{"articles", "keywords"} << 4;
}

void TestStandinBulk::writesEachAreaOnce()
{
    QFETCH(Send, send);
    QFETCH(QStringList, areas);
    QFETCH(int, change);
    QTemporaryDir folder;
    StandinService &service = m_standin->service();
    // The areas as the screen found them: opened and seeded by a first look.
    QVERIFY(wait(searchProducts(0, 1, 0)).ok());
    QVERIFY(wait(searchArticles(1)).ok());
    QVERIFY(wait(searchKeywords(2, 1, "")).ok());
    const qsizetype before = recordCount(service, areas.first());

    const BackendReply reply = send(folder.path());
    QVERIFY2(reply.ok(), qPrintable(reply.msg()));
    // The request (the last one received) wrote each of its areas once.
    QStringList written = service.requestLog().last().writtenAreas;
    written.sort();
    QCOMPARE(written, areas);
    const qsizetype after = recordCount(service, areas.first());
    QCOMPARE(after, before + change);

    // All of it was written: a service started again finds it.
    m_standin->stop();
    QVERIFY(m_standin->start());
    QCOMPARE(recordCount(m_standin->service(), areas.first()), after);
}

QTEST_GUILESS_MAIN(TestStandinBulk)
#include "tst_standin_bulk.moc"
