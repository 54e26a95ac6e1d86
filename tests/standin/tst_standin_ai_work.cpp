// What the stand-in's AI work leaves behind, as the screens meet it over the wire: an article
// queued by the writing dialog becomes a draft with a body written from its title, keywords and
// writing instructions, and "本地提取" finds the keywords of the user's own libraries.
#include "articles/article_ai_requests.h"
#include "articles/article_requests.h"
#include "base/json_read.h"
#include "base/selection_state.h"
#include "support/standin_fixture.h"
#include "writing/keyword_requests.h"
#include "writing/writing_task_requests.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTest>

namespace {
// Runs the coroutine to its end in a nested event loop, so a test body can stay a plain function
// and still use each reply as a value.
template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}
} // namespace

class TestStandinAiWork final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void writtenDraftHoldsItsBody_data();
    void writtenDraftHoldsItsBody();
    void localKeywordsComeFromTheLibraries_data();
    void localKeywordsComeFromTheLibraries();

private:
    std::unique_ptr<StandinFixture> m_standin;
};

void TestStandinAiWork::init()
{
    m_standin = std::make_unique<StandinFixture>();
    // A QVERIFY that fails in init() makes Qt Test skip the test body, so no row goes on with a
    // service that did not start.
    QVERIFY(m_standin->start());
}

void TestStandinAiWork::cleanup()
{
    // Qt Test calls init() and cleanup() around each data row. Releasing the fixture here ends the
    // old one before init() constructs the next.
    m_standin.reset();
}

void TestStandinAiWork::writtenDraftHoldsItsBody_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("keywords");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("shown");   // texts the body holds
    QTest::addColumn<QStringList>("notShown"); // texts it must not hold
    QTest::newRow("title, keywords and role")
        << "跨境电商独立站" << QStringList{"独立站", "外贸"} << R"({"mode":"02","role":"资深外贸运营","style":""})"
        << QStringList{"<h2>跨境电商独立站</h2>", "独立站", "外贸", "资深外贸运营"} << QStringList{};
    // With no title to look for, the keywords must stand in the body joined by "、", and the style
    // must appear as given.
    QTest::newRow("keywords alone, with a style")
        << "" << QStringList{"服务器", "安全"} << R"({"role":"","style":"专业、精简、客观"})"
        << QStringList{"服务器、安全", "专业、精简、客观"} << QStringList{};
    // The script sets neither role nor style, so the body must not even hold their labels.
    QTest::newRow("the default instructions")
        << "新站上线" << QStringList{}
        << R"({"mode":"02","language":"英语","command":[],"words":0,"section":0,"section_words":0})"
        << QStringList{"<h2>新站上线</h2>"} << QStringList{"角色", "风格"};
    // The title's tags must arrive escaped. As "<b>" may appear nowhere, the body's own markup
    // cannot use that tag either.
    QTest::newRow("markup in the title stays text")
        << "<b>粗体</b>标题" << QStringList{"教程"} << "{}" << QStringList{"&lt;b&gt;粗体&lt;/b&gt;标题", "教程"}
        << QStringList{"<b>"};
}

void TestStandinAiWork::writtenDraftHoldsItsBody()
{
    QFETCH(QString, title);
    QFETCH(QStringList, keywords);
    QFETCH(QString, script);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);
    WritingTask task{.title = title, .keywords = keywords, .api_id = standinTextAccount(m_standin->service()), .script = script};
    const BackendReply queued = wait(addWritingTask(std::move(task)));
    QVERIFY2(queued.ok(), qPrintable(queued.msg()));
    const qint64 id = JsonRead::integer(queued.object("article").value("id"), 0);
    // The macro evaluates its expression again on each try, so each try sends a new getArticle
    // until the status is 1 (a draft) or 10 seconds have passed.
    QTRY_COMPARE_WITH_TIMEOUT(JsonRead::integer(wait(getArticle(id)).object("article").value("status"), 0), 1, 10000);
    // The replies polled above are not kept, so the finished article is fetched once more for its
    // content.
    const QString body = wait(getArticle(id)).object("article").value("content").toString();
    for (const QString &text : std::as_const(shown))
        QVERIFY2(body.contains(text), qPrintable(text + " in " + body));
    for (const QString &text : std::as_const(notShown))
        QVERIFY2(!body.contains(text), qPrintable(text + " in " + body));
}

void TestStandinAiWork::localKeywordsComeFromTheLibraries_data()
{
    QTest::addColumn<bool>("emptyLibraries"); // every keyword deleted first
    QTest::addColumn<QStringList>("added");   // lines added to the second library
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("found"); // none: refused with a message
    QTest::newRow("a keyword just added")
        << false << QStringList{"量子计算"} << "<p>量子计算的入门知识</p>" << QStringList{"量子计算"};
    // Overlapping words both count: "Wordpress教程" in the text also yields "Wordpress".
    QTest::newRow("each synonym of an entry")
        << false << QStringList{} << "<p>一份Wordpress教程</p>" << QStringList{"Wordpress", "Wordpress教程"};
    // The text has "wordpress", but the answer keeps the library's spelling. "Wordpress教程" is not
    // expected, since other text follows the word here.
    QTest::newRow("case and markup hide no word")
        << false << QStringList{} << "<p>wordpress 与 <b>SEO优化</b></p>" << QStringList{"Wordpress", "SEO优化"};
    // The text names 新词甲 first, yet 新词乙 comes first in the answer because the added line lists it
    // first. "|" parts the synonyms of one line.
    QTest::newRow("in the libraries' order")
        << false << QStringList{"新词乙|新词甲"} << "<p>新词甲，网站搭建，新词乙</p>"
        << QStringList{"网站搭建", "新词乙", "新词甲"};
    QTest::newRow("the libraries' words, not the built-in ones")
        << false << QStringList{} << "<p>建站与服务器的安全</p>" << QStringList{};
    // The same text as in the row above, which is refused there; only the emptied libraries make
    // the difference.
    QTest::newRow("the built-in words while the libraries are empty")
        << true << QStringList{} << "<p>建站与服务器的安全</p>" << QStringList{"建站", "服务器", "安全"};
}

void TestStandinAiWork::localKeywordsComeFromTheLibraries()
{
    QFETCH(bool, emptyLibraries);
    QFETCH(QStringList, added);
    QFETCH(QString, content);
    QFETCH(QStringList, found);
    if (emptyLibraries) {
        KeywordScope every;
        every.selection.check_all = true;
        QVERIFY(wait(deleteKeywords(every)).ok());
        // A keyword left over would keep the built-in words out of use, so the row first makes
        // sure that none remain.
        QCOMPARE(wait(searchKeywords(0, 1, "")).integer("total"), 0);
    }
    if (!added.isEmpty())
        QVERIFY(wait(addKeywords(2, added)).ok());
    const BackendReply reply = wait(takeLocalKeywords(content));
    // An empty expectation stands for a refusal: code 1 with a message, and no list to compare.
    if (found.isEmpty()) {
        QCOMPARE(reply.code(), 1);
        QVERIFY(!reply.msg().isEmpty());
        return;
    }
    QVERIFY2(reply.ok(), qPrintable(reply.msg()));
    // Comparing whole lists also checks the order and that no word comes twice.
    QCOMPARE(JsonRead::textList(reply.value("keywords")), found);
}

QTEST_GUILESS_MAIN(TestStandinAiWork)
#include "tst_standin_ai_work.moc"
