// The stand-in's generated records for benchmarks, read as the screens read them: every page of
// each list, the totals, the shared pictures served on its port, the publishing log keyed as the
// client keys it, and a data folder in use kept as it is.
#include "articles/article_requests.h"
#include "articles/image_requests.h"
#include "base/backend_link.h"
#include "bulk_seed.h"
#include "products/product_requests.h"
#include "support/standin_fixture.h"
#include "writing/keyword_requests.h"
#include "writing/publish_task_requests.h"
#include "writing/publish_task_status.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QImage>
#include <QJsonArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QTest>

namespace {
template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// One page of a list as its screen asks for it.
using FetchPage = BackendReply (*)(int page);

BackendReply productPage(int page)
{
    return wait(searchProducts(0, page, 0));
}

BackendReply articlePage(int page)
{
    return wait(searchArticles(20, ArticleSearch{.page = page}));
}

BackendReply keywordPage(int page)
{
    return wait(searchKeywords(1, page, QString()));
}

BackendReply imagePage(int page)
{
    return wait(searchImages(page, {1}, QString()));
}

BackendReply pendingTaskPage(int page)
{
    return wait(searchPublishTasks(page, 0, PublishTab::Pending, QString()));
}

// The HTTP status of a GET of the address and whether its body is a picture.
QCoro::Task<std::pair<int, bool>> fetchPicture(QString address)
{
    QNetworkRequest request{QUrl(address)};
    QNetworkReply *reply = BackendLink::network().get(request);
    co_await reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool picture = !QImage::fromData(reply->readAll()).isNull();
    reply->deleteLater();
    co_return std::pair<int, bool>{status, picture};
}

// A picture field as the client resolves it: an address of the service's own port, or a path
// on it.
QString pictureAddress(const QString &value)
{
    return value.startsWith(QStringLiteral("http")) ? value : globals().backendBaseUrl + value;
}

const char *const kVariables[] = {"BRIVELLO_STANDIN_PRODUCTS", "BRIVELLO_STANDIN_ARTICLES", "BRIVELLO_STANDIN_KEYWORDS",
                                  "BRIVELLO_STANDIN_IMAGES", "BRIVELLO_STANDIN_PUBLISH_TASKS"};
} // namespace

Q_DECLARE_METATYPE(FetchPage)

class TestStandinSeeding final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void listsEveryGeneratedRecord_data();
    void listsEveryGeneratedRecord();
    void publishingLogHoldsEveryTaskThatRan();
    void deletedTasksLeaveTheLog();
    void deletingAnImageLeavesTheSharedPicture();

private:
    std::unique_ptr<StandinFixture> m_standin;
};

void TestStandinSeeding::cleanup()
{
    m_standin.reset();
    for (const char *variable : kVariables)
        qunsetenv(variable);
}

void TestStandinSeeding::listsEveryGeneratedRecord_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<int>("count");
    QTest::addColumn<FetchPage>("fetch");
    QTest::addColumn<QString>("listKey");
    QTest::addColumn<int>("listed");       // the list's total: the records the screen shows
    QTest::addColumn<QString>("picture");  // the picture field ("": none)
    QTest::addColumn<int>("marked");       // rows with a message (a running task, an error)
    // 45 products over pages of 10; every fourth has no picture.
    QTest::newRow("products") << QByteArray("BRIVELLO_STANDIN_PRODUCTS") << 45 << FetchPage(productPage)
                              << "product_list" << 45 << "image" << 0;
    // 45 drafts over pages of 20, the first with a running task.
    QTest::newRow("articles") << QByteArray("BRIVELLO_STANDIN_ARTICLES") << 45 << FetchPage(articlePage)
                              << "article_list" << 45 << "thumbnail" << 1;
    QTest::newRow("keywords") << QByteArray("BRIVELLO_STANDIN_KEYWORDS") << 230 << FetchPage(keywordPage)
                              << "keyword_list" << 230 << "" << 0;
    QTest::newRow("album images") << QByteArray("BRIVELLO_STANDIN_IMAGES") << 45 << FetchPage(imagePage)
                                  << "image_list" << 45 << "path" << 0;
    // 45 tasks: 5, 15, 25 and 35 published; 3, 7, 11, 19, ... 43 failed (9 of them); the rest
    // waiting.
    QTest::newRow("pending publishing tasks") << QByteArray("BRIVELLO_STANDIN_PUBLISH_TASKS") << 45
                                              << FetchPage(pendingTaskPage) << "publish_list" << 41 << "" << 9;
}

