// The websites screen against the stand-in back-end: its demo websites are listed page by
// page, two are ticked, and HTTPS asked for on one of them starts a task that the refresh
// follows on its card while the ticks stay.
#include "sites_ui_support.h"

#include "sites/ui/https_choice_dialog.h"
#include "sites/ui/website_card.h"
#include "sites/ui/websites_page.h"
#include "sites/website_list_model.h"
#include "support/standin_window_fixture.h"
#include "support/dialog_waits.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>

class TestWebsitesStandinUi final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listTickAndAskForHttps();

private:
    std::unique_ptr<StandinWindowFixture> m_standin;
};

void TestWebsitesStandinUi::init()
{
    m_standin = std::make_unique<StandinWindowFixture>();
    QVERIFY(m_standin->start());
}

void TestWebsitesStandinUi::cleanup()
{
    m_standin.reset();
}

void TestWebsitesStandinUi::listTickAndAskForHttps()
{
    openRoute(QStringLiteral("/site/web"));
    WebsitesPage *page = nullptr;
    QTRY_VERIFY((page = qobject_cast<WebsitesPage *>(currentScreen())) != nullptr);
    QTRY_VERIFY(page->isRefreshRunning());
    QTRY_COMPARE(page->model()->rowCount(), 20);
    const qint64 total = page->model()->total();
    QVERIFY(total > 20);

    // Paging to the end lists every demo website once.
    QScrollBar *bar = page->list()->verticalScrollBar();
    QTRY_VERIFY_WITH_TIMEOUT((bar->setValue(bar->maximum()), page->model()->rowCount() == total), 10000);
    QSet<qint64> ids;
    for (const QJsonObject &site : page->model()->websites())
        ids.insert(site.value("id").toInteger());
    QCOMPARE(ids.size(), total);
    bar->setValue(0);

    // Two ticked one by one.
    const QList<WebsiteCard *> cards = page->cards();
    QVERIFY(cards.size() >= 2);
    WebsiteCard *first = cards.at(0);
    WebsiteCard *second = cards.at(1);
    click(first->findChild<QCheckBox *>("websiteTickBox"));
    click(second->findChild<QCheckBox *>("websiteTickBox"));
    QCOMPARE(page->model()->selection().check_ids, (QList<qint64>{first->websiteId(), second->websiteId()}));

    // HTTPS for the first one: the choice dialog, then the task on its card.
    auto *ssl = first->findChild<QWidget *>("sslAction");
    QVERIFY(ssl && ssl->isVisible());
    click(ssl);
    HttpsChoiceDialog *dialog = waitForDialog<HttpsChoiceDialog>();
    QVERIFY(dialog);
    shoot(m_standin->window(), "websites_standin_https");
    click(child<QPushButton>(dialog, "sslAutomaticButton"));
    QVERIFY(dialogsGone());
    QTRY_VERIFY(!page->model()->website(first->websiteId()).value("msg").toString().isEmpty());
    QTRY_VERIFY(first->findChild<QWidget *>("websiteTask")->isVisible());
    QVERIFY(page->model()->messageIds().contains(first->websiteId()));
    shoot(m_standin->window(), "websites_standin_task");
    // The refresh keeps the cards and the ticks.
    QTest::qWait(1500);
    QCOMPARE(page->cards().at(0), first);
    QVERIFY(first->findChild<QCheckBox *>("websiteTickBox")->isChecked());
    QVERIFY(second->findChild<QCheckBox *>("websiteTickBox")->isChecked());
}

QTEST_MAIN(TestWebsitesStandinUi)
#include "tst_websites_standin_ui.moc"
