// The ad codes screen and the ad code detail screen against the fake back-end: the list and its
// search, the kinds a code offers, the scripts rebuilt as fields change, picture drops, the save
// and delete decisions (carried or not, searched or not, kind), the first save of a new code,
// the carrying sites' removal (also from a tile shown again for a site further down) and a
// search made while a page loads, and save and delete following the opening loads (disabled
// until both have come, and after either failed).
#include "codes_ui_support.h"

#include "codes/ui/ad_code_detail_page.h"
#include "codes/ui/ad_codes_page.h"
#include "codes/ui/ad_image_area.h"
#include "common/forms/labelled_checkbox.h"
#include "base/list_rows.h"
#include "common/lists/recycled_card_grid.h"

#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>

namespace {

// The setup is JSON text inside the record, as the back-end stores it. The default script is not
// one that these texts and links would produce, so a test can tell a stored script from a rebuilt
// one.
QJsonObject adCode(qint64 id, const QString &base, const QString &script = "s();")
{
    return QJsonObject{{"id", id},
                       {"name", QString("代码" + QString::number(id))},
                       {"base", base},
                       {"setup", R"({"text":["t"],"image":["https://img.example/a.png"],"link":["https://l.example"],"file":"/index.php"})"},
                       {"script", script}};
}

QByteArray itemReply(const QJsonObject &item)
{
    return json(QJsonObject{{"code", 0}, {"msg", ""}, {"item", item}});
}

// The kinds offered, in order, "*" marking the ticked one.
QString kinds(QWidget *page)
{
    // Boxes that are hidden or sit in a hidden parent are skipped, so only the kinds a person
    // could choose appear, for example "*左侧栏广告,自定义".
    QStringList out;
    for (auto *box : page->findChildren<LabelledCheckbox *>(QStringLiteral("kindBox"))) {
        if (box->isHidden() || !box->parentWidget()->isVisibleTo(page))
            continue;
        out.append((box->value() ? "*" : "") + box->property("kind").toString());
    }
    return out.join(u',');
}

LabelledCheckbox *kindBox(QWidget *page, const QString &kind)
{
    // Returns null when the kind is not on offer. Callers use the result directly, so they ask for
    // kinds the page is known to show.
    for (auto *box : page->findChildren<LabelledCheckbox *>(QStringLiteral("kindBox"))) {
        if (box->property("kind").toString() == kind && box->parentWidget()->isVisibleTo(page))
            return box;
    }
    return nullptr;
}

TextInput *field(QWidget *page, const QString &name)
{
    // Several inputs may carry the same name, and the visible one is the one meant. Null means
    // that the field is not shown, which the tests also use to wait for a field to appear.
    for (auto *input : page->findChildren<TextInput *>(name)) {
        if (input->isVisibleTo(page))
            return input;
    }
    return nullptr;
}

QString script(AdCodeDetailPage *page)
{
    return field(page, "scriptInput")->text();
}

void dropFiles(QWidget *area, const QStringList &paths)
{
    // A drop has to be preceded by its drag enter, as in a real drag. The events do not take
    // ownership of the mime data, and sendEvent() returns only once the event is handled, so it
    // can be deleted here after both.
    auto *mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    mime->setUrls(urls);
    const QPoint at = area->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &drop);
    delete mime;
}

} // namespace

class TestAdCodePages final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listSearchAndReturns();
    void offeredKinds_data();
    void offeredKinds();
    void newCodeBuildsItsScript();
    void pictureDrops();
    void saveAndDeleteDecisions_data();
    void saveAndDeleteDecisions();
    void firstSaveEditsTheSavedCode();
    void carryingSitesRemovalAndSearchDuringLoad();
    void reboundSiteTileRemovesItsSite();
    void failedLoadKeepsSaveAndDeleteAway_data();
    void failedLoadKeepsSaveAndDeleteAway();
    void saveAndDeleteEnabledOnceLoaded_data();
    void saveAndDeleteEnabledOnceLoaded();

private:
    // Null if the page did not open or stayed busy, so callers check the result before using it.
    AdCodeDetailPage *openDetail(qint64 codeId);
    // Code 4's detail, carried by total websites, of which the first page lists "站1".."站<listed>".
    AdCodeDetailPage *openDetailCarriedBy(qint64 listed, qint64 total);
    std::unique_ptr<ServersUiFixture> m_ui;
};

void TestAdCodePages::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    // When this check fails in init(), Qt Test does not run the test function, so the tests can
    // take a ready window for granted.
    QVERIFY(m_ui->ready());
}

void TestAdCodePages::cleanup()
{
    m_ui.reset();
}

AdCodeDetailPage *TestAdCodePages::openDetail(qint64 codeId)
{
    openRoute("/code/web_detail", QJsonObject{{"code_id", codeId}});
    AdCodeDetailPage *page = nullptr;
    // The page is looked up again on each try because the route may need some turns of the event
    // loop. Waiting for the busy overlay to go lets the opening loads finish, but it does not tell
    // whether they succeeded.
    const bool shown = QTest::qWaitFor([&] {
        page = qobject_cast<AdCodeDetailPage *>(currentScreen());
        return page && overlayContent() != OverlayContent::Busy;
    });
    return shown ? page : nullptr;
}

