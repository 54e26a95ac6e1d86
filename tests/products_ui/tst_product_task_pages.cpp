// The product task pages against the fake back-end: both routes ask for the publishing tasks,
// cards show their rule and schedule (the empty notice alone before the first task, a margin
// below the last row), the poll starts after the first refresh, skips a tick while a refresh
// is out, shows one toast per streak of failures (none while a stop waits under the busy
// overlay) and ends with the page, and a stop keeps its confirmation under the busy overlay
// until the back-end has answered and takes one press; cards are rebound as a long list scrolls.
#include "products_ui_support.h"

#include "base/backend_link.h"
#include "base/list_rows.h"
#include "common/lists/recycled_card_grid.h"
#include "frame/page_frame.h"
#include "products/ui/product_task_card.h"
#include "products/ui/product_tasks_page.h"
#include "products/ui/refresh_poll.h"
#include "support/dialog_waits.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace ProductsTest;

namespace {
QJsonObject task(qint64 id, const QString &type, qint64 repeat, const QString &msg = "正在发布商品 1/5")
{
    return QJsonObject{{"id", id},         {"title", QStringLiteral("任务%1").arg(id)},
                       {"type", type},     {"diff_price", "5"},
                       {"rate_price", 1.2}, {"repeat", repeat},
                       {"msg", msg}};
}

QByteArray tasks(const QJsonArray &list)
{
    return json(QJsonObject{{"code", 0}, {"msg", ""}, {"web_list", list}});
}

ProductTaskCard *cardOf(ProductTasksPage *page, qint64 id)
{
    return page->cardOf(id);
}

QString textOf(ProductTaskCard *card, const char *name)
{
    auto *label = card ? child<TextLabel>(card, name) : nullptr;
    return label && label->isVisibleTo(card) ? label->text() : QString();
}
} // namespace

class TestProductTaskPages final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsTasks_data();
    void showsTasks();
    void failuresToastOncePerStreak();
    void tickWaitsForTheOutstandingRefresh();
    void marginBelowTheLastRow();
    void reboundCardShowsAndStopsItsTask();
    void stopWaitsForTheReply();
    void stopUnderAFailingPoll();

private:
    ProductTasksPage *openPage(const QString &route);
    std::unique_ptr<ServersUiFixture> m_ui;
};

void TestProductTaskPages::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
}

void TestProductTaskPages::cleanup()
{
    m_ui.reset();
}

ProductTasksPage *TestProductTaskPages::openPage(const QString &route)
{
    openRoute(route);
    ProductTasksPage *page = nullptr;
    if (!QTest::qWaitFor([&] {
            page = qobject_cast<ProductTasksPage *>(currentScreen());
            return page && page->poll()->isActive();
        }))
        return nullptr;
    return page;
}

void TestProductTaskPages::showsTasks_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("publish") << "/product/publish";
    QTest::newRow("spider") << "/product/spider";
}

