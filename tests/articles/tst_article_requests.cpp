// The article request functions as the back-end receives them: every field in its order, the
// search text split at every blank (an empty text sends no keywords in searches and one empty
// keyword in deletes), the poll's request of the running ids, and a saved article sent whole
// with its nested categories.
#include "articles/article_list_model.h"
#include "articles/article_requests.h"
#include "support/fake_backend.h"
#include "support/test_environment.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTest>

using RequestCall = QCoro::Task<BackendReply> (*)();
// QMetaType is how addColumn stores a column's value and QFETCH reads it back, so the function
// pointer type is declared to it here.
Q_DECLARE_METATYPE(RequestCall)

namespace {
template <typename T> T wait(QCoro::Task<T> task)
{
    // waitFor runs an event loop until the task finishes, which lets a plain test function use its
    // result on the next line. A task cannot be copied, so it is moved in.
    return QCoro::waitFor(std::move(task));
}
} // namespace

class TestArticleRequests final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fields_data();
    void fields();

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<FakeBackend> m_fake;
};

void TestArticleRequests::init()
{
    // The settings are opened before the fake back-end is made and put in place; cleanup() takes
    // the two down in the reverse order.
    m_env = std::make_unique<TestEnvironment>();
    m_env->openSettings();
    m_fake = std::make_unique<FakeBackend>();
    m_fake->useAsBackend();
}

void TestArticleRequests::cleanup()
{
    m_fake.reset();
    m_env.reset();
}

void TestArticleRequests::fields_data()
{
    // Qt Test calls this function once, before init() has run for any row. A row therefore holds a
    // function to call later, not a started request: at this point there is no fake back-end to
    // receive one.
    QTest::addColumn<RequestCall>("call");
    QTest::addColumn<QStringList>("lines");

    // The plus sign turns the lambda, which captures nothing, into the plain function pointer
    // RequestCall needs. Tab 0 becomes the statuses 0 and 1, and "a  b" splits into "a", "" and
    // "b", hence the empty keywords line in the middle.
    QTest::newRow("a page of the drafts in a category, two words with two blanks")
        << RequestCall(+[] {
               ArticleListModel model;
               model.setFilter(ArticleFilter{.cate_id = 4, .keyword_id = 0, .keywords = "a  b", .tab = 0});
               const auto ticket = model.beginPageLoad(1);
               return searchArticles(ArticleListModel::pageSize, model.pageSearch(*ticket));
           })
        << QStringList{"method=article.search", "page=1", "limit=20", "keyword_id=0", "cate_id=4", "status=0",
                       "status=1", "keywords=a", "keywords=", "keywords=b"};
    QTest::newRow("the task tab's page, no search text: no keywords at all")
        << RequestCall(+[] {
               ArticleListModel model;
               model.setFilter(ArticleFilter{.keyword_id = 3, .tab = 2});
               const auto ticket = model.beginPageLoad(1);
               return searchArticles(ArticleListModel::pageSize, model.pageSearch(*ticket));
           })
        << QStringList{"method=article.search", "page=1", "limit=20", "keyword_id=3", "cate_id=0", "status=3"};
    QTest::newRow("the poll of the running ids ignores the list's filter")
        << RequestCall(+[] {
               ArticleListModel model;
               model.setFilter(ArticleFilter{.cate_id = 4, .keywords = "建站", .tab = 1});
               const auto ticket = model.beginPageLoad(1);
               // The page has to be applied before the poll begins, since the poll asks for the
               // ids the model follows. Article 8 is followed for its status 0, article 9 for its
               // message although its status is 2; the filter's category 4 comes out as cate_id=0.
               const QJsonObject reply{{"code", 0},
                                       {"total", 2},
                                       {"article_list", QJsonArray{QJsonObject{{"id", 8}, {"status", 0}},
                                                                   QJsonObject{{"id", 9}, {"status", 2}, {"msg", "改写中"}}}}};
               model.applyPage(*ticket, BackendReply(reply));
               model.beginPoll();
               return searchArticles(ArticleListModel::pollLimit, model.pollSearch());
           })
        << QStringList{"method=article.search", "page=1", "limit=100", "keyword_id=0", "cate_id=0", "status=0",
                       "status=1", "status=2", "ids=8", "ids=9"};
    QTest::newRow("the task list") << RequestCall(+[] { return searchArticleTasks(); })
                                   << QStringList{"method=article.task.search"};
    // No filter is given, so its defaults are sent. The empty list of unticked ids produces no
    // line at all, unlike the empty search text.
    QTest::newRow("the editor's delete: one id, one empty keyword")
        << RequestCall(+[] { return deleteArticles(SelectionState{false, {7}, {}}); })
        << QStringList{"method=article.delete", "status=0", "check_all=false", "check_ids=7", "cate_id=0",
                       "keyword_id=0", "keywords="};
    QTest::newRow("a bulk delete of all but two on the published tab")
        << RequestCall(+[] {
               return deleteArticles(SelectionState{true, {}, {3, 5}},
                                     ArticleFilter{.cate_id = 2, .keyword_id = 6, .keywords = "x y", .tab = 1});
           })
        << QStringList{"method=article.delete", "status=2", "check_all=true", "uncheck_ids=3", "uncheck_ids=5",
                       "cate_id=2", "keyword_id=6", "keywords=x", "keywords=y"};
    QTest::newRow("get") << RequestCall(+[] { return getArticle(12); })
                         << QStringList{"method=article.get", "article_id=12"};
    // QJsonObject keeps its keys sorted, so cate_keys comes first although id was written first. A
    // list of plain values repeats its field name, while a list of objects puts the index and key
    // in brackets.
    QTest::newRow("save sends the article whole")
        << RequestCall(+[] {
               return saveArticle(QJsonObject{
                   {"id", 0},
                   {"parent_id", 7},
                   {"title", "标题"},
                   {"keywords", QJsonArray{"a", "b"}},
                   {"cate_keys", QJsonArray{"100001"}},
                   {"cate_list", QJsonArray{QJsonObject{{"id", 1}, {"name", "新闻"}, {"uni_key", "100001"}}}}});
           })
        << QStringList{"method=article.save", "cate_keys=100001", "cate_list[0][id]=1", "cate_list[0][name]=新闻",
                       "cate_list[0][uni_key]=100001", "id=0", "keywords=a", "keywords=b", "parent_id=7",
                       "title=标题"};
}

void TestArticleRequests::fields()
{
    QFETCH(RequestCall, call);
    QFETCH(QStringList, lines);
    wait(call());
    QStringList sent = m_fake->requests().last().fieldLines();
    // The rows do not list the access token, so its line is taken out. The rest is compared as a
    // list, which checks the order of the fields as well as their values.
    sent.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("access_token=")); });
    QCOMPARE(sent, lines);
}

QTEST_GUILESS_MAIN(TestArticleRequests)
#include "tst_article_requests.moc"