AdCodeDetailPage *TestAdCodePages::openDetailCarriedBy(qint64 listed, qint64 total)
{
    FakeBackend &fake = m_ui->fake();
    // Both replies must be set before the page opens, since it asks for the code and its sites at
    // once.
    fake.setReply("code.web.get", itemReply(adCode(4, "自定义")));
    QJsonArray sites;
    for (qint64 i = 1; i <= listed; ++i)
        sites.append(site(i, "站" + QString::number(i)));
    fake.setReply("code.web.relation", sitesReply(total, sites));
    return openDetail(4);
}

void TestAdCodePages::listSearchAndReturns()
{
    FakeBackend &fake = m_ui->fake();
    fake.setReply("code.web.search", QJsonObject{{"code_list", QJsonArray{}}});
    auto *page = m_ui->open<AdCodesPage>("/code/web");
    QVERIFY(page);
    // Both conditions are needed: the request is recorded before its reply is shown, and the
    // overlay alone could be absent before the load begins.
    QTRY_VERIFY(fake.requests("code.web.search").size() == 1 && overlayContent() == OverlayContent::None);
    QVERIFY(child<EmptyStateView>(page, "codeTilesEmpty")->isVisibleTo(page));
    QCOMPARE(child<EmptyStateView>(page, "codeTilesEmpty")->title(), QStringLiteral("暂无代码，点击右上角新增代码。"));
    QCOMPARE(pageTitle(page), QStringLiteral("广告和代码"));

    // An empty search sends nothing.
    fake.clearRequests();
    click(page->findChild<HeaderSearch *>()->button());
    QCOMPARE(overlayText(), QStringLiteral("请输入网站域名或标题"));
    QVERIFY(fake.requests().isEmpty());
    // The toast is put away so that it neither covers the next click nor passes for a later
    // message.
    tapAwayToast();

    fake.setReply("code.web.search", QJsonObject{{"code_list", QJsonArray{adCode(7, "自定义"), adCode(251016093000, "对联广告")}}});
    search(page, "a  b");
    QTRY_COMPARE(tileNames(page), (QStringList{"代码7", "代码251016093000"}));
    // The text is split at each single space, so the two spaces leave an empty keyword between a
    // and b.
    QCOMPARE(sentFields(fake.lastRequest("code.web.search")),
             (QStringList{"method=code.web.search", "keywords=a", "keywords=", "keywords=b"}));
    saveScreenshot(&m_ui->window(), "ad_codes_page");

    // A code deleted on its page leaves the list without a reload.
    fake.setReply("code.web.get", itemReply(adCode(251016093000, "对联广告")));
    fake.setReply("code.web.relation", sitesReply(0, {}));
    fake.clearRequests();
    // Index 1 is the code with the twelve-digit id, which must pass exactly through the tile, the
    // route's arguments and the request.
    clickTile(page, 1);
    QTRY_VERIFY(qobject_cast<AdCodeDetailPage *>(currentScreen()));
    QCOMPARE(qobject_cast<AdCodeDetailPage *>(currentScreen())->codeId(), 251016093000);
    QVERIFY(fake.waitForRequest("code.web.get"));
    QCOMPARE(sentFields(fake.lastRequest("code.web.get")), (QStringList{"method=code.web.get", "id=251016093000"}));
    // Closes the page with the result a deletion leaves, without deleting anything. The search
    // still answers with both codes, so the tile can only go because the list acted on is_delete.
    closeRoute(QJsonObject{{"is_delete", true}});
    QTRY_COMPARE(tileNames(page), QStringList{"代码7"});
    QVERIFY(fake.requests("code.web.search").isEmpty());

    // Any other return leaves it as it was.
    clickTile(page, 0);
    QTRY_VERIFY(qobject_cast<AdCodeDetailPage *>(currentScreen()));
    closeRoute(QJsonObject{{"saved", true}});
    QTRY_COMPARE(currentScreen(), page);
    QCOMPARE(tileNames(page), QStringList{"代码7"});

    // Back from a new code, the list is a new one loaded without a search.
    QTRY_VERIFY(!isOverlayShown());
    QTest::qWait(300); // the busy indicator of the closed page fades out
    click(child<QPushButton>(page, "addButton"));
    QTRY_VERIFY(qobject_cast<AdCodeDetailPage *>(currentScreen()));
    QCOMPARE(qobject_cast<AdCodeDetailPage *>(currentScreen())->codeId(), 0);
    fake.clearRequests();
    closeRoute();
    // The old page is only compared by address here and not used, because it may be gone once the
    // new list has taken its place.
    QTRY_VERIFY(qobject_cast<AdCodesPage *>(currentScreen()) && currentScreen() != page);
    QTRY_COMPARE(fake.requests("code.web.search").size(), 1);
    // The earlier search for "a  b" is not carried over: the method is the only field.
    QCOMPARE(sentFields(fake.lastRequest("code.web.search")), QStringList{"method=code.web.search"});
}