void TestProductTaskPages::showsTasks()
{
    QFETCH(QString, route);
    // Empty at first; the next reply fills the grid.
    m_ui->fake().queueReplies("product.cron.search", {tasks({})});
    m_ui->fake().setReply("product.cron.search", tasks({task(1, "publish", 0), task(2, "publish", 1),
                                                        task(3, "import", 0, "正在导入")}));
    // The poll starts only after the first refresh was answered: held past a tick, it is the
    // only request and no timer runs.
    m_ui->fake().holdReplies("product.cron.search");
    openRoute(route);
    QVERIFY(m_ui->fake().waitForHeld("product.cron.search"));
    auto *page = qobject_cast<ProductTasksPage *>(currentScreen());
    QVERIFY(page);
    QTest::qWait(1300);
    QVERIFY(!page->poll()->isActive());
    QCOMPARE(m_ui->fake().requests("product.cron.search").size(), 1);
    QCOMPARE(sentFields(m_ui->fake().requests("product.cron.search").first()),
             (QStringList{"method=product.cron.search", "type=publish"}));
    m_ui->fake().holdReplies("product.cron.search", false);
    m_ui->fake().releaseHeld("product.cron.search");
    QTRY_VERIFY(page->poll()->isActive());
    auto *frame = page->findChild<PageFrame *>();
    QCOMPARE(frame->titleLabel()->text(), QStringLiteral("发布任务"));
    QVERIFY(!frame->showsBackButton());
    // Before the first task "暂无发布任务" shows alone, without an empty list beside it.
    auto *empty = child<EmptyStateView>(page, "productTasksEmpty");
    auto *list = child<QWidget>(page, "productTaskList");
    QVERIFY(empty->isVisible());
    QVERIFY(!list->isVisible());
    QCOMPARE(empty->title(), QStringLiteral("暂无发布任务"));
    shoot(&m_ui->window(), "product_tasks_empty_" + route.section(u'/', -1));

    QTRY_VERIFY(cardOf(page, 3));
    QVERIFY(!empty->isVisible());
    QVERIFY(list->isVisible());
    QCOMPARE(textOf(cardOf(page, 1), "taskTitle"), QStringLiteral("任务1"));
    QCOMPARE(textOf(cardOf(page, 1), "taskDiff"), QStringLiteral("原价加：5"));
    QCOMPARE(textOf(cardOf(page, 1), "taskRate"), QStringLiteral("原价乘：1.2"));
    QCOMPARE(textOf(cardOf(page, 1), "taskRepeat"), QStringLiteral("定时执行：否"));
    QCOMPARE(textOf(cardOf(page, 2), "taskRepeat"), QStringLiteral("定时执行：是"));
    QCOMPARE(textOf(cardOf(page, 1), "taskMessage"), QStringLiteral("正在发布商品 1/5"));
    // Another kind of task shows no prices.
    QCOMPARE(textOf(cardOf(page, 3), "taskDiff"), QString());
    QCOMPARE(textOf(cardOf(page, 3), "taskMessage"), QStringLiteral("正在导入"));
    QCOMPARE(cardOf(page, 1)->height(), 110);
    shoot(&m_ui->window(), "product_tasks_" + route.section(u'/', -1));

    // A later message shows on the same card; a task that is no longer reported goes.
    QPointer<ProductTaskCard> first = cardOf(page, 1);
    m_ui->fake().setReply("product.cron.search", tasks({task(1, "publish", 0, "发布完成"), task(2, "publish", 1),
                                                        task(3, "import", 0, "正在导入")}));
    QTRY_COMPARE(textOf(first, "taskMessage"), QStringLiteral("发布完成"));
    QCOMPARE(cardOf(page, 1), first.data());
    m_ui->fake().setReply("product.cron.search", tasks({task(2, "publish", 1)}));
    QTRY_VERIFY(!cardOf(page, 3) && !cardOf(page, 1));
    QVERIFY(cardOf(page, 2));
}

void TestProductTaskPages::failuresToastOncePerStreak()
{
    m_ui->fake().setReply("product.cron.search", tasks({task(1, "publish", 0)}));
    ProductTasksPage *page = openPage("/product/publish");
    QVERIFY(page);
    QTRY_VERIFY(cardOf(page, 1));

    // The back-end goes down: one toast for the whole streak, the cards stay as last shown.
    m_ui->fake().setReply("product.cron.search", failure(101, "网络连接失败01:1 : product.cron.search"));
    QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), QStringLiteral("网络连接失败01:1 : product.cron.search"));
    tapAwayToast();
    const int told = int(m_ui->fake().requests("product.cron.search").size());
    QTRY_VERIFY_WITH_TIMEOUT(m_ui->fake().requests("product.cron.search").size() >= told + 3, 6000);
    QTest::qWait(100);
    QVERIFY(!isOverlayShown());
    QVERIFY(cardOf(page, 1));

    // A good reply ends the streak; the next failure is told again.
    m_ui->fake().setReply("product.cron.search", tasks({task(1, "publish", 0)}));
    const int good = int(m_ui->fake().requests("product.cron.search").size());
    QTRY_VERIFY(m_ui->fake().requests("product.cron.search").size() > good + 1);
    QVERIFY(!isOverlayShown());
    m_ui->fake().setReply("product.cron.search", failure(3, "再次失败"));
    QTRY_COMPARE(overlayText(), QStringLiteral("再次失败"));

    // The poll ends with the page.
    tapAwayToast();
    resetToRoute(QuietScreen::route);
    QTest::qWait(100);
    // A request sent before has arrived once its reply is back: only later ones count.
    QTRY_COMPARE(BackendLink::requestsInFlight(), 0);
    const int polled = int(m_ui->fake().requests("product.cron.search").size());
    QTest::qWait(1500);
    QCOMPARE(m_ui->fake().requests("product.cron.search").size(), polled);
}

