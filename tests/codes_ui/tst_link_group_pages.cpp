// The link groups screen and the link group detail screen against the fake back-end: the list
// by gid, a new group's page, the rows' form, rows saved twice (removed links deleted after the
// saves, the links loaded again), a refused row kept as typed, a created row whose reload was
// refused never created twice, and the group's delete.
#include "codes_ui_support.h"

#include "codes/code_requests.h"
#include "codes/ui/link_group_detail_page.h"
#include "codes/ui/link_groups_page.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {
// The value does not fit in 32 bits, so a gid narrowed to an int anywhere on its way would come
// back as another number and fail the comparisons.
const qint64 kGid = 251016093000;

QJsonObject link(qint64 id, const QString &txt)
{
    return QJsonObject{{"id", id}, {"gid", kGid}, {"txt", txt}, {"href", QString("https://" + txt + ".example")}};
}

// The successful reply of code.link.search. The list page and the detail page both read this
// method, so a test that moves between them changes the reply before the step that loads.
QByteArray linksReply(const QJsonArray &links)
{
    return json(QJsonObject{{"code", 0}, {"msg", ""}, {"link_list", links}});
}

// Collects the rows in the order findChildren returns them, and the tests index the result as the
// row order. A widget pointer taken from it should not be kept across a save, because the rows may
// be rebuilt from the reloaded links.
QList<QWidget *> rowWidgets(LinkGroupDetailPage *page)
{
    QList<QWidget *> rows;
    for (auto *row : page->findChildren<QWidget *>("linkRow")) {
        // Visibility is asked relative to the page, so a row scrolled out of view still counts
        // while one that was explicitly hidden does not.
        if (row->isVisibleTo(page))
            rows.append(row);
    }
    return rows;
}

// Each row as "label:keyword>address", with "x" when it has a remove button.
QStringList shownRows(LinkGroupDetailPage *page)
{
    QStringList out;
    for (QWidget *row : rowWidgets(page)) {
        QString line = child<TextLabel>(row, "linkLabel")->text() + u':' + child<TextInput>(row, "keywordInput")->text() +
                       u'>' + child<TextInput>(row, "hrefInput")->text();
        // The tests expect no mark when the page has a single row, and a mark on each row once
        // there are two or more.
        if (child<QToolButton>(row, "removeRowButton"))
            line += " x";
        out.append(line);
    }
    return out;
}

// Every request since the last clear, each as its fields after the method's.
QStringList requestsSent(FakeBackend &fake)
{
    // An entry starts with the method and joins the fields with spaces, as in
    // "method=code.link.search gid=251016093000". Loads are included, so this list also proves
    // where a load stands among the saves.
    QStringList out;
    for (const ReceivedRequest &request : fake.requests())
        out.append(sentFields(request).join(u' '));
    return out;
}

// Keeps the saves and deletes in the order sent and leaves out the loads. The method field is
// dropped by mid(1), yet the two kinds stay distinct: a save starts with "id=" and a delete with
// "link_gid=".
QStringList savesSent(FakeBackend &fake)
{
    QStringList out;
    for (const ReceivedRequest &request : fake.requests()) {
        if (request.method == "code.link.save" || request.method == "code.link.delete")
            out.append(sentFields(request).mid(1).join(u' '));
    }
    return out;
}
} // namespace

// Drives both screens through their widgets and judges them by what they show and by what the fake
// back-end received. A test sets its replies first, opens a page, clears the recorded requests and
// then clicks, so the later comparisons hold only what that click caused. setReply gives a
// standing reply, while queueReplies gives a sequence for successive requests of one method. The
// fixture behind m_ui is rebuilt for each test and each data row, so no reply or request carries
// over.
class TestLinkGroupPages final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listShowsExactGids();
    void newGroupPage();
    void rowsSavedTwice();
    void refusedRowKeptAsTyped();
    void refusedNewRowKeepsItsPlace_data();
    void refusedNewRowKeepsItsPlace();
    // A row created by a save whose reload was refused, then saved again.
    void createdRowNeverSentAsNewAgain_data();
    void createdRowNeverSentAsNewAgain();
    void deleteGroup();