void TestAdCodePages::offeredKinds_data()
{
    QTest::addColumn<qint64>("codeId");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("afterUntick");
    // A new code starts with the left sidebar ticked and can still become any of the five kinds.
    QTest::newRow("new code") << qint64(0) << "" << "*左侧栏广告,右侧栏广告,对联广告,自定义,替换文件"
                              << "左侧栏广告,右侧栏广告,对联广告,自定义,替换文件";
    // An existing script code can change to another script kind but is not offered the replacement
    // file.
    QTest::newRow("script code") << qint64(5) << "对联广告" << "左侧栏广告,右侧栏广告,*对联广告,自定义"
                                 << "左侧栏广告,右侧栏广告,对联广告,自定义";
    // A stored replacement file shows its own kind alone. Once that is unticked the four script
    // kinds take its place, and the replacement file is no longer offered.
    QTest::newRow("replacement file") << qint64(5) << "替换文件" << "*替换文件"
                                      << "左侧栏广告,右侧栏广告,对联广告,自定义";
}

void TestAdCodePages::offeredKinds()
{
    QFETCH(qint64, codeId);
    QFETCH(QString, base);
    QFETCH(QString, shown);
    QFETCH(QString, afterUntick);
    // The row for a new code makes no use of these replies, as that page loads nothing.
    m_ui->fake().setReply("code.web.get", itemReply(adCode(codeId, base)));
    m_ui->fake().setReply("code.web.relation", sitesReply(0, {}));
    AdCodeDetailPage *page = openDetail(codeId);
    QVERIFY(page);
    QCOMPARE(kinds(page), shown);
    // A loaded script shows as stored.
    if (codeId > 0)
        QCOMPARE(script(page), QStringLiteral("s();"));
    // Unticking the ticked kind leaves none, and empties the script.
    clickBox(kindBox(page, codeId > 0 ? base : AdCode::leftSidebar));
    // Waited for because the row of kinds may change with the tick. The base and the script are
    // then read from the settled page.
    QTRY_COMPARE(kinds(page), afterUntick);
    QCOMPARE(page->code().value("base").toString(), QString());
    QCOMPARE(script(page), QString());
}

void TestAdCodePages::newCodeBuildsItsScript()
{
    // Opened from the websites section, beside its sub menu, as a person reaches it.
    globals().menuIndex = 1;
    AdCodeDetailPage *page = openDetail(0);
    QVERIFY(page);
    // Every kind shows its whole name at the window's own size.
    QTRY_VERIFY(page->findChildren<LabelledCheckbox *>("kindBox").size() == 5);
    // A name cut short with dots would still read correctly through text(), so the label is asked
    // whether it had to shorten it.
    for (LabelledCheckbox *box : page->findChildren<LabelledCheckbox *>("kindBox")) {
        auto *label = box->findChild<TextLabel *>();
        QVERIFY(label);
        QVERIFY2(!label->isElided(), qPrintable(label->text()));
    }
    // Opening a new code must not ask the back-end for anything, neither a record nor the sites.
    QVERIFY(m_ui->fake().requests().isEmpty());
    QCOMPARE(pageTitle(page), QStringLiteral("增加代码"));
    QVERIFY(!child<QToolButton>(page, "deleteButton")->isVisibleTo(page));
    QCOMPARE(sitesState(page->sites()), QStringLiteral("该代码暂未插入网站"));
    // The digits in the element's id are not fixed, so the script is matched by pattern rather
    // than compared as a whole.
    QVERIFY(QRegularExpression("'left-ad-\\d+'").match(script(page)).hasMatch());
    QCOMPARE(field(page, "adTextInput0")->lineEdit()->placeholderText(), QStringLiteral("广告语"));
    saveScreenshot(&m_ui->window(), "ad_code_new");

    // The checks, in order; an ad text is never asked for.
    click(child<QPushButton>(page, "saveButton"));
    // The ad text and the link are empty as well at this point, but the missing picture is
    // reported first.
    QCOMPARE(overlayText(), QStringLiteral("请上传广告图"));
    tapAwayToast();

    // Texts and links rebuild the script; typing into the code box does not.
    typeInto(field(page, "adLinkInput0"), "https://go.example/?a=1&b='2'");
    // Inside the script the address stands in a quoted string, so & is written \x26 and each quote
    // gets a backslash. The raw literal expects those very characters in the script. The code's
    // own link entry, checked next, keeps the address as typed.
    QVERIFY(script(page).contains(R"(window.open('https://go.example/?a=1\x26b=\'2\'', '_blank');)"));
    QCOMPARE(AdCode::entry(page->code(), "link", 0), QStringLiteral("https://go.example/?a=1&b='2'"));
    typeInto(field(page, "scriptInput"), "custom();");
    // Typed code goes straight into the record, replacing the script built from the fields.
    QCOMPARE(page->code().value("script").toString(), QStringLiteral("custom();"));

    // A couplet shows two of each, with their own hints.
    clickBox(kindBox(page, AdCode::couplet));
    // The second text field exists only for the kind with two sides: index 0 is the left one and
    // index 1 the right one.
    QTRY_VERIFY(field(page, "adTextInput1"));
    QCOMPARE(field(page, "adTextInput0")->lineEdit()->placeholderText(), QStringLiteral("左侧广告语"));
    QCOMPARE(field(page, "adLinkInput1")->lineEdit()->placeholderText(), QStringLiteral("右侧跳转链接"));
    QVERIFY(script(page).contains("createAd('left','left-ad-"));
    QVERIFY(script(page).contains("createAd('right','right-ad-"));
    saveScreenshot(&m_ui->window(), "ad_code_couplet");

    // A typed custom script goes with the next change of kind.
    clickBox(kindBox(page, AdCode::custom));
    // filter() with a plain string looks for that text and does not treat the star as a wildcard,
    // so this keeps the ticked kinds alone and also proves that there is just one.
    QTRY_COMPARE(kinds(page).split(u',').filter("*"), QStringList{"*自定义"});
    typeInto(field(page, "scriptInput"), "mine();");
    clickBox(kindBox(page, AdCode::rightSidebar));
    // The change of kind replaced the typed script with a built one. Going back to custom must not
    // bring "mine();" back, it starts empty.
    QTRY_VERIFY(QRegularExpression("'right-ad-\\d+'").match(script(page)).hasMatch());
    clickBox(kindBox(page, AdCode::custom));
    QTRY_COMPARE(script(page), QString());
    click(child<QPushButton>(page, "saveButton"));
    // A custom code needs no picture, so the first thing missed is the code itself.
    QCOMPARE(overlayText(), QStringLiteral("请输入代码"));
    tapAwayToast();

    // A replacement file: its path is checked before the code, and editing it keeps the code.
    clickBox(kindBox(page, AdCode::replaceFile));
    QTRY_VERIFY(field(page, "filePathInput"));
    // The same script box serves this kind with a hint of its own.
    QCOMPARE(field(page, "scriptInput")->textEdit()->placeholderText(), QStringLiteral("请输入指定文件路径的所有代码"));
    typeInto(field(page, "scriptInput"), "<?php echo 1;");
    // The path climbs out with "..", which the save is expected to turn down. The code was typed
    // before the path on purpose: had the path rebuilt the script, as texts and links do for the
    // ad kinds, the code would be gone.
    typeInto(field(page, "filePathInput"), "../index.php");
    QCOMPARE(script(page), QStringLiteral("<?php echo 1;"));
    m_ui->fake().clearRequests();
    click(child<QPushButton>(page, "saveButton"));
    // The code is filled in by now, so the path is the one thing left to refuse, and nothing may
    // be sent.
    QCOMPARE(overlayText(), AdCode::filePathHint);
    QVERIFY(m_ui->fake().requests().isEmpty());
}