void TestProductTaskPages::tickWaitsForTheOutstandingRefresh()
{
    m_ui->fake().setReply("product.cron.search", tasks({task(1, "publish", 0, "第一步")}));
    ProductTasksPage *page = openPage("/product/publish");
    QVERIFY(page);
    QTRY_VERIFY(cardOf(page, 1));

    // A refresh held across two ticks: no tick sends another while it is out.
    QVERIFY(noTickWhileHeld(m_ui->fake(), "product.cron.search"));

    // Its answer shows, and the ticks go on.
    m_ui->fake().setReply("product.cron.search", tasks({task(1, "publish", 0, "第二步")}));
    m_ui->fake().releaseHeld("product.cron.search");
    QTRY_COMPARE(textOf(cardOf(page, 1), "taskMessage"), QStringLiteral("第二步"));
    QVERIFY(waitForTicks(m_ui->fake(), "product.cron.search"));
}

void TestProductTaskPages::marginBelowTheLastRow()
{
    QJsonArray many;
    for (qint64 id = 1; id <= 20; ++id)
        many.append(task(id, "publish", 0));
    m_ui->fake().setReply("product.cron.search", tasks(many));
    ProductTasksPage *page = openPage("/product/publish");
    QVERIFY(page);
    QTRY_VERIFY(cardOf(page, 20));
    // Scrolled to the end, 50 stay free below the last row.
    auto *list = child<QScrollArea>(page, "productTaskList");
    QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QWidget *viewport = list->viewport();
    int lastBottom = 0;
    for (QWidget *tile : page->grid()->cards())
        lastBottom = qMax(lastBottom, tile->mapTo(viewport, QPoint(0, tile->height())).y());
    QCOMPARE(viewport->height() - lastBottom, 50);
    shoot(&m_ui->window(), "product_tasks_at_the_end");
}

void TestProductTaskPages::reboundCardShowsAndStopsItsTask()
{
    QJsonArray many;
    for (qint64 id = 1; id <= 300; ++id)
        many.append(task(id, id % 2 ? "publish" : "import", 0, QStringLiteral("第%1步").arg(id)));
    m_ui->fake().setReply("product.cron.search", tasks(many));
    ProductTasksPage *page = openPage("/product/publish");
    QVERIFY(page);
    QTRY_VERIFY(cardOf(page, 1));
    const QList<QWidget *> atTop = page->grid()->cards();
    QVERIFY(atTop.size() < 300);

    // At the end, cards first made for the top rows show the last tasks as they are.
    QScrollBar *bar = page->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QTRY_VERIFY(cardOf(page, 299) && !cardOf(page, 1));
    QVERIFY(page->grid()->cards().size() < 300);
    ProductTaskCard *card = cardOf(page, 299);
    QVERIFY(atTop.contains(card));
    QCOMPARE(textOf(card, "taskTitle"), QStringLiteral("任务299"));
    QCOMPARE(textOf(card, "taskMessage"), QStringLiteral("第299步"));
    QCOMPARE(textOf(card, "taskDiff"), QStringLiteral("原价加：5"));
    QCOMPARE(textOf(cardOf(page, 300), "taskDiff"), QString());
    for (QWidget *shown : page->grid()->cards()) {
        auto *task = qobject_cast<ProductTaskCard *>(shown);
        QCOMPARE(textOf(task, "taskTitle"), QStringLiteral("任务%1").arg(task->taskId()));
    }

    // A refresh changes the card of its task in place, far down the list too.
    many[298] = task(299, "publish", 1, "发布完成");
    m_ui->fake().setReply("product.cron.search", tasks(many));
    QTRY_COMPARE(textOf(card, "taskMessage"), QStringLiteral("发布完成"));
    QCOMPARE(cardOf(page, 299), card);
    QCOMPARE(textOf(card, "taskRepeat"), QStringLiteral("定时执行：是"));

    // Its close button stops the task it shows.
    click(child<QToolButton>(card, "taskCloseButton"));
    QVERIFY(answerConfirm(true));
    QVERIFY(m_ui->fake().waitForRequest("product.cron.close"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("product.cron.close")),
             (QStringList{"method=product.cron.close", "cron_id=299"}));
    QTRY_VERIFY(!topDialog());
    // The task goes with the refresh that no longer reports it.
    many.removeAt(298);
    m_ui->fake().setReply("product.cron.search", tasks(many));
    QTRY_VERIFY(!page->rows()->contains(299));
    QTRY_VERIFY(!cardOf(page, 299));
    QCOMPARE(page->rows()->size(), 299);
    QTRY_VERIFY(cardOf(page, 300));
}