private:
    // Opens the detail screen of a group, with 0 for a new one. Returns null when the screen does
    // not come up in time, so callers check the result before using it.
    LinkGroupDetailPage *openDetail(qint64 gid);
    std::unique_ptr<ServersUiFixture> m_ui;
};

// Runs before each test function and each data row. When the check fails Qt Test skips the
// function, which is why the tests use m_ui without checking it.
void TestLinkGroupPages::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
}

void TestLinkGroupPages::cleanup()
{
    // The old fixture has to go here: the assignment in init() builds the new one before it drops
    // the old, so without this two fixtures would be alive at once.
    m_ui.reset();
}

LinkGroupDetailPage *TestLinkGroupPages::openDetail(qint64 gid)
{
    openRoute("/code/link_detail", QJsonObject{{"gid", gid}});
    LinkGroupDetailPage *page = nullptr;
    // The screen becoming current is not enough, as its links may still be loading. Waiting for
    // the busy overlay to end lets the caller read the rows at once.
    const bool calm = QTest::qWaitFor([&] {
        page = qobject_cast<LinkGroupDetailPage *>(currentScreen());
        return page && overlayContent() != OverlayContent::Busy;
    });
    // On a timeout page may already point at a screen that is still busy, so the outcome of the
    // wait decides and not the pointer.
    return calm ? page : nullptr;
}

// Follows the list through loading, a deleted group, a search with no hits and the return from a
// new group.
void TestLinkGroupPages::listShowsExactGids()
{
    FakeBackend &fake = m_ui->fake();
    // The first gid is a JSON number and the second a JSON string. Both must show with all their
    // digits, with no exponent or rounding.
    fake.setReply("code.link.search",
                  QByteArray(R"({"code":0,"msg":"","link_list":[{"id":1,"gid":251016093000},{"id":2,"gid":"91231235959"}]})"));
    auto *page = m_ui->open<LinkGroupsPage>("/code/link");
    QVERIFY(page);
    QTRY_COMPARE(tileNames(page), (QStringList{"251016093000", "91231235959"}));
    QCOMPARE(pageTitle(page), QStringLiteral("内链外链"));
    QCOMPARE(sentFields(fake.lastRequest("code.link.search")), (QStringList{"method=code.link.search", "gid=0"}));
    saveScreenshot(&m_ui->window(), "link_groups_page");

    // The detail screen about to open loads through the same method as the list, so its reply is
    // put in place before the tile is clicked.
    fake.setReply("code.link.search", linksReply({link(3, "a")}));
    fake.setReply("code.link.relation", sitesReply(0, {}));
    clickTile(page, 0);
    QTRY_VERIFY(qobject_cast<LinkGroupDetailPage *>(currentScreen()));
    QCOMPARE(qobject_cast<LinkGroupDetailPage *>(currentScreen())->gid(), kGid);
    // Closing with is_delete stands for a delete made on the detail screen. The standing search
    // reply now holds only a link of 251016093000, so a reload would show that gid; seeing only
    // 91231235959 proves the list removed the tile itself.
    closeRoute(QJsonObject{{"is_delete", true}});
    QTRY_COMPARE(tileNames(page), QStringList{"91231235959"});

    fake.setReply("code.link.search", linksReply({}));
    // The words are split at the space and sent as two keywords fields, which the comparison below
    // expects in the typed order.
    search(page, "x y");
    QTRY_VERIFY(child<EmptyStateView>(page, "codeTilesEmpty")->isVisibleTo(page));
    QCOMPARE(child<EmptyStateView>(page, "codeTilesEmpty")->title(), QStringLiteral("暂无链接，点击右上角新增链接。"));
    QCOMPARE(sentFields(fake.lastRequest("code.link.search")),
             (QStringList{"method=code.link.search", "gid=0", "keywords=x", "keywords=y"}));

    // A new group sends nothing about itself; the list comes back loaded anew.
    fake.clearRequests();
    click(child<QPushButton>(page, "addButton"));
    QTRY_VERIFY(qobject_cast<LinkGroupDetailPage *>(currentScreen()));
    QVERIFY(fake.requests().isEmpty());
    closeRoute();
    // The list is a new screen object after the return, so page is only compared as an address
    // from here on and not used.
    QTRY_VERIFY(qobject_cast<LinkGroupsPage *>(currentScreen()) && currentScreen() != page);
    QTRY_COMPARE(fake.methods(), QStringList{"code.link.search"});
}