void TestAdCodePages::pictureDrops()
{
    QTemporaryDir folder;
    const QString one = folder.filePath("广告 1.png");
    const QString two = folder.filePath("b.png");
    // The files hold a single byte and are no real pictures. Only their paths matter, because the
    // fake back-end decides what becomes of them. One name has a Chinese part and a space to show
    // that the path arrives unchanged.
    for (const QString &path : {one, two}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    AdCodeDetailPage *page = openDetail(0);
    QVERIFY(page);
    auto *area = child<AdImageArea>(page, "adImageArea0");
    QVERIFY(area);
    QCOMPARE(child<TextLabel>(area, "adImageHint")->text(), QStringLiteral("将广告图拖拽到这里"));

    dropFiles(area, {one, two});
    // Two files are turned down by the page itself with an error toast, before any request.
    QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), QStringLiteral("请拖拽单张图片到此处"));
    QVERIFY(m_ui->fake().requests().isEmpty());
    tapAwayToast();

    // The refusal carries a url as well, so the test shows that the code is what counts: the
    // message appears as an info toast and the url is not taken over.
    m_ui->fake().setReply("image.url.get", QJsonObject{{"url", "/upload/ad/1.png"}}, -1, "不是图片");
    dropFiles(area, {one});
    QTRY_COMPARE(overlayText(), QStringLiteral("不是图片"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(AdCode::entry(page->code(), "image", 0), QString());
    tapAwayToast();

    m_ui->fake().setReply("image.url.get", QJsonObject{{"url", "/upload/ad/1.png"}});
    const QString before = script(page);
    dropFiles(child<AdImageArea>(page, "adImageArea0"), {one});
    // The area is found anew on each try, so the check holds whether the page keeps the widget or
    // builds another one after the upload.
    QTRY_VERIFY(child<AdImageArea>(page, "adImageArea0") && child<AdImageArea>(page, "adImageArea0")->picture());
    // The path is sent in the platform's own form, with backslashes on Windows, so the expected
    // value is converted in the same way.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("image.url.get")),
             (QStringList{"method=image.url.get", "image_path=" + QDir::toNativeSeparators(one)}));
    QCOMPARE(AdCode::entry(page->code(), "image", 0), QStringLiteral("/upload/ad/1.png"));
    // The area shows the picture from the full address, while the record and the script keep the
    // path as the back-end returned it.
    QCOMPARE(child<AdImageArea>(page, "adImageArea0")->address(), QString(globals().backendBaseUrl + "/upload/ad/1.png"));
    QVERIFY(script(page).contains("adImage.src = '/upload/ad/1.png';"));
    QVERIFY(script(page) != before);
}

