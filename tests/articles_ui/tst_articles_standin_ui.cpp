// The article list over the stand-in back-end: its demo articles with their running tasks
// first, covers fetched from the back-end's base address, and the demo tasks that end while
// the list polls them.
#include "articles/ui/article_list_page.h"
#include "articles/ui/article_row.h"
#include "common/package_picture.h"
#include "support/standin_window_fixture.h"
#include "app/app_test_support.h"

#include <QTest>

class TestArticlesStandinUi final : public QObject
{
    Q_OBJECT

private slots:
    void demoListPollsItsTasksToTheirEnd();
};

void TestArticlesStandinUi::demoListPollsItsTasksToTheirEnd()
{
    StandinWindowFixture fixture;
    QVERIFY(fixture.start());
    openRoute("/article", QJsonObject{{"title", "全部文章"}, {"hide_back_button", true}});
    ArticleListPage *page = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (page = qobject_cast<ArticleListPage *>(currentScreen())) != nullptr; }));
    QTRY_COMPARE(page->rows().size(), 20);
    const QList<ArticleRow *> rows = page->rows();
    QVERIFY(rows.first()->showsBadge());
    QVERIFY(!page->model().runningIds().isEmpty());
    bool pictured = false;
    QTRY_VERIFY([&] {
        for (ArticleRow *row : page->rows())
            pictured = pictured || row->cover()->hasPicture();
        return pictured;
    }());
    if (!qEnvironmentVariable("SCREENSHOT_DIR").isEmpty()) {
        QTest::qWait(300);
        saveScreenshot(fixture.window(), "article_list_standin");
    }
    // The poll follows the running rows until the stand-in ends their tasks.
    QTRY_VERIFY_WITH_TIMEOUT(page->model().runningIds().isEmpty(), 15000);
    for (ArticleRow *row : page->rows())
        QVERIFY(!row->showsBadge());
}

QTEST_MAIN(TestArticlesStandinUi)
#include "tst_articles_standin_ui.moc"