void TestLinkGroupPages::newGroupPage()
{
    // The page takes its gid from the clock when it opens, so the exact value can't be known. One
    // gid made before and one made after enclose it, which relies on newGid not decreasing as time
    // passes.
    const qint64 before = LinkGroups::newGid(QDateTime::currentDateTime());
    LinkGroupDetailPage *page = openDetail(0);
    QVERIFY(page);
    QVERIFY(page->gid() >= before && page->gid() <= LinkGroups::newGid(QDateTime::currentDateTime()));
    QVERIFY(m_ui->fake().requests().isEmpty());
    QCOMPARE(pageTitle(page), QStringLiteral("增加链接组"));
    QVERIFY(!child<QToolButton>(page, "deleteButton"));
    // A new group opens with one empty row that can't be removed. Adding a second row gives both
    // of them a remove button.
    QCOMPARE(shownRows(page), QStringList{"链接1:>"});
    QCOMPARE(sitesState(page->sites()), QStringLiteral("该链接组暂未插入网站"));

    click(child<QWidget>(page, "addRowBox")->findChild<TapArea *>());
    QTRY_COMPARE(shownRows(page), (QStringList{"链接1:> x", "链接2:> x"}));
    TextInput *keyword2 = child<TextInput>(rowWidgets(page).at(1), "keywordInput");
    QCOMPARE(keyword2->lineEdit()->placeholderText(), QStringLiteral("请输入关键词2"));
    QCOMPARE(child<TextInput>(rowWidgets(page).at(1), "hrefInput")->lineEdit()->placeholderText(),
             QStringLiteral("请输入关键词2的链接地址"));
    // Only the first row is filled, so the save must stop at the second, name it by its number and
    // send nothing, not even the complete first row.
    typeInto(child<TextInput>(rowWidgets(page).at(0), "keywordInput"), "建站");
    typeInto(child<TextInput>(rowWidgets(page).at(0), "hrefInput"), "https://a.example");
    click(child<QPushButton>(page, "saveButton"));
    QCOMPARE(overlayText(), QStringLiteral("请输入关键词2"));
    QVERIFY(m_ui->fake().requests().isEmpty());
    tapAwayToast();
    saveScreenshot(&m_ui->window(), "link_group_new");

    // Many rows scroll; a new one comes into view.
    for (int i = 0; i < 6; ++i)
        click(child<QWidget>(page, "addRowBox")->findChild<TapArea *>());
    // The page has eight rows by now, two from before and six from the loop. The range is updated
    // by the layout later than the clicks, hence the wait for a maximum above zero.
    QScrollBar *bar = page->rowsScroll()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    const int largest = bar->maximum();
    click(child<QWidget>(page, "addRowBox")->findChild<TapArea *>());
    // The ninth row makes the range longer, and the bar has to move past the old maximum for the
    // row to be seen. A page that scrolled before the layout had grown would stop at the old
    // maximum.
    QTRY_COMPARE(bar->value(), largest + 105);

    // Every link of the new group carries its gid, and the title stays that of a new group.
    m_ui->fake().setReply("code.link.search", linksReply({}));
    // All nine rows need both fields, as one empty field would stop the whole save as it did
    // above.
    for (QWidget *row : rowWidgets(page)) {
        typeInto(child<TextInput>(row, "keywordInput"), "k");
        typeInto(child<TextInput>(row, "hrefInput"), "h");
    }
    click(child<QPushButton>(page, "saveButton"));
    // The reload comes after the saves, so once it is recorded the loop below sees all of them.
    QTRY_COMPARE(m_ui->fake().requests("code.link.search").size(), 1);
    for (const ReceivedRequest &request : m_ui->fake().requests("code.link.save"))
        QCOMPARE(request.form.text("gid"), QString::number(page->gid()));
    QCOMPARE(pageTitle(page), QStringLiteral("增加链接组"));
    QVERIFY(!child<QToolButton>(page, "deleteButton"));
}