void TestAdCodePages::saveAndDeleteDecisions_data()
{
    // The asked column is the confirmation as confirmShown() reads it, "title/message", and an
    // empty one means that no question is expected.
    QTest::addColumn<QString>("base");
    QTest::addColumn<qint64>("carried");
    QTest::addColumn<bool>("searched");
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("method");
    // Where it ends: "stay" (the page stays, "保存成功"), "task" (the websites' task tab on top of
    // the list), "deleted" (back on the list with is_delete).
    QTest::addColumn<QString>("outcome");
    const QString sync = "保存代码/保存并同步更新已关联网站代码";
    const QString removeAll = "删除代码/删除代码并从已插入网站移除当前代码？";
    const QString localOnly = "删除代码/仅删除本地代码不会删除已替换的网站代码！";
    // Without carrying sites there is nothing to update, so the save goes out without a question
    // and the page stays open.
    QTest::newRow("save, not carried") << "自定义" << qint64(0) << false << false << "" << "code.web.save" << "stay";
    QTest::newRow("save, carried") << "自定义" << qint64(2) << false << false << sync << "code.web.save" << "task";
    // The search leaves the column empty while two sites still carry the code. The decision must
    // follow the real total and not the filtered list, so the outcome equals the row above.
    QTest::newRow("save, carried, searched to none")
        << "自定义" << qint64(2) << true << false << sync << "code.web.save" << "task";
    QTest::newRow("delete, not carried") << "自定义" << qint64(0) << false << true << removeAll << "code.web.delete"
                                         << "deleted";
    QTest::newRow("delete, carried script") << "自定义" << qint64(2) << false << true << removeAll
                                            << "code.web.delete" << "deleted";
    // For a replacement file carried by sites the question differs from that for a script, and the
    // page ends on the task tab instead of returning to the list.
    QTest::newRow("delete, carried file") << "替换文件" << qint64(2) << false << true << localOnly
                                          << "code.web.delete" << "task";
    QTest::newRow("delete, carried file, searched to none")
        << "替换文件" << qint64(2) << true << true << localOnly << "code.web.delete" << "task";
    // Kind and carrying sites count together: a file carried by no site gets the general question
    // and the plain return to the list.
    QTest::newRow("delete, file not carried") << "替换文件" << qint64(0) << false << true << removeAll
                                              << "code.web.delete" << "deleted";
}

void TestAdCodePages::saveAndDeleteDecisions()
{
    QFETCH(QString, base);
    QFETCH(qint64, carried);
    QFETCH(bool, searched);
    QFETCH(bool, deleting);
    QFETCH(QString, asked);
    QFETCH(QString, method);
    QFETCH(QString, outcome);
    FakeBackend &fake = m_ui->fake();
    // The list and the detail page get the same record, so the tile that is clicked leads to the
    // code being tested.
    const QJsonObject stored = adCode(4, base, "<?php echo 1;");
    fake.setReply("code.web.search", QJsonObject{{"code_list", QJsonArray{stored}}});
    fake.setReply("code.web.get", itemReply(stored));
    QJsonArray sites;
    for (qint64 i = 1; i <= carried; ++i)
        sites.append(site(i, "站" + QString::number(i)));
    fake.setReply("code.web.relation", sitesReply(carried, sites));
    // The save answers with a different name, which lets the "stay" rows see that the page took
    // over the returned record.
    fake.setReply("code.web.save", itemReply(QJsonObject{{"id", 4}, {"base", base}, {"name", "新名字"}}));
    // The websites page opened by the "task" rows may ask for its list, which is answered as
    // empty.
    fake.setReply("web.search", QJsonObject{{"total", 0}, {"web_list", QJsonArray{}}});

    auto *list = m_ui->open<AdCodesPage>("/code/web");
    QTRY_COMPARE(tileNames(list).size(), 1);
    clickTile(list, 0);
    AdCodeDetailPage *page = nullptr;
    // The assignment inside the condition keeps the page found by the last try. Waiting for a
    // clear overlay makes sure that the opening loads are done, since the buttons are disabled
    // before.
    QTRY_VERIFY((page = qobject_cast<AdCodeDetailPage *>(currentScreen())) && overlayContent() == OverlayContent::None);
    QCOMPARE(pageTitle(page), QStringLiteral("编辑代码"));
    if (carried > 0)
        QCOMPARE(sitesState(page->sites()).section(u'|', 0, 0), QString("当前代码已插入" + QString::number(carried) + "个网站"));
    if (searched) {
        // The new answer must be set after the page has loaded, or the opening load itself would
        // report no carrying sites.
        fake.setReply("code.web.relation", sitesReply(0, {}));
        search(page->sites(), "nothing");
        QTRY_COMPARE(sitesState(page->sites()), QStringLiteral("该代码暂未插入网站"));
    }
    fake.clearRequests();
    click(child<QWidget>(page, deleting ? "deleteButton" : "saveButton"));
    if (!asked.isEmpty()) {
        QCOMPARE(confirmShown(), asked);
        // The request must wait for the answer: nothing may have gone out while the question is
        // open.
        QVERIFY(fake.requests(method).isEmpty());
        confirmTop();
    }
    QTRY_COMPARE(fake.requests(method).size(), 1);
    // Only the first two fields are compared, as they are common to both methods. A save sends the
    // record's other fields after them.
    QCOMPARE(sentFields(fake.lastRequest(method)).mid(0, 2), (QStringList{"method=" + method, "id=4"}));
    if (outcome == "stay") {
        QTRY_COMPARE(overlayText(), QStringLiteral("保存成功"));
        QCOMPARE(currentScreen(), page);
        QCOMPARE(page->code().value("name").toString(), QStringLiteral("新名字"));
    } else if (outcome == "task") {
        // The websites page opens on its task tab, and the confirmation must be gone by then.
        QTRY_COMPARE(currentRouteName(), QStringLiteral("/site/web"));
        QCOMPARE(currentRouteArguments(), (QJsonObject{{"tap", "task"}}));
        QVERIFY(!topDialog());
        // Going back shows the list as it was (no is_delete came back).
        closeRoute();
        // The very same list object comes back with its tile, also after a delete, because this
        // way back brings no is_delete.
        QTRY_COMPARE(currentScreen(), list);
        QCOMPARE(tileNames(list).size(), 1);
    } else {
        QTRY_COMPARE(currentScreen(), list);
        QVERIFY(!topDialog());
        // The list drops the tile once the page's result has reached it.
        QTRY_COMPARE(tileNames(list).size(), 0);
    }
}