void TestStandinSeeding::listsEveryGeneratedRecord()
{
    QFETCH(QByteArray, variable);
    QFETCH(int, count);
    QFETCH(FetchPage, fetch);
    QFETCH(QString, listKey);
    QFETCH(int, listed);
    QFETCH(QString, picture);
    QFETCH(int, marked);
    qputenv(variable.constData(), QByteArray::number(count));
    m_standin = std::make_unique<StandinFixture>();
    QVERIFY(m_standin->start());

    for (int run = 0; run < 2; ++run) {
        QSet<qint64> ids;
        QSet<QString> pictures;
        int withPicture = 0;
        int withMessage = 0;
        qint64 total = -1;
        for (int page = 1; page < 1000; ++page) {
            const BackendReply reply = fetch(page);
            QVERIFY2(reply.ok(), qPrintable(reply.msg()));
            if (total < 0)
                total = reply.integer(QStringLiteral("total"));
            QCOMPARE(reply.integer(QStringLiteral("total")), total);
            const QJsonArray rows = reply.array(listKey);
            if (rows.isEmpty())
                break;
            for (const QJsonValue &row : rows) {
                const QJsonObject record = row.toObject();
                ids.insert(record.value(QStringLiteral("id")).toInteger());
                withMessage += record.value(QStringLiteral("msg")).toString().isEmpty() ? 0 : 1;
                const QString address = picture.isEmpty() ? QString() : record.value(picture).toString();
                if (!address.isEmpty()) {
                    ++withPicture;
                    pictures.insert(pictureAddress(address));
                }
            }
        }
        // Every record once, on the pages the total promises.
        QCOMPARE(total, qint64(listed));
        QCOMPARE(ids.size(), listed);
        QCOMPARE(withMessage, marked);
        if (!picture.isEmpty()) {
            QVERIFY(withPicture > listed / 2);
            QVERIFY2(pictures.size() <= BulkSeed::sharedPictures, "the records share a few picture files");
            for (const QString &address : std::as_const(pictures)) {
                const auto [status, isPicture] = wait(fetchPicture(address));
                QCOMPARE(status, 200);
                QVERIFY2(isPicture, qPrintable(address));
            }
        }
        // Started again on its data folder with the variable still set, the service keeps the
        // records it has instead of generating them again.
        m_standin->stop();
        QVERIFY(m_standin->start());
    }
}

void TestStandinSeeding::publishingLogHoldsEveryTaskThatRan()
{
    qputenv("BRIVELLO_STANDIN_PUBLISH_TASKS", "45");
    m_standin = std::make_unique<StandinFixture>();
    QVERIFY(m_standin->start());
    const QJsonObject log = wait(getPublishLog()).object(QStringLiteral("cron_msg"));
    int failed = 0;
    for (int page = 1; page <= 3; ++page) {
        for (const QJsonValue &row : pendingTaskPage(page).array(QStringLiteral("publish_list"))) {
            const QJsonObject task = row.toObject();
            if (task.value(QStringLiteral("status")).toInteger() != -1) {
                QVERIFY(!log.contains(publishLogKey(task)));
                continue;
            }
            ++failed;
            QCOMPARE(log.value(publishLogKey(task)).toString(), task.value(QStringLiteral("msg")).toString());
        }
    }
    QCOMPARE(failed, 9);
    const QJsonArray published =
        wait(searchPublishTasks(1, 0, PublishTab::Published, QString())).array(QStringLiteral("publish_list"));
    QCOMPARE(published.size(), 4);
    for (const QJsonValue &row : published)
        QCOMPARE(log.value(publishLogKey(row.toObject())).toString(), QStringLiteral("发布完成"));
}