// Covers the whole life of a changed group: one removed link, one kept and one new, then a second
// save that must start from the reloaded ids.
void TestLinkGroupPages::rowsSavedTwice()
{
    FakeBackend &fake = m_ui->fake();
    fake.setReply("code.link.search", linksReply({link(11, "a"), link(12, "b")}));
    fake.setReply("code.link.relation", sitesReply(1, {site(5, "站5")}));
    LinkGroupDetailPage *page = openDetail(kGid);
    QVERIFY(page);
    QCOMPARE(pageTitle(page), QStringLiteral("编辑链接组"));
    QCOMPARE(shownRows(page), (QStringList{"链接1:a>https://a.example x", "链接2:b>https://b.example x"}));
    QCOMPARE(sitesState(page->sites()), QStringLiteral("当前链接组已插入1个网站|站5"));
    saveScreenshot(&m_ui->window(), "link_group_edit");

    // The first row goes, a new one comes: saves in order, then one delete of the removed id.
    click(child<QToolButton>(rowWidgets(page).at(0), "removeRowButton"));
    // The row left over is renumbered from 2 to 1 and loses its remove button, being the only one.
    QTRY_COMPARE(shownRows(page), QStringList{"链接1:b>https://b.example"});
    click(child<QWidget>(page, "addRowBox")->findChild<TapArea *>());
    QTRY_COMPARE(rowWidgets(page).size(), 2);
    typeInto(child<TextInput>(rowWidgets(page).at(1), "keywordInput"), "c");
    typeInto(child<TextInput>(rowWidgets(page).at(1), "hrefInput"), "https://c.example");
    fake.clearRequests();
    // Set between the clearing and the save, so the reload after the saves is the first to see it.
    // It gives the new row c the id 13.
    fake.setReply("code.link.search", linksReply({link(12, "b"), link(13, "c")}));
    click(child<QPushButton>(page, "saveButton"));
    QCOMPARE(overlayText(), QStringLiteral("保存链接组"));
    // Two saves, one delete and one reload make four requests.
    QTRY_COMPARE(fake.methods().size(), 4);
    const QString gid = QString::number(kGid);
    // A link the back-end does not know yet goes out with id=0. The delete names only 11, the link
    // whose row was removed, and comes after both saves.
    QCOMPARE(savesSent(fake), (QStringList{"id=12 gid=" + gid + " txt=b href=https://b.example",
                                           "id=0 gid=" + gid + " txt=c href=https://c.example",
                                           "link_gid=" + gid + " link_ids=11 web_id=0"}));
    QCOMPARE(sentFields(fake.requests().last()), (QStringList{"method=code.link.search", "gid=" + gid}));
    // The reload's request being recorded does not mean its reply has been handled. Once the busy
    // overlay is gone the page has taken it in, and the removed ids must have been forgotten.
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
    QVERIFY(page->removedIds().isEmpty());

    // The second save updates what the first created, and deletes nothing.
    fake.clearRequests();
    click(child<QPushButton>(page, "saveButton"));
    // Two saves and a reload. An id left over from the first save would add a delete as a fourth
    // request.
    QTRY_COMPARE(fake.methods().size(), 3);
    QCOMPARE(savesSent(fake), (QStringList{"id=12 gid=" + gid + " txt=b href=https://b.example",
                                           "id=13 gid=" + gid + " txt=c href=https://c.example"}));
}

void TestLinkGroupPages::refusedRowKeptAsTyped()
{
    FakeBackend &fake = m_ui->fake();
    fake.setReply("code.link.search", linksReply({link(11, "a"), link(12, "b")}));
    fake.setReply("code.link.relation", sitesReply(0, {}));
    LinkGroupDetailPage *page = openDetail(kGid);
    QVERIFY(page);
    typeInto(child<TextInput>(rowWidgets(page).at(0), "keywordInput"), "改");
    fake.clearRequests();
    // The queue is used up in order, so the first row is refused and the second accepted.
    fake.queueReplies("code.link.save", {failure(-1, "关键词重复"), json(QJsonObject{{"code", 0}, {"msg", ""}})});
    click(child<QPushButton>(page, "saveButton"));
    // The refusal does not stop the next row; the page shows it at the end.
    QTRY_COMPARE(fake.methods(), (QStringList{"code.link.save", "code.link.save", "code.link.search"}));
    QTRY_COMPARE(overlayText(), QStringLiteral("关键词重复"));
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    // The reload still says "a" for link 11, but the refused row keeps the typed 改. The accepted
    // row is shown as the back-end has it.
    QCOMPARE(shownRows(page), (QStringList{"链接1:改>https://a.example x", "链接2:b>https://b.example x"}));
}

