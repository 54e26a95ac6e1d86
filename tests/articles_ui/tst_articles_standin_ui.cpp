// The article list over the stand-in back-end: its demo articles with their running tasks
// first, covers fetched from the back-end's base address, and the demo tasks that end while
// the list polls them; and the road from "写文章" on the drafts to the publishing tasks of the
// articles written.
#include "article_script.h"
#include "articles/ui/article_list_page.h"
#include "articles/ui/article_row.h"
#include "articles_area.h"
#include "base/settings_store.h"
#include "codes_ui/codes_ui_support.h"
#include "common/pictures/package_picture.h"
#include "common/lists/paged_tile_grid.h"
#include "publish_tasks_area.h"
#include "servers_ui/servers_ui_fixture.h"
#include "support/standin_window_fixture.h"
#include "app/app_test_support.h"
#include "writing/ui/ai_writing_dialog.h"
#include "writing/ui/publish_task_dialog.h"
#include "writing/ui/publish_tasks_page.h"
#include "writing/ui/writing_instructions_panel.h"

#include <QPushButton>
#include <QTest>

#include <algorithm>

class TestArticlesStandinUi final : public QObject
{
    Q_OBJECT

private slots:
    void demoListPollsItsTasksToTheirEnd();
    void writingRoadEndsInPublishingTasks();
};

void TestArticlesStandinUi::demoListPollsItsTasksToTheirEnd()
{
    StandinWindowFixture fixture;
    QVERIFY(fixture.start());
    openRoute("/article", QJsonObject{{"title", "全部文章"}, {"hide_back_button", true}});
    ArticleListPage *page = nullptr;
    // The predicate assigns as it tests: the cast gives null while another screen is current, so a
    // wait that succeeds leaves the page pointer set for the rest of the case.
    QVERIFY(QTest::qWaitFor([&] { return (page = qobject_cast<ArticleListPage *>(currentScreen())) != nullptr; }));
    QTRY_COMPARE(page->model().rows().size(), 20);
    const QList<ArticleRow *> rows = page->rows();
    QVERIFY(rows.first()->showsBadge());
    // Guards the wait at the end: had no task been running here, an empty list of running ids
    // would hold at once and prove nothing about the poll.
    QVERIFY(!page->model().runningIds().isEmpty());
    // Kept outside the lambda because the check is evaluated again and again; one cover with a
    // picture, seen in any round, is enough.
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
    // The model has no running ids by now; this checks that the row widgets followed it. The rows
    // are asked for anew, not taken from the list copied above.
    for (ArticleRow *row : page->rows())
        QVERIFY(!row->showsBadge());
}