void TestStandinSeeding::deletedTasksLeaveTheLog()
{
    // 45 tasks: 41 pending (9 of them failed, each with its message in the log) and 4 published.
    qputenv("BRIVELLO_STANDIN_PUBLISH_TASKS", "45");
    m_standin = std::make_unique<StandinFixture>();
    QVERIFY(m_standin->start());
    QList<QJsonObject> failed;
    for (int page = 1; page <= 3; ++page) {
        for (const QJsonValue &row : pendingTaskPage(page).array(QStringLiteral("publish_list"))) {
            if (row.toObject().value(QStringLiteral("status")).toInteger() == -1)
                failed.append(row.toObject());
        }
    }
    QCOMPARE(failed.size(), 9);
    const auto idOf = [](const QJsonObject &task) { return task.value(QStringLiteral("id")).toInteger(); };
    const auto logged = [] { return wait(getPublishLog()).object(QStringLiteral("cron_msg")); };

    // Two failed tasks by their ids (and one that does not exist): their entries go, the others'
    // stay.
    QVERIFY(wait(deletePublishTasks({.selection = {false, {idOf(failed.at(0)), idOf(failed.at(1)), 9999}, {}}})).ok());
    QJsonObject log = logged();
    QVERIFY(!log.contains(publishLogKey(failed.at(0))));
    QVERIFY(!log.contains(publishLogKey(failed.at(1))));
    for (int i = 2; i < failed.size(); ++i)
        QVERIFY(log.contains(publishLogKey(failed.at(i))));
    QCOMPARE(pendingTaskPage(1).integer(QStringLiteral("total")), 39);

    // Every pending task but one failed task: that one and the published tasks keep theirs.
    const QJsonObject spared = failed.at(2);
    QVERIFY(wait(deletePublishTasks({.selection = {true, {}, {idOf(spared)}}})).ok());
    const QJsonArray left = pendingTaskPage(1).array(QStringLiteral("publish_list"));
    QCOMPARE(left.size(), 1);
    QCOMPARE(idOf(left.at(0).toObject()), idOf(spared));
    log = logged();
    QCOMPARE(log.value(publishLogKey(spared)).toString(), spared.value(QStringLiteral("msg")).toString());
    for (int i = 3; i < failed.size(); ++i)
        QVERIFY(!log.contains(publishLogKey(failed.at(i))));
    const QJsonArray published =
        wait(searchPublishTasks(1, 0, PublishTab::Published, QString())).array(QStringLiteral("publish_list"));
    QCOMPARE(published.size(), 4);
    for (const QJsonValue &row : published)
        QVERIFY(log.contains(publishLogKey(row.toObject())));
    QCOMPARE(log.size(), 5);

    // Nothing chosen is refused.
    QVERIFY(!wait(deletePublishTasks({.selection = {false, {}, {}}})).ok());
}

void TestStandinSeeding::deletingAnImageLeavesTheSharedPicture()
{
    qputenv("BRIVELLO_STANDIN_IMAGES", "12");
    m_standin = std::make_unique<StandinFixture>();
    QVERIFY(m_standin->start());
    const QJsonArray images = imagePage(1).array(QStringLiteral("image_list"));
    QCOMPARE(images.size(), 12);
    const QJsonObject removed = images.at(0).toObject();
    QJsonObject sharing;
    for (const QJsonValue &image : images) {
        if (image.toObject().value(QStringLiteral("id")) != removed.value(QStringLiteral("id")) &&
            image.toObject().value(QStringLiteral("path")) == removed.value(QStringLiteral("path")))
            sharing = image.toObject();
    }
    QVERIFY(!sharing.isEmpty());
    QVERIFY(wait(deleteImage(removed.value(QStringLiteral("id")).toInteger())).ok());
    QCOMPARE(imagePage(1).integer(QStringLiteral("total")), 11);
    const auto [status, isPicture] = wait(fetchPicture(pictureAddress(sharing.value(QStringLiteral("path")).toString())));
    QCOMPARE(status, 200);
    QVERIFY(isPicture);
}

QTEST_GUILESS_MAIN(TestStandinSeeding)
#include "tst_standin_seeding.moc"