void TestLinkGroupPages::refusedNewRowKeepsItsPlace_data()
{
    QTest::addColumn<QJsonArray>("links");          // the group's links when the page opens; none: a new group
    QTest::addColumn<QStringList>("typed");         // new rows, each keyword with its address
    QTest::addColumn<QList<QByteArray>>("replies"); // code.link.save, in the rows' order
    QTest::addColumn<QJsonArray>("reloaded");       // code.link.search after the saves
    QTest::addColumn<QStringList>("shown");         // the keywords of the rows afterwards

    // This reply accepts a save without telling the link's id, whereas created() below includes
    // the stored link. The page has to cope with both.
    const QByteArray ok = json(QJsonObject{{"code", 0}, {"msg", ""}});
    const QByteArray refused = failure(-1, "关键词重复");
    const auto created = [](qint64 id, const QString &txt) {
        return json(QJsonObject{{"code", 0}, {"msg", ""}, {"item", link(id, txt)}});
    };
    // Rows a, b, x and y are saved in turn and only x is refused. The reload brings a, b and y,
    // and x goes back behind b, the row it followed, giving a, b, x, y.
    QTest::newRow("before a created row") << QJsonArray{link(11, "a"), link(12, "b")} << QStringList{"x", "y"}
                                          << QList<QByteArray>{ok, ok, refused, created(13, "y")}
                                          << QJsonArray{link(11, "a"), link(12, "b"), link(13, "y")}
                                          << QStringList{"a", "b", "x", "y"};
    // With no row before it, the refused x returns to the front, ahead of the created y.
    QTest::newRow("first row of a new group") << QJsonArray() << QStringList{"x", "y"}
                                              << QList<QByteArray>{refused, created(13, "y")}
                                              << QJsonArray{link(13, "y")} << QStringList{"x", "y"};
    // The refused y stood behind x, which was refused too and is not in the reload. Both must come
    // back behind a in their typed order, not swapped.
    QTest::newRow("two refused in a row") << QJsonArray{link(11, "a")} << QStringList{"x", "y", "z"}
                                          << QList<QByteArray>{ok, refused, refused, created(13, "z")}
                                          << QJsonArray{link(11, "a"), link(13, "z")}
                                          << QStringList{"a", "x", "y", "z"};
    // The row before it was created without its id being told: it is found by what it was saved as.
    QTest::newRow("after a row created without its id") << QJsonArray{link(11, "a")} << QStringList{"y", "x"}
                                                        << QList<QByteArray>{ok, ok, refused}
                                                        << QJsonArray{link(11, "a"), link(13, "y"), link(14, "w")}
                                                        << QStringList{"a", "y", "x", "w"};
    // Row x stood third, behind b, and b is missing from the reload of w, a and v. With no row to
    // follow, x takes the third place again: w, a, x, v.
    QTest::newRow("the row before it gone: at its place")
        << QJsonArray{link(11, "a"), link(12, "b")} << QStringList{"x"} << QList<QByteArray>{ok, ok, refused}
        << QJsonArray{link(14, "w"), link(11, "a"), link(15, "v")} << QStringList{"w", "a", "x", "v"};
}