void TestArticlesStandinUi::writingRoadEndsInPublishingTasks()
{
    StandinWindowFixture fixture;
    QVERIFY(fixture.start());
    // The stand-in's configured text model, chosen before.
    globals().settings->setString("text_select_gpt", R"({"id":2,"name":"通义千问"})");
    openRoute("/article", QJsonObject{{"title", "全部文章"}, {"hide_back_button", true}});
    ArticleListPage *page = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (page = qobject_cast<ArticleListPage *>(currentScreen())) != nullptr; }));
    QTRY_VERIFY(!page->rows().isEmpty());
    QTRY_VERIFY(!isOverlayShown());
    // No tab is chosen in this case, so the new article can be found below only if the list opens
    // on the drafts.
    QCOMPARE(page->model().filter().tab, int(ArticleListModel::Drafts));
    // The baseline for recognising the new article. It is taken once rows have arrived, since
    // against an empty baseline any first row would pass for a new one.
    const QList<qint64> before = shownIds(page);

    // "写文章": one title, published to every website through the publishing dialog.
    click(child<QPushButton>(page, "writeArticlesButton"));
    auto *writing = waitForDialog<AiWritingDialog>();
    QVERIFY(writing);
    // The panel gets its language after the dialog is up; an id above 0 tells that it is there
    // before the form is filled in.
    QTRY_VERIFY(writing->panel()->languageId() > 0);
    QTRY_VERIFY(!isOverlayShown());
    auto *title = writing->findChild<QWidget *>("writingItemRow")->findChild<TextInput *>("itemTitleInput");
    QVERIFY(title);
    typeInto(title, "新手如何挑选云服务器");
    click(child<QPushButton>(writing, "autoPublishButton"));
    auto *publishing = waitForDialog<PublishTaskDialog>();
    QVERIFY(publishing);
    // The sites have to be in the grid before the box for all of them is clicked, or there would
    // be nothing to select.
    QTRY_VERIFY(!publishing->siteGrid()->rows().isEmpty());
    QTRY_VERIFY(!isOverlayShown());
    clickBox(child<LabelledCheckbox>(publishing, "allSitesCheck"));
    click(child<QPushButton>(publishing, "submitButton"));
    QVERIFY(waitForDialog<AlertDialog>("confirmDialog"));
    confirmTop();
    // Both confirmations are named "confirmDialog", so the name alone can't tell the second from
    // the first. The notice text inside is what marks the second, and only then is the top dialog
    // confirmed again.
    QTRY_VERIFY([] {
        auto *notice = waitForDialog<AlertDialog>("confirmDialog");
        return notice && notice->findChild<QWidget *>("aiContentNoticeText");
    }());
    confirmTop();
    // Publishing is only prepared at this point: the writing dialog is back on top and holds the
    // choice. The cast gives both sides the same pointer type, which QCOMPARE needs.
    QTRY_COMPARE(topDialog(), static_cast<DialogLayer *>(writing));
    QTRY_VERIFY(!writing->publishing().isEmpty());

    // "开始写作", past the reminder that the articles get published.
    click(child<QPushButton>(writing, "startButton"));
    confirmTop();
    // Stays 0 until the first row has an id that the baseline lacks. With a baseline of 9, 8 a
    // first id of 9 gives 0 and the wait goes on; a first id of 12 gives 12 and ends it.
    qint64 written = 0;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 const QList<qint64> ids = shownIds(page);
                                 written = ids.isEmpty() || before.contains(ids.first()) ? 0 : ids.first();
                                 return written > 0;
                             }()),
                             10000);
    QVERIFY(page->model().runningIds().contains(written));
    QCOMPARE(page->rows().first()->article().value("title").toString(), QStringLiteral("新手如何挑选云服务器"));
    if (!qEnvironmentVariable("SCREENSHOT_DIR").isEmpty())
        saveScreenshot(fixture.window(), "article_road_queued");

    // The list follows the queued article until it stands as a draft.
    QTRY_VERIFY_WITH_TIMEOUT(!page->model().runningIds().contains(written), 15000);
    // Read from the service's own record, not from the page, so the end of the poll is checked
    // against the back-end's state.
    QCOMPARE(articleLibrary(fixture.service()).find(written)->value("status").toInt(), 1);

    // Its publishing tasks, one per website, on the publishing tasks page.
    QTRY_VERIFY(std::any_of(publishTaskRecords(fixture.service()).all().cbegin(),
                            publishTaskRecords(fixture.service()).all().cend(), [written](const QJsonValue &task) {
                                // Read with toInteger because the article ids are 64-bit.
                                return task.toObject().value("article_id").toInteger() == written;
                            }));
    openRoute("/article/publish");
    PublishTasksPage *tasks = nullptr;
    QVERIFY(QTest::qWaitFor([&] { return (tasks = qobject_cast<PublishTasksPage *>(currentScreen())) != nullptr; }));
    // The wait above proved that the service has the task; this one proves that the page's grid
    // received it.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(tasks->grid()->rows().cbegin(), tasks->grid()->rows().cend(),
                                         [written](const QJsonValue &task) {
                                             return task.toObject().value("article_id").toInteger() == written;
                                         }),
                             10000);
    if (!qEnvironmentVariable("SCREENSHOT_DIR").isEmpty()) {
        QTest::qWait(300);
        saveScreenshot(fixture.window(), "article_road_publish_tasks");
    }
}

// The class with Q_OBJECT lives in this .cpp, so its moc output has to be included below for the
// meta-object code to be built.
QTEST_MAIN(TestArticlesStandinUi)
#include "tst_articles_standin_ui.moc"