void TestAdCodePages::firstSaveEditsTheSavedCode()
{
    FakeBackend &fake = m_ui->fake();
    AdCodeDetailPage *page = openDetail(0);
    QVERIFY(page);
    clickBox(kindBox(page, AdCode::custom));
    QTRY_VERIFY(kindBox(page, AdCode::custom)->value());
    typeInto(field(page, "scriptInput"), "a();");
    // The returned id is wider than 32 bits, so the page must keep it whole for the second save.
    fake.setReply("code.web.save", itemReply(QJsonObject{{"id", qint64(251016093000)}, {"base", "自定义"}, {"name", "自定义-1"}}));
    click(child<QPushButton>(page, "saveButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("保存成功"));
    // The setup is written in full for a custom code too: two empty places each for images, links
    // and texts, with the keys in sorted order.
    QCOMPARE(sentFields(fake.lastRequest("code.web.save")),
             (QStringList{"method=code.web.save", "id=0", "base=自定义",
                          R"(setup={"file":"","image":["",""],"link":["",""],"text":["",""]})", "script=a();"}));
    // The page turns from adding to editing in place: it takes over the id and the title, shows
    // the delete button and no longer offers the replacement file.
    QCOMPARE(page->codeId(), 251016093000);
    QCOMPARE(pageTitle(page), QStringLiteral("编辑代码"));
    QVERIFY(child<QToolButton>(page, "deleteButton")->isVisibleTo(page));
    QCOMPARE(kinds(page), QStringLiteral("左侧栏广告,右侧栏广告,对联广告,*自定义"));

    // A second save edits that code.
    tapAwayToast();
    click(child<QPushButton>(page, "saveButton"));
    QTRY_COMPARE(fake.requests("code.web.save").size(), 2);
    // An id of 0 here would add a second code instead of changing the one just saved.
    QCOMPARE(sentFields(fake.lastRequest("code.web.save")).at(1), QStringLiteral("id=251016093000"));
}

void TestAdCodePages::carryingSitesRemovalAndSearchDuringLoad()
{
    FakeBackend &fake = m_ui->fake();
    // A full first page of 20 out of 45 leaves more to load, which the second half of the test
    // needs.
    AdCodeDetailPage *page = openDetailCarriedBy(20, 45);
    QVERIFY(page);
    QCOMPARE(sitesState(page->sites()).section(u'|', 0, 1), QStringLiteral("当前代码已插入45个网站|站1"));
    saveScreenshot(&m_ui->window(), "ad_code_edit");

    // Removing a site: asked first, closed before the request, the total lowered by one.
    fake.clearRequests();
    // The grid makes its tiles after the rows arrive, so the tile of site 3 is waited for.
    QTRY_VERIFY(page->sites()->grid()->tileOf(3));
    click(page->sites()->grid()->tileOf(3)->findChild<QToolButton *>("removeSiteButton"));
    QCOMPARE(confirmShown(), QStringLiteral("移除代码/是否从网站移除当前代码？"));
    // The reply is held before confirming. Otherwise it could arrive before the closed dialog and
    // the busy overlay can be observed.
    fake.holdReplies("code.web.remove");
    confirmTop();
    QVERIFY(fake.waitForHeld("code.web.remove"));
    QVERIFY(!topDialog());
    QCOMPARE(overlayContent(), OverlayContent::Busy);
    fake.releaseHeld("code.web.remove");
    // The site goes from the loaded rows, 20 - 1 = 19, and the total falls from 45 to 44 without a
    // new request for the list.
    QTRY_COMPARE(page->sites()->grid()->rows().size(), 19);
    QCOMPARE(sentFields(fake.lastRequest("code.web.remove")), (QStringList{"method=code.web.remove", "code_id=4", "web_id=3"}));
    QCOMPARE(sitesState(page->sites()).section(u'|', 0, 0), QStringLiteral("当前代码已插入44个网站"));
    QCOMPARE(page->sites()->carriedTotal(), 44);

    // A search while the next page loads waits for it, drops it and then asks with its text.
    fake.clearRequests();
    // Holding the next page's reply keeps that load running while the search is made.
    fake.holdReplies("code.web.relation");
    page->sites()->grid()->loadNextPage();
    QVERIFY(fake.waitForHeld("code.web.relation"));
    search(page->sites(), "站2");
    // The replies are used in order: 站21 answers the page that was already loading, and 站2 answers
    // the search after it.
    fake.queueReplies("code.web.relation", {sitesReply(44, QJsonArray{site(21, "站21")}),
                                            sitesReply(1, QJsonArray{site(2, "站2")})});
    // Holding is switched off before the release, or the search request that follows would be held
    // as well.
    fake.holdReplies("code.web.relation", false);
    fake.releaseHeld("code.web.relation");
    QTRY_COMPARE(fake.requests("code.web.relation").size(), 2);
    // The next page is the one holding the first site not held: 19 held in pages of 20, page 1.
    QCOMPARE(sentFields(fake.requests("code.web.relation").at(0)),
             (QStringList{"method=code.web.relation", "code_id=4", "page=1"}));
    QCOMPARE(sentFields(fake.requests("code.web.relation").at(1)),
             (QStringList{"method=code.web.relation", "code_id=4", "keywords=站2", "page=1"}));
    // 站21 is missing from the rows, which shows that the late page was dropped and not added to
    // the search result.
    QTRY_COMPARE(sitesState(page->sites()), QStringLiteral("当前代码已插入1个网站|站2"));
    // The decisions still count every carrying site.
    QCOMPARE(page->sites()->carriedTotal(), 44);
}

void TestAdCodePages::reboundSiteTileRemovesItsSite()
{
    FakeBackend &fake = m_ui->fake();
    // All 60 sites arrive in one reply, so scrolling to the end needs no further load.
    AdCodeDetailPage *page = openDetailCarriedBy(60, 60);
    QVERIFY(page);
    CarryingSitesColumn *column = page->sites();
    RecycledCardGrid *cards = column->grid()->cardGrid();
    QTRY_VERIFY(column->grid()->tileOf(1));
    const QList<QWidget *> atTop = cards->cards();
    // Fewer tiles than rows proves that the grid makes tiles only for a part of the list. Without
    // that, no tile would ever be used again for another site.
    QVERIFY(atTop.size() < 60);
    QSet<qint64> topIds;
    // The sites shown at the top are noted before scrolling, because afterwards the same tiles
    // answer keyOf() with other ids.
    for (QWidget *tile : atTop)
        topIds.insert(cards->keyOf(tile));

    // Scrolled to the end: every tile shows the site it is bound to.
    QScrollBar *bar = child<QScrollArea>(column, "carryingSitesList")->verticalScrollBar();
    // The scroll range is known only after the layout has run. Before that the maximum is 0 and
    // setting it would not move the list.
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QTRY_VERIFY(column->grid()->tileOf(60));
    QVERIFY(!column->grid()->tileOf(1));
    QVERIFY(cards->cards().size() < 60);
    QWidget *reused = nullptr;
    // Each tile's title and domains must match the id it is bound to now, so a label left over
    // from its earlier site would fail here. The search for a reused tile wants one that existed
    // at the top and now shows a site that was not there.
    for (QWidget *tile : cards->cards()) {
        const QString title = "站" + QString::number(cards->keyOf(tile));
        QCOMPARE(child<TextLabel>(tile, "siteTitle")->text(), title);
        QCOMPARE(child<TextLabel>(tile, "siteDomains")->text(), title + ".example;www." + title + ".example");
        if (!reused && atTop.contains(tile) && !topIds.contains(cards->keyOf(tile)))
            reused = tile;
    }
    // Without such a tile the rest would only repeat the ordinary removal.
    QVERIFY2(reused, "no tile first made for a top row shows a row further down");

    // A tile first made for a top row takes the code off the site it shows now.
    const qint64 id = cards->keyOf(reused);
    fake.setReply("code.web.remove", QJsonObject{});
    // The id was read before this click, since the tile may be given to yet another site once the
    // row is gone.
    click(child<QToolButton>(reused, "removeSiteButton"));
    QCOMPARE(confirmShown(), QStringLiteral("移除代码/是否从网站移除当前代码？"));
    confirmTop();
    // The grid's store is asked because a missing tile could also mean that the row is just
    // scrolled out of view.
    QTRY_VERIFY(!column->grid()->store()->contains(id));
    QCOMPARE(sentFields(fake.lastRequest("code.web.remove")),
             (QStringList{"method=code.web.remove", "code_id=4", "web_id=" + QString::number(id)}));
    QTRY_COMPARE(sitesState(column).section(u'|', 0, 0), QStringLiteral("当前代码已插入59个网站"));
    QCOMPARE(column->carriedTotal(), 59);
}

void TestAdCodePages::failedLoadKeepsSaveAndDeleteAway_data()
{
    QTest::addColumn<QByteArray>("codeReply");
    QTest::addColumn<QByteArray>("sitesAnswer");
    QTest::addColumn<QString>("toast");

    // One of the two opening loads fails in each row while the other succeeds, so either failure
    // alone has to keep the buttons disabled.
    QTest::newRow("the code refused") << failure(-1, "代码不存在") << sitesReply(0, {}) << "代码不存在";
    QTest::newRow("the carrying sites refused")
        << itemReply(adCode(9, "自定义")) << failure(-1, "网站加载失败") << "网站加载失败";
}

void TestAdCodePages::failedLoadKeepsSaveAndDeleteAway()
{
    QFETCH(QByteArray, codeReply);
    QFETCH(QByteArray, sitesAnswer);
    QFETCH(QString, toast);

    FakeBackend &fake = m_ui->fake();
    fake.setReply("code.web.get", codeReply);
    fake.setReply("code.web.relation", sitesAnswer);
    openRoute("/code/web_detail", QJsonObject{{"code_id", 9}});
    // The toast shows the message from the failed reply, whichever of the two loads it came from.
    QTRY_COMPARE(overlayText(), toast);
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    auto *page = qobject_cast<AdCodeDetailPage *>(currentScreen());
    QVERIFY(page);
    // Tells the two rows apart: the record has id 9 only if the code itself was loaded.
    if (page->code().value("id").toInteger() != 9) {
        // Without the stored code the new record shows.
        QCOMPARE(kinds(page), QStringLiteral("*左侧栏广告,右侧栏广告,对联广告,自定义"));
        QCOMPARE(script(page), QString());
    }
    tapAwayToast();
    auto *save = child<QPushButton>(page, "saveButton");
    auto *remove = child<QToolButton>(page, "deleteButton");
    // Delete is visible because the page was opened for an existing code, even when its record did
    // not come. Both buttons must be shown but disabled, not hidden.
    QVERIFY(save->isVisibleTo(page) && remove->isVisibleTo(page));
    QVERIFY(!save->isEnabled());
    QVERIFY(!remove->isEnabled());
    saveScreenshot(&m_ui->window(), QStringLiteral("ad_code_failed_load_") + (codeReply.contains("item") ? "sites" : "code"));

    // A code that could be saved as it stands: a script of its own kind.
    if (!kindBox(page, AdCode::custom)->value())
        clickBox(kindBox(page, AdCode::custom));
    // The code is made complete before the clicks. Otherwise a failed check of the fields could
    // stop the save and hide that the button had reacted.
    QTRY_VERIFY(kindBox(page, AdCode::custom)->value());
    typeInto(field(page, "scriptInput"), "a();");
    fake.clearRequests();
    click(save);
    click(remove);
    // There is no event to wait for when nothing should happen, so a short pause gives a wrongly
    // started save or delete the time to show itself.
    QTest::qWait(100);
    QVERIFY(!topDialog());
    QCOMPARE(overlayContent(), OverlayContent::None);
    // Together with the missing dialog and overlay this shows that the clicks had no effect at
    // all, not even a question or a hint.
    QVERIFY(fake.requests().isEmpty());
}

void TestAdCodePages::saveAndDeleteEnabledOnceLoaded_data()
{
    QTest::addColumn<qint64>("codeId");
    QTest::newRow("an existing code") << qint64(4);
    QTest::newRow("a new code") << qint64(0);
}

void TestAdCodePages::saveAndDeleteEnabledOnceLoaded()
{
    QFETCH(qint64, codeId);

    FakeBackend &fake = m_ui->fake();
    fake.setReply("code.web.get", itemReply(adCode(4, "自定义")));
    fake.setReply("code.web.relation", sitesReply(0, {}));
    // Both replies are held before the page opens, so the state in between can be examined step by
    // step.
    fake.holdReplies("code.web.get");
    fake.holdReplies("code.web.relation");
    openRoute("/code/web_detail", QJsonObject{{"code_id", codeId}});
    AdCodeDetailPage *page = nullptr;
    QTRY_VERIFY((page = qobject_cast<AdCodeDetailPage *>(currentScreen())) != nullptr);
    auto *save = child<QPushButton>(page, "saveButton");
    auto *remove = child<QToolButton>(page, "deleteButton");
    if (codeId < 1) {
        // Nothing to load: save is there at once (a new code has no delete).
        QVERIFY(save->isEnabled());
        QVERIFY(!remove->isVisibleTo(page));
        QVERIFY(fake.requests().isEmpty());
        // The rest of the test is about the two loads, which a new code does not make.
        return;
    }
    // Both requests are seen waiting while neither has been answered, so the page sends them side
    // by side and not one after the other.
    QVERIFY(fake.waitForHeld("code.web.get"));
    QVERIFY(fake.waitForHeld("code.web.relation"));
    QVERIFY(!save->isEnabled());
    QVERIFY(!remove->isEnabled());
    // The code alone is not enough.
    fake.releaseHeld("code.web.get");
    // Waits until the record has really reached the page. Checking the buttons sooner would only
    // repeat the state before the release.
    QTRY_COMPARE(page->code().value("id").toInteger(), 4);
    QVERIFY(!save->isEnabled());
    QVERIFY(!remove->isEnabled());
    // Turned off before the release so that later requests for the sites are answered straight
    // away.
    fake.holdReplies("code.web.relation", false);
    fake.releaseHeld("code.web.relation");
    QTRY_VERIFY(save->isEnabled());
    // Delete is checked without waiting, so it has to be enabled together with save.
    QVERIFY(remove->isEnabled());
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    // The loaded code is a custom one with a script and no carrying sites, so the save passes its
    // checks and goes out without a question. This shows that the button works and does not merely
    // look enabled.
    click(save);
    QTRY_COMPARE(fake.requests("code.web.save").size(), 1);
}

// The pages are real widgets, so this test needs the full application and not the core one alone.
QTEST_MAIN(TestAdCodePages)
#include "tst_ad_code_pages.moc"