// A refused new row comes back where it stood, with its number, among the reloaded links.
void TestLinkGroupPages::refusedNewRowKeepsItsPlace()
{
    QFETCH(QJsonArray, links);
    QFETCH(QStringList, typed);
    QFETCH(QList<QByteArray>, replies);
    QFETCH(QJsonArray, reloaded);
    QFETCH(QStringList, shown);

    FakeBackend &fake = m_ui->fake();
    fake.setReply("code.link.search", linksReply(links));
    fake.setReply("code.link.relation", sitesReply(0, {}));
    LinkGroupDetailPage *page = openDetail(links.isEmpty() ? 0 : kGid);
    QVERIFY(page);
    for (int i = 0; i < typed.size(); ++i) {
        // A new group starts with one empty row.
        if (!links.isEmpty() || i > 0) {
            // Counting before the click lets the wait below see the new row, so that last() does
            // not return the previous one and type over it.
            const int rows = int(rowWidgets(page).size());
            click(child<QWidget>(page, "addRowBox")->findChild<TapArea *>());
            QTRY_COMPARE(rowWidgets(page).size(), rows + 1);
        }
        QWidget *row = rowWidgets(page).last();
        typeInto(child<TextInput>(row, "keywordInput"), typed.at(i));
        typeInto(child<TextInput>(row, "hrefInput"), "https://" + typed.at(i) + ".example");
    }
    fake.clearRequests();
    fake.queueReplies("code.link.save", replies);
    fake.setReply("code.link.search", linksReply(reloaded));
    click(child<QPushButton>(page, "saveButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("关键词重复"));
    // One save for each queued reply: a refusal neither ends the run early nor causes a row to be
    // sent again.
    QCOMPARE(fake.requests("code.link.save").size(), replies.size());
    QStringList expected;
    for (int i = 0; i < shown.size(); ++i)
        expected.append(QStringLiteral("链接%1:%2>https://%2.example x").arg(i + 1).arg(shown.at(i)));
    QTRY_COMPARE(shownRows(page), expected);
}

// In each case the group holds b as link 12 and c is added as a new row. The cases differ in
// whether the first save told c's id, and in what the links loaded by the second save say about c.
void TestLinkGroupPages::createdRowNeverSentAsNewAgain_data()
{
    QTest::addColumn<QByteArray>("createdReply"); // the save's reply for the new row
    QTest::addColumn<QList<QByteArray>>("loads");  // code.link.search during the second save
    QTest::addColumn<bool>("removeCreated");       // the new row removed before the second save
    QTest::addColumn<QStringList>("secondSave");
    QTest::addColumn<QString>("toast");

    const QString gid = QString::number(kGid);
    const QString load = "method=code.link.search gid=" + gid;
    const QString saveB = "method=code.link.save id=12 gid=" + gid + " txt=b href=https://b.example";
    const QString saveC = " gid=" + gid + " txt=c href=https://c.example";
    const QByteArray plain = json(QJsonObject{{"code", 0}, {"msg", ""}});
    const QByteArray both = linksReply({link(12, "b"), link(13, "c")});

    // The id 13 is known from the save's reply, so the second save sends it straight away and
    // loads only at the end.
    QTest::newRow("the reply tells its id")
        << json(QJsonObject{{"code", 0}, {"msg", ""}, {"item", link(13, "c")}}) << QList<QByteArray>{both} << false
        << QStringList{saveB, "method=code.link.save id=13" + saveC, load} << QString();
    // The page knows c was accepted but not under which id. It loads first, finds c as link 13,
    // and saves it with that id, hence two loads.
    QTest::newRow("the next save loads the links first")
        << plain << QList<QByteArray>{both, both} << false
        << QStringList{load, saveB, "method=code.link.save id=13" + saveC, load} << QString();
    // Without the links the page can't tell whether c has an id, so it stops before b as well and
    // shows the refusal.
    QTest::newRow("that load refused: nothing is sent")
        << plain << QList<QByteArray>{failure(-1, "链接加载失败")} << false << QStringList{load}
        << QStringLiteral("链接加载失败");
    // A delete needs an id, so the removed row is remembered until the first load names it as 13.
    // Forgetting the row would leave the link in the group.
    QTest::newRow("removed before its id was known: deleted")
        << plain << QList<QByteArray>{both, linksReply({link(12, "b")})} << true
        << QStringList{load, saveB, "method=code.link.delete link_gid=" + gid + " link_ids=13 web_id=0", load}
        << QString();
    // The load lists only b, so c does not exist there and sending id=0 can't make a second copy.
    QTest::newRow("the group does not hold it: sent as new once")
        << plain << QList<QByteArray>{linksReply({link(12, "b")}), both} << false
        << QStringList{load, saveB, "method=code.link.save id=0" + saveC, load} << QString();
}

void TestLinkGroupPages::createdRowNeverSentAsNewAgain()
{
    QFETCH(QByteArray, createdReply);
    QFETCH(QList<QByteArray>, loads);
    QFETCH(bool, removeCreated);
    QFETCH(QStringList, secondSave);
    QFETCH(QString, toast);

    FakeBackend &fake = m_ui->fake();
    fake.setReply("code.link.search", linksReply({link(12, "b")}));
    fake.setReply("code.link.relation", sitesReply(0, {}));
    LinkGroupDetailPage *page = openDetail(kGid);
    QVERIFY(page);
    click(child<QWidget>(page, "addRowBox")->findChild<TapArea *>());
    QTRY_COMPARE(rowWidgets(page).size(), 2);
    typeInto(child<TextInput>(rowWidgets(page).at(1), "keywordInput"), "c");
    typeInto(child<TextInput>(rowWidgets(page).at(1), "hrefInput"), "https://c.example");

    // The first save creates the row; the reload after it is refused.
    fake.clearRequests();
    // The first reply is for the known row b and the second for the new row c, matching the order
    // of the saves.
    fake.queueReplies("code.link.save", {json(QJsonObject{{"code", 0}, {"msg", ""}}), createdReply});
    fake.queueReplies("code.link.search", {failure(-1, "网络繁忙")});
    click(child<QPushButton>(page, "saveButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("网络繁忙"));
    QCOMPARE(fake.requests("code.link.save").size(), 2);
    // The last save is the one of c, and id=0 confirms it was sent as new this first time.
    QCOMPARE(fake.lastRequest("code.link.save").form.text("id"), QStringLiteral("0"));
    // The toast of the first save has to go, or the overlay checks after the second save could
    // read it instead.
    tapAwayToast();
    if (removeCreated) {
        click(child<QToolButton>(rowWidgets(page).at(1), "removeRowButton"));
        QTRY_COMPARE(shownRows(page), QStringList{"链接1:b>https://b.example"});
    }

    fake.clearRequests();
    fake.queueReplies("code.link.search", loads);
    click(child<QPushButton>(page, "saveButton"));
    // This can match before the last reply has been handled, so it alone does not show that the
    // page is done.
    QTRY_COMPARE(requestsSent(fake), secondSave);
    QTRY_VERIFY(overlayContent() != OverlayContent::Busy);
    if (toast.isEmpty()) {
        QCOMPARE(overlayContent(), OverlayContent::None);
    } else {
        QCOMPARE(overlayContent(), OverlayContent::InfoToast);
        QCOMPARE(overlayText(), toast);
    }
    // Compared again once the page is calm. When the first load is refused, the list matches as
    // soon as that load is sent, and only this check would catch a save sent afterwards.
    QCOMPARE(requestsSent(fake), secondSave);
}

// The same confirmation is used twice, first with a refusal and then with success.
void TestLinkGroupPages::deleteGroup()
{
    FakeBackend &fake = m_ui->fake();
    fake.setReply("code.link.search", linksReply({link(11, "a")}));
    fake.setReply("code.link.relation", sitesReply(0, {}));
    LinkGroupDetailPage *page = openDetail(kGid);
    QVERIFY(page);
    fake.setReply("code.link.delete", failure(-1, "删除失败"));
    click(child<QToolButton>(page, "deleteButton"));
    QCOMPARE(confirmShown(), QStringLiteral("删除链接组/删除链接组帮同步删除相关网站的链接！"));
    confirmTop();
    // A refused delete gives an error toast, unlike a refused save, and leaves both the page and
    // its confirmation open for another try.
    QTRY_COMPARE(overlayText(), QStringLiteral("删除失败"));
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    QVERIFY(topDialog());
    // Deleting the whole group sends only link_gid. The delete of single links in the tests above
    // also carries link_ids and web_id.
    QCOMPARE(sentFields(fake.lastRequest("code.link.delete")),
             (QStringList{"method=code.link.delete", "link_gid=" + QString::number(kGid)}));
    tapAwayToast();
    fake.setReply("code.link.delete", json(QJsonObject{{"code", 0}, {"msg", ""}}));
    // Confirms the dialog that stayed open. This time the screen closes and the dialog goes with
    // it.
    confirmTop();
    QTRY_VERIFY(currentScreen() != page);
    QVERIFY(!topDialog());
}

QTEST_MAIN(TestLinkGroupPages)
#include "tst_link_group_pages.moc"
