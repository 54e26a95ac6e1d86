// The whole road against the stand-in back-end: an ad code created on its page, inserted into
// two websites through the websites screen's batch action, its carrying sites shown, a site
// removed, and a save with sync that lands on the websites' task tab. Then a link group made
// and saved twice.
#include "codes_ui_support.h"

#include "codes/ui/ad_code_detail_page.h"
#include "codes/ui/ad_codes_page.h"
#include "codes/ui/link_group_detail_page.h"
#include "common/forms/labelled_checkbox.h"
#include "common/dialogs/selectable_list_dialog.h"
#include "common/style/tap_area.h"
#include "sites/ui/website_card.h"
#include "sites/ui/websites_page.h"
#include "sites/website_list_model.h"
#include "support/standin_window_fixture.h"

#include <QCheckBox>
#include <QListWidget>

// Drives two user journeys through a live window, polling with QTRY macros because screens, saves
// and dialogs settle asynchronously. Each test navigates by route, finds widgets by object name
// and checks both page state and overlay or dialog text. The ad code test is one chain: the name
// and id from the first save select the picker entry and reopen the detail page, so its steps
// can't be reordered.
class TestCodesStandinUi final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void adCodeRoad();
    void linkGroupSavedTwice();

private:
    // Owned per test: built in init() and destroyed in cleanup(), so the two tests share no
    // fixture.
    std::unique_ptr<StandinWindowFixture> m_standin;
};

void TestCodesStandinUi::init()
{
    m_standin = std::make_unique<StandinWindowFixture>();
    QVERIFY(m_standin->start());
}

void TestCodesStandinUi::cleanup()
{
    m_standin.reset();
}