void TestProductTaskPages::stopWaitsForTheReply()
{
    m_ui->fake().setReply("product.cron.search", tasks({task(4, "publish", 0)}));
    ProductTasksPage *page = openPage("/product/publish");
    QVERIFY(page);
    QTRY_VERIFY(cardOf(page, 4));
    click(child<QToolButton>(cardOf(page, 4), "taskCloseButton"));
    QCOMPARE(confirmText("confirmTitle"), QStringLiteral("删除任务"));
    auto *alert = waitForDialog<AlertDialog>("confirmDialog");
    m_ui->fake().holdReplies("product.cron.close");
    m_ui->fake().setReply("product.cron.close", QJsonObject(), 1, "任务不存在");
    QVERIFY(answerConfirm(true));
    QVERIFY(m_ui->fake().waitForHeld("product.cron.close"));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("product.cron.close")),
             (QStringList{"method=product.cron.close", "cron_id=4"}));
    QTest::qWait(200);
    QCOMPARE(topDialog(), alert);
    QCOMPARE(overlayContent(), OverlayContent::Busy);
    m_ui->fake().releaseHeld("product.cron.close");
    QVERIFY(dialogsGone());
    // The refusal says why; the card stays while the back-end reports the task.
    QTRY_COMPARE(overlayText(), QStringLiteral("任务不存在"));
    QVERIFY(cardOf(page, 4));
}

void TestProductTaskPages::stopUnderAFailingPoll()
{
    m_ui->fake().setReply("product.cron.search", tasks({task(4, "publish", 0)}));
    ProductTasksPage *page = openPage("/product/publish");
    QVERIFY(page);
    QTRY_VERIFY(cardOf(page, 4));
    click(child<QToolButton>(cardOf(page, 4), "taskCloseButton"));
    auto *alert = waitForDialog<AlertDialog>("confirmDialog");
    QVERIFY(alert);
    m_ui->fake().holdReplies("product.cron.close");
    QVERIFY(answerConfirm(true));
    QVERIFY(m_ui->fake().waitForHeld("product.cron.close"));

    // Ticks that fail while the stop waits leave the busy overlay in place.
    m_ui->fake().setReply("product.cron.search", failure(101, "网络连接失败"));
    QVERIFY(waitForTicks(m_ui->fake(), "product.cron.search"));
    QCOMPARE(overlayContent(), OverlayContent::Busy);

    // Another failure takes the overlay's place and is tapped away: a second "确定" while the
    // stop runs sends nothing; the next failing tick tells the poll's failure, once.
    showErrorToast(QStringLiteral("另一个失败"));
    tapAwayToast();
    QCOMPARE(topDialog(), alert);
    click(child<QPushButton>(alert, "confirmButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("网络连接失败"));
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(m_ui->fake().requests("product.cron.close").size(), 1);
    tapAwayToast();
    QVERIFY(waitForTicks(m_ui->fake(), "product.cron.search"));
    QVERIFY(!isOverlayShown());

    m_ui->fake().holdReplies("product.cron.close", false);
    m_ui->fake().releaseHeld("product.cron.close");
    QVERIFY(dialogsGone());
    QTest::qWait(200);
    QCOMPARE(m_ui->fake().requests("product.cron.close").size(), 1);
}

QTEST_MAIN(TestProductTaskPages)
#include "tst_product_task_pages.moc"