void TestCodesStandinUi::adCodeRoad()
{
    openRoute("/code/web");
    AdCodesPage *list = nullptr;
    QTRY_VERIFY((list = qobject_cast<AdCodesPage *>(currentScreen())) && !tileNames(list).isEmpty());
    // Baseline for the check after saving: with 3 tiles here, the list must show 4 once the detail
    // page closes.
    const int before = int(tileNames(list).size());

    // A new custom code.
    click(child<QPushButton>(list, "addButton"));
    AdCodeDetailPage *page = nullptr;
    QTRY_VERIFY((page = qobject_cast<AdCodeDetailPage *>(currentScreen())));
    LabelledCheckbox *custom = nullptr;
    // All kind boxes share one object name, so the wanted one is picked by its "kind" property.
    for (auto *box : page->findChildren<LabelledCheckbox *>("kindBox"))
        if (box->property("kind").toString() == "自定义")
            custom = box;
    clickBox(custom);
    QTRY_VERIFY(page->code().value("base").toString() == "自定义");
    TextInput *script = nullptr;
    QTRY_VERIFY((script = page->findChild<TextInput *>("scriptInput")) && script->isVisibleTo(page));
    typeInto(script, "console.log(1);");
    click(child<QPushButton>(page, "saveButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("保存成功"));
    const qint64 codeId = page->codeId();
    // A positive id shows that the page took on the id of the saved code; it is used later to
    // reopen this page.
    QVERIFY(codeId > 0);
    const QString name = page->code().value("name").toString();
    closeRoute();
    QTRY_VERIFY((list = qobject_cast<AdCodesPage *>(currentScreen())) && tileNames(list).size() == before + 1);
    QVERIFY(tileNames(list).contains(name));

    // Inserted into two websites by the websites screen's batch action.
    openRoute("/site/web");
    WebsitesPage *sites = nullptr;
    // Two cards are required because at(0) and at(1) are ticked below.
    QTRY_VERIFY((sites = qobject_cast<WebsitesPage *>(currentScreen())) && sites->cards().size() >= 2);
    QTRY_VERIFY(!isOverlayShown());
    QTest::qWait(300);
    click(sites->cards().at(0)->findChild<QCheckBox *>("websiteTickBox"));
    click(sites->cards().at(1)->findChild<QCheckBox *>("websiteTickBox"));
    // Copied before the insert navigates away; the first id later finds the tile to remove.
    const QList<qint64> ticked = sites->model()->selection().check_ids;
    auto *insert = sites->findChild<TapArea *>("batchAdCode");
    QVERIFY(insert);
    QTRY_VERIFY(insert->isVisible() && !isOverlayShown());
    QTest::qWait(300); // the list's busy indicator fades out
    click(insert);
    auto *picker = waitForDialog<SelectableListDialog>();
    QVERIFY(picker);
    QListWidget *entries = picker->entryList();
    // Stays -1 when no entry has exactly the new code's name, which fails the check before
    // item(row) is used.
    int row = -1;
    for (int i = 0; i < entries->count(); ++i)
        if (entries->item(i)->text() == name)
            row = i;
    QVERIFY(row >= 0);
    // Item views take mouse events on their viewport, and visualItemRect() gives viewport
    // coordinates.
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entries->visualItemRect(entries->item(row)).center());
    QTRY_COMPARE(currentRouteArguments().value("tap").toString(), QStringLiteral("task"));

    // Its page lists them; one removed.
    openRoute("/code/web_detail", QJsonObject{{"code_id", codeId}});
    // The page pointer is fetched again, as the earlier one belonged to the route closed above.
    QTRY_VERIFY((page = qobject_cast<AdCodeDetailPage *>(currentScreen())) && page->sites()->carriedTotal() == 2);
    // Only the text before the first '|' is compared: "a|b" gives "a".
    QCOMPARE(sitesState(page->sites()).section(u'|', 0, 0), QStringLiteral("当前代码已插入2个网站"));
    saveScreenshot(m_standin->window(), "ad_code_standin");
    QTRY_VERIFY(page->sites()->grid()->tileOf(ticked.at(0)));
    click(page->sites()->grid()->tileOf(ticked.at(0))->findChild<QToolButton *>("removeSiteButton"));
    QCOMPARE(confirmShown(), QStringLiteral("移除代码/是否从网站移除当前代码？"));
    confirmTop();
    // Removing one of the two sites must bring the total from 2 to 1, leaving one linked site for
    // the sync below.
    QTRY_COMPARE(page->sites()->carriedTotal(), 1);
    QCOMPARE(sitesState(page->sites()).section(u'|', 0, 0), QStringLiteral("当前代码已插入1个网站"));

    // A save with sync lands on the task tab.
    typeInto(page->findChild<TextInput *>("scriptInput"), "console.log(2);");
    click(child<QPushButton>(page, "saveButton"));
    QCOMPARE(confirmShown(), QStringLiteral("保存代码/保存并同步更新已关联网站代码"));
    confirmTop();
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/site/web"));
    // Compares the whole object, so an extra route argument would fail too.
    QCOMPARE(currentRouteArguments(), (QJsonObject{{"tap", "task"}}));
    QVERIFY(!topDialog());
    WebsitesPage *tasks = nullptr;
    QTRY_VERIFY((tasks = qobject_cast<WebsitesPage *>(currentScreen())) && tasks->model()->rowCount() >= 1);
}

void TestCodesStandinUi::linkGroupSavedTwice()
{
    openRoute("/code/link_detail");
    LinkGroupDetailPage *page = nullptr;
    QTRY_VERIFY((page = qobject_cast<LinkGroupDetailPage *>(currentScreen())));
    auto *row = page->findChild<QWidget *>("linkRow");
    typeInto(child<TextInput>(row, "keywordInput"), "建站");
    typeInto(child<TextInput>(row, "hrefInput"), "https://a.example");
    click(child<QPushButton>(page, "saveButton"));
    // toInteger() gives 0 for a missing id, so this waits until the row carries a stored one.
    QTRY_VERIFY(page->rows().size() == 1 && page->rows().at(0).toObject().value("id").toInteger() > 0);
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    const qint64 id = page->rows().at(0).toObject().value("id").toInteger();
    click(child<QPushButton>(page, "saveButton"));
    // The overlay is already absent here, so without a pause the next wait could pass before the
    // second save shows anything.
    QTest::qWait(300);
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    // The second save must update in place: a row with id 7 stays one row with id 7, not a second
    // row or a new id.
    QCOMPARE(page->rows().size(), 1);
    QCOMPARE(page->rows().at(0).toObject().value("id").toInteger(), id);
    QCOMPARE(page->rows().at(0).toObject().value("gid").toInteger(), page->gid());
}

// Supplies main() with a QApplication; the .moc include is needed because the Q_OBJECT class is
// defined in this .cpp.
QTEST_MAIN(TestCodesStandinUi)
#include "tst_codes_standin_ui.moc"
